// The page around the game (linked before the game's own script): the command line from the
// address, the data dir on the browser's storage, one tab at a time, and what a test reads back.
//
//   index.html                          the game, sized to the browser's window
//   index.html?args=--headless%20...    any command line (flags as in `game --help`)
//
// After the game exits, window.gameExit holds its exit code and window.gameFiles(path) reads a
// file it wrote (a trace). window.gameLog holds every line it printed; window.gameFirstFrameMs
// the time from the page's start to the end of its first drawn frame; window.gameAudioState()
// the state of the page's audio context ('none' before the game opened its sound);
// window.gameAnimationFrames the animation frames the game has had (held ones too).
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  const dataHome = '/home/web_user/.local/share'; // the game's default data dir is in here
  const status = document.getElementById('status');
  const say = (text) => { if (status) { status.textContent = text; status.style.display = text ? '' : 'none'; } };
  window.gameLog = [];
  const params = new URLSearchParams(window.location.search);
  let args = (params.get('args') || '').split(/\s+/).filter((a) => a.length > 0);
  if (!args.includes('--headless') && !args.includes('--screen')) {
    args = args.concat(['--screen', window.innerWidth + 'x' + window.innerHeight]);
  }
  Module.arguments = args;
  Module.canvas = document.getElementById('canvas');
  Module.print = (line) => { window.gameLog.push(line); console.log(line); };
  Module.printErr = (line) => { window.gameLog.push(line); console.error(line); };
  let releaseTab = () => {};
  // The game's exit unwinds its frame loop's wait with the runtime's ExitStatus: not an error.
  const isExit = (what) => what && what.name === 'ExitStatus';
  window.addEventListener('unhandledrejection', (e) => { if (isExit(e.reason)) e.preventDefault(); });
  window.addEventListener('error', (e) => { if (isExit(e.error)) e.preventDefault(); });
  Module.onExit = (code) => { window.gameExit = code; releaseTab(); };
  Module.onAbort = (what) => { window.gameExit = 134; say('The game stopped: ' + what); };
  window.gameFiles = (path) => {
    try { return FS.readFile(path, { encoding: 'utf8' }); } catch (e) { return null; }
  };

  // Saved state: IndexedDB behind the data dir, loaded before main runs and written back after
  // each saved write (one sync at a time; a request during one runs one more after it).
  let syncing = false;
  let again = false;
  Module.keepSavedFiles = () => {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.error('saved state not kept in the browser: ' + error);
      window.gameSavedSyncs = (window.gameSavedSyncs || 0) + 1;
      if (again) { again = false; Module.keepSavedFiles(); }
    });
  };
  window.addEventListener('pagehide', () => { if (typeof FS !== 'undefined') FS.syncfs(false, () => {}); });

  // Pushed, not set: the packed assets' loader has its own step in here.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree(dataHome);
    FS.mount(IDBFS, {}, dataHome);
    addRunDependency('saved-state');
    FS.syncfs(true, (error) => {
      if (error) console.error('saved state not read from the browser: ' + error);
      removeRunDependency('saved-state');
    });
    // One game on the saved state at a time: a second tab of the page waits for none and says so.
    if (navigator.locks) {
      addRunDependency('one-tab');
      navigator.locks.request('lanes-saved-state', { ifAvailable: true }, (lock) => {
        if (!lock) {
          const line = 'game: the saved state is in use by another running game (another tab of this page)';
          Module.printErr(line);
          say('The game is already open in another tab.');
          window.gameExit = 1;
          return undefined;
        }
        removeRunDependency('one-tab');
        return new Promise((release) => { releaseTab = release; }); // held until the game exits
      });
    }
  });

  // Sound: a browser starts an audio context only after a gesture of the player, so SDL's is
  // resumed by the first tap, click or key (touchstart alone does not count as one); while the
  // tab is hidden it is suspended, and shown again it goes on (the game holds its own sounds
  // while it is away, but a hidden tab runs no frame to tell it).
  const audioContext = () => (Module.SDL2 && Module.SDL2.audioContext) || null;
  let gestured = false;
  const wake = () => {
    gestured = true;
    const ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && !document.hidden) ctx.resume();
  };
  for (const type of ['pointerdown', 'pointerup', 'mousedown', 'touchend', 'keydown', 'click']) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  }
  document.addEventListener('visibilitychange', () => {
    const ctx = audioContext();
    if (!ctx) return;
    if (document.hidden) ctx.suspend();
    else if (gestured) ctx.resume();
  });
  window.gameAudioState = () => { const ctx = audioContext(); return ctx ? ctx.state : 'none'; };

  // The end of the first animation frame after main started: the first drawn frame, counted
  // from the start of the page's navigation.
  let mainStarted = false;
  Module.preMainLoop = () => {
    if (!mainStarted) { mainStarted = true; say(''); }
  };
  Module.postMainLoop = () => {
    if (window.gameFirstFrameMs === undefined) window.gameFirstFrameMs = performance.now();
    window.gameAnimationFrames = (window.gameAnimationFrames || 0) + 1;
  };
  Module.onRuntimeInitialized = () => say('');
})();
