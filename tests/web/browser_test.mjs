// The web page in headless Chromium, against the native game (run by tools/test-web):
//   node browser_test.mjs URL NATIVE_GAME SCRATCH_DIR
// 1. trace: a seeded autoplay run with a fixed frame time writes, in the page, the trace the
//    native headless run with the same flags writes, byte for byte;
// 2. saved progress: a second launch after a reload counts the first (OpenedGameCounter 2);
//    a second tab of the page is refused while the first holds the saved state;
// 3. the main menu drawn in the page (a screenshot, checked not to be one flat colour);
// 4. a finger's tap and a mouse click on the start area start a round, and the first one lets
//    the page's sound start (the browser holds it until a gesture); away (the page loses
//    focus) mid-round the game holds, and comes back behind the overlay; a privacy link of the
//    consent screen opens the shipped notice in a new tab; a share downloads its picture where
//    the browser has no share sheet for files;
// 5. figures: the page's transfer size (gzip) and the time to its first drawn frame, against a
//    page that only clears a WebGL canvas, in the same browser.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [url, nativeGame, scratch] = process.argv.slice(2);
const webDir = process.env.GAME_WEB_DIR;
let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) { passed++; console.log(`[ OK ] ${name}`); } else { failed++; console.log(`[FAIL] ${name} ${detail}`); }
}

function findChromium() {
  if (process.env.GAME_CHROMIUM) return process.env.GAME_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (or set GAME_CHROMIUM)');
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-gpu-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-quic', '--autoplay-policy=user-gesture-required'],
});

const pageUrl = (args) => `${url}?args=${encodeURIComponent(args.join(' '))}`;
async function runToExit(page, args, timeoutMs = 240000) {
  await page.goto(pageUrl(args));
  await page.waitForFunction(() => window.gameExit !== undefined, null, { timeout: timeoutMs, polling: 100 });
  return page.evaluate(() => window.gameExit);
}
async function syncsSettled(page) {
  // Saved files reach IndexedDB asynchronously: wait until no sync is running or queued.
  let last = -1;
  for (let i = 0; i < 50; i++) {
    const n = await page.evaluate(() => window.gameSavedSyncs || 0);
    if (n === last && n > 0) return n;
    last = n;
    await page.waitForTimeout(100);
  }
  return last;
}

