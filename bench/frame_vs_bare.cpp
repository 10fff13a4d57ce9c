// The game's real frame against a bare SDL2 + OpenGL program's, in one process on one window and
// one context: the bare frame clears, draws as many boxes as the game's last frame held (the
// same model matrices and colours, one instanced call with a flat shader) and presents; the
// game's frame is the shipped scene playing an autoplay round (its frame phases, the draw-list
// collection, the renderer) and presents. The two alternate in blocks so that a load change on
// the machine falls on both alike.
//
//   SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 build/release/bench_frame_vs_bare
//       [--frames N (per side, default 600)] [--screen WxH (default 540x960)]
//       [--paced N (per side, default 600; 0: none)] [--log FILE]
//
// Three passes: "finished" frames end with glFinish, so each frame's whole cost (process CPU, on
// every thread of the driver, and wall time) lands in it; "free-running" frames end at the swap as
// the game's loop does, so a frame that waits for the driver's backlog shows in p99 and max;
// "paced" frames are paced to 60 Hz by the window as the game's loop paces them, and what is
// measured is what a player sees: the interval between presents. Both sides keep at most two
// frames queued (a fence per frame), as the renderer does.
//
// The slow frames of each side (over 1.5x its median) are counted, and the game's are set against
// what happened in them (glyphs rendered, objects made and destroyed, allocations, the time spent
// drawing, presenting and waiting for the GPU), so a spike the game causes shows apart from the
// machine's noise, which the bare side sees as well. --log writes every measured frame as a CSV
// line.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "bare_program.h"
#include "platform/core/time.h"
#include "platform/render/camera_math.h"
#include "platform/render/gl_api.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/view/drawable.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "services/shown_text.h"
#include "support/game_scene.h"

namespace {

using namespace engine;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts the objects made and destroyed, frame by frame.
class ObjectCounter final : public SceneObserver {
public:
    void Instantiated(Object& /*root*/, std::string_view /*templateName*/) override { ++created; }
    void Destroyed(Object& /*object*/) override { ++destroyed; }
    int created = 0, destroyed = 0;
};

// Collects the scene's picture and draws it with the game's renderer; keeps the last list.
class GameDrawer final : public FrameDrawer {
public:
    explicit GameDrawer(Renderer& renderer) : renderer_(renderer) {}
    // As the game's window does: every label's glyphs before the first frame.
    void Draw(Scene& scene) override {
        const double start = Seconds(CLOCK_MONOTONIC);
        if (!prepared) {
            CollectEveryLabel(scene, list);
            glyphsPrepared = renderer_.PrepareGlyphs(list, game::kShownCharacters);
            prepared = true;
        }
        CollectDrawList(scene, list);
        renderer_.Draw(list);
        drawSeconds = Seconds(CLOCK_MONOTONIC) - start;
    }
    DrawList list;
    bool prepared = false;
    int glyphsPrepared = 0;
    double drawSeconds = 0; // the last Draw()

private:
    Renderer& renderer_;
};

// One measured frame: its cost, and what happened in it.
struct Frame {
    double wall = 0, cpu = 0, mainCpu = 0; // seconds
    double draw = 0;    // the draw list collected and drawn (the bare side: its draw calls)
    double present = 0; // the swap
    double finish = 0;  // glFinish after it (finished frames)
    double gpuWait = 0; // the renderer's wait for the frame before last (the game's side)
    int glyphs = 0;     // glyphs rendered for the frame's own labels
    int ahead = 0;      // glyphs rendered ahead of use
    int resets = 0;     // atlas resets
    int created = 0, destroyed = 0;
    std::uint64_t allocations = 0;
};

struct Samples {
    std::vector<double> wall, cpu, mainCpu;
    std::vector<Frame> frames;
    void Add(const Frame& f) {
        wall.push_back(f.wall), cpu.push_back(f.cpu), mainCpu.push_back(f.mainCpu);
        frames.push_back(f);
    }
};

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Times `frame()`, which fills in what happened in it.
template <class F>
void Timed(Samples& out, F&& frame) {
    Frame f;
    const double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID),
                 m0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const std::uint64_t a0 = bench::AllocationCount();
    frame(f);
    f.allocations = bench::AllocationCount() - a0;
    f.wall = Seconds(CLOCK_MONOTONIC) - w0;
    f.cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
    f.mainCpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - m0;
    out.Add(f);
}