try {
  // 1. The trace.
  {
    const flags = ['--headless', '--seed', '11', '--autoplay', '--fixed-dt', '0.016666668', '--frames', '6000',
                   '--data-dir', '/tmp/lanes-trace-data', '--trace', '/tmp/lanes-trace.jsonl'];
    fs.rmSync('/tmp/lanes-trace-data', { recursive: true, force: true });
    fs.rmSync('/tmp/lanes-trace.jsonl', { force: true });
    execFileSync(nativeGame, flags, { stdio: ['ignore', 'ignore', 'ignore'] });
    const native = fs.readFileSync('/tmp/lanes-trace.jsonl', 'utf8');
    fs.rmSync('/tmp/lanes-trace-data', { recursive: true, force: true });
    const context = await browser.newContext();
    const page = await context.newPage();
    const code = await runToExit(page, flags);
    const web = await page.evaluate(() => window.gameFiles('/tmp/lanes-trace.jsonl'));
    fs.writeFileSync(path.join(scratch, 'web-trace.jsonl'), web || '');
    fs.writeFileSync(path.join(scratch, 'native-trace.jsonl'), native);
    let detail = '';
    if (web !== native) {
      const a = native.split('\n');
      const b = (web || '').split('\n');
      const i = a.findIndex((line, k) => line !== b[k]);
      detail = `(exit ${code}; ${a.length} native lines, ${b.length} web lines; first difference at line ${i + 1}:\n  native: ${a[i]}\n  web:    ${b[i]})`;
    }
    check(`trace of a seeded autoplay run (${native.split('\n').length - 1} lines) is the native one byte for byte`,
          code === 0 && web === native, detail);
    await context.close();
  }

  // 2. Saved progress across a reload, and a second tab refused.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    const flags = ['--headless', '--seed', '3', '--autoplay', '--frames', '600', '--trace', '/tmp/launch.jsonl'];
    const opened = async () => {
      const t = await page.evaluate(() => window.gameFiles('/tmp/launch.jsonl'));
      const m = /"key":"OpenedGameCounter","value":(\d+)/.exec(t || '');
      return m ? Number(m[1]) : -1;
    };
    await runToExit(page, flags);
    const first = await opened();
    await syncsSettled(page);
    await page.reload();
    await runToExit(page, flags);
    const second = await opened();
    check('saved progress survives a reload (OpenedGameCounter 1, then 2)', first === 1 && second === 2,
          `(first ${first}, second ${second})`);

    // A windowed game holds the saved state; a second tab of the same page is refused.
    await page.close();
    const holder = await context.newPage();
    await holder.goto(pageUrl(['--seed', '3']));
    await holder.waitForFunction(() => window.gameFirstFrameMs !== undefined, null, { timeout: 60000 });
    const second_tab = await context.newPage();
    await second_tab.goto(pageUrl(['--seed', '3']));
    await second_tab.waitForFunction(() => window.gameExit !== undefined, null, { timeout: 30000 }).catch(() => {});
    const refused = await second_tab.evaluate(() => [window.gameExit, window.gameLog.join('\n')]);
    check('a second tab is refused while a game runs in the first', refused[0] === 1 && /in use by another/.test(refused[1]),
          `(exit ${refused[0]}: ${refused[1]})`);
    await context.close();
  }

  // 3. The main menu, drawn, at a phone's size.
  {
    const context = await browser.newContext({ viewport: { width: 405, height: 720 } });
    const page = await context.newPage();
    await page.goto(pageUrl(['--seed', '3']));
    await page.waitForFunction(() => window.gameFirstFrameMs !== undefined, null, { timeout: 60000 });
    await page.waitForTimeout(1500);
    const shot = path.join(scratch, 'web-main-menu.png');
    const png = await page.screenshot({ path: shot });
    const colours = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const gl = c.getContext('webgl2', { preserveDrawingBuffer: true });
      return [c.width, c.height, !!gl];
    });
    check('the main menu is drawn in the page', png.length > 8000 && colours[0] > 0, `(${png.length} bytes, canvas ${colours})`);
    console.log(`screenshot: ${shot}`);
    await context.close();
  }

  // 4. Taps: a finger's and a mouse's, on the start area of the main menu where the native bot
  //    taps it (the page's CSS pixels are the game's screen pixels at this size).
  {
    const start = { x: 270, y: 466 };
    const tapTrace = async (how) => {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: how === 'touch' });
      const page = await context.newPage();
      await page.goto(pageUrl(['--seed', '3', '--screen', '540x960', '--frames', '240', '--trace', '/tmp/tap.jsonl',
                               '--data-dir', '/tmp/tap-data']));
      await page.waitForFunction(() => window.gameFirstFrameMs !== undefined, null, { timeout: 60000 });
      await page.waitForTimeout(1500);
      // The browser may start the page's audio at once or hold it for a gesture: held, the tap
      // must start it.
      await page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext.suspend());
      const before = await page.evaluate(() => window.gameAudioState());
      if (how === 'touch') await page.touchscreen.tap(start.x, start.y); else await page.mouse.click(start.x, start.y);
      await page.waitForTimeout(300);
      const after = await page.evaluate(() => window.gameAudioState());
      // Away mid-round: the finger's page is hidden and shown again, the mouse's loses focus
      // and gets it back.
      let whileAway = '';
      if (how === 'touch') {
        await page.evaluate(() => {
          Object.defineProperty(document, 'hidden', { value: true, configurable: true });
          Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
        });
        await page.waitForTimeout(300);
        whileAway = await page.evaluate(() => window.gameAudioState());
        await page.evaluate(() => {
          delete document.hidden;
          delete document.visibilityState;
          document.dispatchEvent(new Event('visibilitychange'));
        });
      } else {
        await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
        await page.waitForTimeout(300);
        await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
      }
      // Longer than the frames left would take if they ran.
      await page.waitForTimeout(3000);
      const back = await page.evaluate(() => [window.gameAudioState(), window.gameExit]);
      if (how === 'touch') await page.touchscreen.tap(start.x, 800); else await page.mouse.click(start.x, 800);
      await page.waitForFunction(() => window.gameExit !== undefined, null, { timeout: 120000, polling: 100 });
      const code = await page.evaluate(() => window.gameExit);
      const trace = (await page.evaluate(() => window.gameFiles('/tmp/tap.jsonl'))) || '';
      const log = await page.evaluate(() => window.gameLog.join('\n'));
      await context.close();
      return { before, after, whileAway, back, code, trace, log };
    };
    for (const how of ['touch', 'mouse']) {
      const r = await tapTrace(how);
      const taps = [...r.trace.matchAll(/"f":(\d+),"ev":"tap","x":([\d.]+),"y":([\d.]+)/g)];
      const first = taps[0];
      const tapAt = first ? Number(first[1]) : -1;
      const onStart = first && Math.abs(Number(first[2]) - start.x) < 2 && Math.abs(Number(first[3]) - start.y) < 2;
      // A window's tap is read in the frame that traces it (the bot's, natively, a frame later).
      const button = new RegExp(`"f":${tapAt},"ev":"button","handler":"StartNewGame"`).test(r.trace);
      const round = /"ev":"state","what":"round_start"/.test(r.trace);
      check(`a ${how} tap on the start area is a tap there and starts a round`, onStart && button && round,
            `(first tap ${first ? first[0] : 'none'}; its button in its frame ${button}; round ${round})`);
      check(`the page's sound waits for a ${how} gesture and then plays`,
            r.before === 'suspended' && r.after === 'running' && !/no sound device/.test(r.log),
            `(before ${r.before}, after ${r.after}; ${(/audio:.*/.exec(r.log) || [''])[0]})`);
      // Held behind the overlay the game runs no frame, so the exit at the last of its frames
      // comes only after the tap that ends the hold, which is the overlay's, not a traced tap.
      const held = /In the background: the game holds/.test(r.log);
      check(`away mid-round (${how === 'touch' ? 'tab hidden' : 'focus lost'}) the game holds until a tap, then plays on`,
            held && r.back[1] === undefined && taps.length === 1 && r.code === 0 &&
            (how !== 'touch' || (r.whileAway === 'suspended' && r.back[0] === 'running')),
            `(held ${held}; exit while held ${r.back[1]}; ${taps.length} taps traced; exit ${r.code}; ` +
            `sound while away ${r.whileAway}, back ${r.back[0]})`);
    }
  }

  // Privacy links and the share, through the screens a player taps (at 540x960): the consent
  // screen's CHOOSE, OUR PARTNERS, then a partner's and this game's policy; on another launch
  // SETTINGS, then SHARE.
  {
    const tapsAt = async (args, points) => {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 }, acceptDownloads: true });
      const page = await context.newPage();
      const tabs = [];
      const downloads = [];
      context.on('page', (p) => tabs.push(p.url()));
      page.on('download', (d) => downloads.push(d.suggestedFilename()));
      await page.goto(pageUrl(['--seed', '3', '--screen', '540x960', '--data-dir', '/tmp/links-data', ...args]));
      await page.waitForFunction(() => window.gameFirstFrameMs !== undefined, null, { timeout: 60000 });
      await page.waitForTimeout(2000);
      for (const [x, y] of points) {
        await page.mouse.click(x, y);
        await page.waitForTimeout(1500);
      }
      const log = await page.evaluate(() => window.gameLog.join('\n'));
      await context.close();
      return { tabs, downloads, log };
    };
    const links = await tapsAt(['--set', 'ads_test_consent_state=1', '--set', 'privacy_link_0=privacy/notice.html'],
                               [[270, 710], [270, 560], [115, 268], [425, 644]]);
    const notice = links.tabs.filter((u) => u.endsWith('/assets/privacy/notice.html'));
    check('privacy links open the shipped notice in new tabs', notice.length === 2,
          `(tabs ${JSON.stringify(links.tabs)}; ${(links.log.match(/open address:.*/g) || []).join('; ')})`);
    const share = await tapsAt([], [[470, 835], [470, 232]]);
    check('a share hands its picture to the page (a download here)', share.downloads.includes('screenShot.png'),
          `(downloads ${JSON.stringify(share.downloads)}; ${(share.log.match(/share:.*/g) || []).join('; ')})`);
  }

  // 5. Figures, in one run: the game's page and a page that only clears a WebGL canvas.
  if (webDir) {
    const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length;
    const files = fs.readdirSync(webDir).filter((f) => /^index\.(html|js|wasm|data)$/.test(f));
    const total = files.reduce((s, f) => s + gz(f), 0);
    const clearTotal = gz('clear.html');
    const firstFrame = async (u, key) => {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(u);
      await page.waitForFunction((k) => window[k] !== undefined, key, { timeout: 60000 });
      const ms = await page.evaluate((k) => window[k], key);
      await context.close();
      return ms;
    };
    const game = await firstFrame(pageUrl(['--seed', '3']), 'gameFirstFrameMs');
    const clear = await firstFrame(url.replace(/index\.html$/, '') + 'clear.html', 'clearFirstFrameMs');
    console.log(`figures: transfer (gzip -9) game ${(total / 1024).toFixed(0)} KiB (${files.map((f) => `${f} ${(gz(f) / 1024).toFixed(0)}`).join(', ')}), ` +
                `clear-only page ${(clearTotal / 1024).toFixed(1)} KiB; first drawn frame game ${game.toFixed(0)} ms, ` +
                `clear-only ${clear.toFixed(0)} ms (${(game / clear).toFixed(1)}x)`);
  }
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