void PrintRow(const char* what, double bare, double game, const char* unit = "ms") {
    std::printf("  %-34s %9.3f %9.3f  x%.2f %s\n", what, bare, game, bare > 0 ? game / bare : 0,
                unit);
}

// The mean of `field` over the frames `pick` selects (0 when none is).
template <class Pick, class Field>
double MeanOver(const std::vector<Frame>& frames, Pick&& pick, Field&& field) {
    double sum = 0;
    int n = 0;
    for (const Frame& f : frames) {
        if (!pick(f)) continue;
        sum += static_cast<double>(field(f));
        ++n;
    }
    return n > 0 ? sum / n : 0;
}

// Frames over 1.5x their side's median, and what the game's slow frames held against the rest.
void PrintSlowFrames(const Samples& bare, const Samples& game) {
    const double bareLimit = 1.5 * Quantile(bare.wall, 0.5);
    const double gameLimit = 1.5 * Quantile(game.wall, 0.5);
    auto slow = [&](const Frame& f) { return f.wall > gameLimit; };
    auto steady = [&](const Frame& f) { return f.wall <= gameLimit; };
    auto count = [](const std::vector<Frame>& frames, double limit, auto&& also) {
        return std::count_if(frames.begin(), frames.end(),
                             [&](const Frame& f) { return f.wall > limit && also(f); });
    };
    auto any = [](const Frame&) { return true; };
    std::printf("  slow frames (wall over 1.5x the side's p50): bare %td, game %td; of the game's: "
                "%td with glyphs rendered, %td with an atlas reset, %td with objects made, %td "
                "destroyed\n",
                count(bare.frames, bareLimit, any), count(game.frames, gameLimit, any),
                count(game.frames, gameLimit, [](const Frame& f) { return f.glyphs > 0; }),
                count(game.frames, gameLimit, [](const Frame& f) { return f.resets > 0; }),
                count(game.frames, gameLimit, [](const Frame& f) { return f.created > 0; }),
                count(game.frames, gameLimit, [](const Frame& f) { return f.destroyed > 0; }));
    struct Row {
        const char* what;
        double (*field)(const Frame&);
        double scale;
        const char* unit;
    };
    static constexpr Row kRows[] = {
        {"wall, mean", [](const Frame& f) { return f.wall; }, 1e3, "ms"},
        {"draw (collect + renderer), mean", [](const Frame& f) { return f.draw; }, 1e3, "ms"},
        {"of it GPU wait (fence), mean", [](const Frame& f) { return f.gpuWait; }, 1e3, "ms"},
        {"present, mean", [](const Frame& f) { return f.present; }, 1e3, "ms"},
        {"glFinish after it, mean", [](const Frame& f) { return f.finish; }, 1e3, "ms"},
        {"the rest (events, logic), mean",
         [](const Frame& f) { return f.wall - f.draw - f.present - f.finish; }, 1e3, "ms"},
        {"allocations, mean", [](const Frame& f) { return static_cast<double>(f.allocations); }, 1,
         ""},
        {"objects made, mean", [](const Frame& f) { return static_cast<double>(f.created); }, 1,
         ""},
        {"glyphs rendered ahead, mean", [](const Frame& f) { return static_cast<double>(f.ahead); },
         1, ""},
    };
    std::printf("  the game's slow frames against its others    slow     other\n");
    for (const Row& r : kRows) {
        std::printf("    %-32s %9.3f %9.3f %s\n", r.what,
                    MeanOver(game.frames, slow, r.field) * r.scale,
                    MeanOver(game.frames, steady, r.field) * r.scale, r.unit);
    }
}

void PrintPass(const char* name, const Samples& bare, const Samples& game) {
    std::printf("%s frames (%zu each side)         bare      game   game/bare\n", name,
                game.wall.size());
    PrintRow("process CPU per frame, mean", Mean(bare.cpu) * 1e3, Mean(game.cpu) * 1e3);
    PrintRow("main-thread CPU per frame, mean", Mean(bare.mainCpu) * 1e3, Mean(game.mainCpu) * 1e3);
    PrintRow("wall per frame, mean", Mean(bare.wall) * 1e3, Mean(game.wall) * 1e3);
    const double p50 = Quantile(game.wall, 0.5), p99 = Quantile(game.wall, 0.99);
    const double max = Quantile(game.wall, 1.0);
    PrintRow("wall p50", Quantile(bare.wall, 0.5) * 1e3, p50 * 1e3);
    PrintRow("wall p99", Quantile(bare.wall, 0.99) * 1e3, p99 * 1e3);
    PrintRow("wall max", Quantile(bare.wall, 1.0) * 1e3, max * 1e3);
    std::printf("  game p99/p50 x%.2f, max/p50 x%.2f\n", p99 / p50, max / p50);
    const double bareP50 = Quantile(bare.wall, 0.5);
    std::printf("  bare p99/p50 x%.2f, max/p50 x%.2f (the same machine's noise)\n",
                Quantile(bare.wall, 0.99) / bareP50, Quantile(bare.wall, 1.0) / bareP50);
    PrintSlowFrames(bare, game);
}

// What a player sees: the interval between presents, frames paced to 60 Hz.
struct Intervals {
    std::vector<double> seconds;
    std::vector<Frame> frames; // the frame each interval ends with
};

void PrintPaced(const Intervals& bare, const Intervals& game, double period, bool vsync) {
    const double missed = 1.5 * period;
    auto misses = [&](const Intervals& i) {
        return std::count_if(i.seconds.begin(), i.seconds.end(),
                             [&](double s) { return s > missed; });
    };
    std::printf("paced frames, %.0f Hz (%s), interval between presents (%zu each side)   bare      "
                "game   game/bare\n",
                1 / period, vsync ? "vsync" : "the window's PaceFrame", game.seconds.size());
    PrintRow("interval p50", Quantile(bare.seconds, 0.5) * 1e3, Quantile(game.seconds, 0.5) * 1e3);
    PrintRow("interval p99", Quantile(bare.seconds, 0.99) * 1e3,
             Quantile(game.seconds, 0.99) * 1e3);
    PrintRow("interval max", Quantile(bare.seconds, 1.0) * 1e3, Quantile(game.seconds, 1.0) * 1e3);
    int missedGlyphs = 0, missedMade = 0;
    for (std::size_t i = 0; i < game.seconds.size(); ++i) {
        if (game.seconds[i] <= missed) continue;
        missedGlyphs += game.frames[i].glyphs > 0;
        missedMade += game.frames[i].created > 0;
    }
    std::printf("  missed frames (interval over %.1f ms): bare %td, game %td (of them %d with "
                "glyphs rendered, %d with objects made)\n",
                missed * 1e3, misses(bare), misses(game), missedGlyphs, missedMade);
}

void WriteLog(const std::string& path,
              const std::vector<std::pair<std::string, const Samples*>>& passes,
              const Intervals& pacedBare, const Intervals& pacedGame) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "bench_frame_vs_bare: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(out, "pass,side,frame,wall_ms,cpu_ms,main_cpu_ms,draw_ms,gpu_wait_ms,present_ms,"
                      "glyphs,ahead,resets,created,destroyed,allocations\n");
    auto line = [&](const std::string& pass, double wall, int index, const Frame& f) {
        std::fprintf(out, "%s,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%d,%d,%d,%d,%d,%llu\n", pass.c_str(),
                     index, wall * 1e3, f.cpu * 1e3, f.mainCpu * 1e3, f.draw * 1e3, f.gpuWait * 1e3,
                     f.present * 1e3, f.glyphs, f.ahead, f.resets, f.created, f.destroyed,
                     static_cast<unsigned long long>(f.allocations));
    };
    for (const auto& [name, samples] : passes) {
        for (std::size_t i = 0; i < samples->frames.size(); ++i)
            line(name, samples->frames[i].wall, static_cast<int>(i), samples->frames[i]);
    }
    for (const auto& [name, paced] :
         {std::pair{"paced,bare", &pacedBare}, std::pair{"paced,game", &pacedGame}}) {
        for (std::size_t i = 0; i < paced->seconds.size(); ++i)
            line(name, paced->seconds[i], static_cast<int>(i), paced->frames[i]);
    }
    std::fclose(out);
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 600, width = 540, height = 960, paced = 600;
    std::string logPath;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(60, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--screen") == 0) std::sscanf(argv[++i], "%dx%d", &width, &height);
        if (std::strcmp(argv[i], "--paced") == 0) paced = std::max(0, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--log") == 0) logPath = argv[++i];
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Window::Options windowOptions;
    windowOptions.width = width;
    windowOptions.height = height;
    auto window = Window::Create(windowOptions, error);
    auto renderer = window ? Renderer::Create(*window, {}, error) : nullptr;
    GlApi gl;
    bench::BareProgram bare;
    if (!renderer || !gl.Load(error) || !bare.Create(gl, window->IsGles(), error)) {
        std::fprintf(stderr, "bench_frame_vs_bare: %s\n", error.c_str());
        return 1;
    }
    const Vec2 screen = window->DrawableSize();

    game::test::GameScene game;
    game.scene.screen() = {static_cast<int>(screen.x), static_cast<int>(screen.y), 160};
    game.clock.step = 1.0 / 60;
    game.Load();
    game::RunOptions run;
    run.autoplay = true;
    run.start = true;
    run.endless = true;
    run.seed = 5;
    if (std::string errors = game::ConfigureRun(game.scene, run); !errors.empty()) {
        std::fprintf(stderr, "bench_frame_vs_bare: %s", errors.c_str());
        return 1;
    }
    GameDrawer drawer(*renderer);
    game.scene.SetDrawer(&drawer);
    ObjectCounter objects;
    game.scene.SetObserver(&objects);
    auto present = [&](Frame& f) {
        const double start = Seconds(CLOCK_MONOTONIC);
        window->Present();
        f.present = Seconds(CLOCK_MONOTONIC) - start;
    };
    auto gameFrame = [&](bool finish, Frame& f) {
        objects.created = objects.destroyed = 0;
        window->PollEvents();
        game.scene.RunFrame(game.clock);
        present(f);
        const double finishStart = Seconds(CLOCK_MONOTONIC);
        if (finish) renderer->WaitForGpu();
        f.finish = Seconds(CLOCK_MONOTONIC) - finishStart;
        const FrameStats& stats = renderer->LastFrame();
        f.draw = drawer.drawSeconds;
        f.gpuWait = stats.gpuWaitMs * 1e-3;
        f.glyphs = stats.glyphsRasterized;
        f.ahead = stats.glyphsAhead;
        f.resets = stats.atlasResets;
        f.created = objects.created;
        f.destroyed = objects.destroyed;
    };
    auto bareFrame = [&](bool finish, Frame& f) {
        window->PollEvents();
        const double start = Seconds(CLOCK_MONOTONIC);
        bare.Draw(drawer.list, screen, ViewProjectionMatrix(drawer.list.world, screen));
        f.draw = Seconds(CLOCK_MONOTONIC) - start;
        present(f);
        const double finishStart = Seconds(CLOCK_MONOTONIC);
        if (finish) gl.Finish();
        f.finish = Seconds(CLOCK_MONOTONIC) - finishStart;
    };
    int aheadInWarmUp = 0;
    for (int i = 0; i < 120; ++i) {
        Frame ignored;
        gameFrame(true, ignored); // into the round, at speed
        aheadInWarmUp += renderer->LastFrame().glyphsAhead;
    }
    renderer->WaitForGpu();

    std::printf("context: %s, %gx%g, %zu meshes in the game's frame, load average %s, %u cores\n",
                window->GlVersion().c_str(), screen.x, screen.y, drawer.list.meshes.size(),
                LoadAverage().c_str(),
                std::max(1u, static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN))));
    constexpr int kBlock = 30;
    Samples finishedBare, finishedGame, freeBare, freeGame;
    int drawCalls = 0, glyphsRasterized = 0;
    for (bool finish : {true, false}) {
        Samples& b = finish ? finishedBare : freeBare;
        Samples& g = finish ? finishedGame : freeGame;
        for (int done = 0; done < frames; done += kBlock) {
            for (int i = 0; i < kBlock; ++i)
                Timed(b, [&](Frame& f) { bareFrame(finish, f); });
            renderer->WaitForGpu();
            for (int i = 0; i < kBlock; ++i) {
                Timed(g, [&](Frame& f) { gameFrame(finish, f); });
                drawCalls = std::max(drawCalls, renderer->LastFrame().drawCalls);
                glyphsRasterized += renderer->LastFrame().glyphsRasterized;
            }
            renderer->WaitForGpu();
        }
    }
    // Paced as the game's window loop paces: present, then PaceFrame. Blocks of a second a side;
    // the first interval of a block (it spans the switch) is not counted.
    constexpr int kPacedBlock = 60;
    Intervals pacedBare, pacedGame;
    for (int done = 0; done < paced; done += kPacedBlock) {
        for (bool isGame : {false, true}) {
            Intervals& out = isGame ? pacedGame : pacedBare;
            double last = -1;
            for (int i = 0; i <= kPacedBlock; ++i) {
                Frame f;
                if (isGame) {
                    gameFrame(false, f);
                    glyphsRasterized += f.glyphs;
                } else {
                    bareFrame(false, f);
                }
                const double now = Seconds(CLOCK_MONOTONIC);
                if (last >= 0) {
                    out.seconds.push_back(now - last);
                    out.frames.push_back(f);
                }
                last = now;
                window->PaceFrame();
            }
            renderer->WaitForGpu();
        }
    }
    std::printf("glyphs queued ahead at the first frame: %d, rendered ahead by the end of the "
                "warm-up: %d\n",
                drawer.glyphsPrepared, aheadInWarmUp);
    auto* gc = game::GameController::gameCInstance;
    PrintPass("finished", finishedBare, finishedGame);
    PrintPass("free-running", freeBare, freeGame);
    if (paced > 0)
        PrintPaced(pacedBare, pacedGame, 1.0 / windowOptions.framesPerSecond, window->VsyncPaces());
    std::printf("draw calls per frame: bare 1, game %d (most in one frame); glyphs rendered "
                "on demand while measured: %d; the bot %s\n",
                drawCalls, glyphsRasterized,
                gc && gc->gameOver ? "crashed (frames after it are the game-over screen)"
                                   : "was still playing");
    std::printf("ratio game/bare: CPU x%.2f, wall x%.2f (finished frames, means)\n",
                Mean(finishedGame.cpu) / Mean(finishedBare.cpu),
                Mean(finishedGame.wall) / Mean(finishedBare.wall));
    if (!logPath.empty()) {
        WriteLog(logPath,
                 {{"finished,bare", &finishedBare},
                  {"finished,game", &finishedGame},
                  {"free,bare", &freeBare},
                  {"free,game", &freeGame}},
                 pacedBare, pacedGame);
    }
    game.scene.SetObserver(nullptr);
    game.scene.SetDrawer(nullptr);
    return 0;
}
