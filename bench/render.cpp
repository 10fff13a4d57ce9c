// Frame cost of the renderer on the offscreen driver (Mesa's software renderer): a track of 300
// boxes plus 10 labels, drawn instanced, against a bare clear-and-present and against the same
// frame drawn with one call per box; then peak resident memory over 600 frames.
//
//   SDL_VIDEODRIVER=offscreen build/release/bench_render
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "render_scene.h"

namespace {

// Members are destroyed in reverse order, so both renderers go before the window they were created
// on.
struct Target {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> instanced, plain;
};
// Filled by main before any benchmark runs; the functions below use its pointers without checking
// them.
Target g_target;

// One presented frame, finished on the GPU so its whole cost lands in this iteration.
void Frame(engine::Renderer& renderer, const engine::DrawList& list) {
    renderer.Draw(list);
    g_target.window->Present();
    renderer.WaitForGpu();
}

// The list holds a background and no meshes or texts, which leaves the fixed cost of a frame that
// the instanced track is divided by.
void BM_ClearAndPresent(benchmark::State& state) {
    engine::DrawList list;
    list.world.background = {0.2f, 0.3f, 0.5f, 1};
    for (auto _ : state)
        Frame(*g_target.instanced, list);
    state.counters["draw_calls"] = g_target.instanced->LastFrame().drawCalls;
}

// Shared by both track benchmarks, so the renderer passed in is their only difference.
void DrawTrack(benchmark::State& state, engine::Renderer& renderer) {
    engine::DrawList list;
    int frame = 0;
    for (auto _ : state) {
        // Filling the list is inside the timed loop, so both track figures carry the same cost for
        // it, while the bare frame has none.
        bench::FillTrackFrame(list, g_target.window->DrawableSize(), frame++);
        Frame(renderer, list);
    }
    state.counters["draw_calls"] = renderer.LastFrame().drawCalls;
}

void BM_TrackInstanced(benchmark::State& state) {
    DrawTrack(state, *g_target.instanced);
}
void BM_TrackOneDrawPerBox(benchmark::State& state) {
    DrawTrack(state, *g_target.plain);
}

// Real time decides the iteration count and is the time reported, because waiting on the GPU need
// not show up as CPU time of the main thread. PrintRatios looks these three up by function name,
// so a rename has to be made there too.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackInstanced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackOneDrawPerBox)->UseRealTime()->Unit(benchmark::kMillisecond);

// Kilobytes of a "VmRSS:"-style line of /proc/self/status.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    // Takes the first word of each line and skips the rest. The whole word is compared, so the
    // field must include its colon: the line "VmRSS: 5120 kB" gives 5120. A field that is not
    // found gives 0.
    while (status >> key) {
        if (key == field) return status >> value ? value : 0;
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// VmHWM is the highest resident size since the process started, so this has to run before the
// benchmarks, or their memory would count in the peak.
void ReportMemoryOver600Frames() {
    engine::DrawList list;
    const long startRss = StatusKb("VmRSS:");
    long rssAt100 = 0;
    for (int frame = 0; frame < 600; ++frame) {
        bench::FillTrackFrame(list, g_target.window->DrawableSize(), frame);
        Frame(*g_target.instanced, list);
        // Frame 99 is the hundredth drawn. Growth is counted from here, which keeps what the first
        // frames allocate out of the figure.
        if (frame == 99) rssAt100 = StatusKb("VmRSS:");
    }
    const long peak = StatusKb("VmHWM:"), endRss = StatusKb("VmRSS:");
    std::printf("memory: resident %.1f MiB after start-up, peak %.1f MiB over 600 frames "
                "(x%.2f); frames 100..600 grew it by %ld KiB\n",
                startRss / 1024.0, peak / 1024.0, static_cast<double>(peak) / startRss,
                endRss - rssAt100);
}

// Keeps each benchmark's times per iteration (the median when repeated) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0, cpu = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the single runs are reported first and the aggregates after them,
            // so the median overwrites the last single run. Mean, deviation and the other
            // aggregates are dropped.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            // The function name comes without suffixes such as "/real_time", so the plain names in
            // PrintRatios match. The times are in each benchmark's own unit, and the ratios hold
            // because all three use milliseconds.
            times[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                 run.GetAdjustedCPUTime()};
        }
    }
    std::map<std::string, Times> times;
};

void PrintRatios(const std::map<std::string, RatioReporter::Times>& t) {
    // A benchmark left out by a filter gives zero times, and the check below then prints no ratios
    // instead of dividing by zero. With real times of 2, 5 and 20 ms for bare, instanced and
    // plain, the first line shows 2.50 and 4.00.
    auto at = [&](const char* name) {
        auto found = t.find(name);
        return found == t.end() ? RatioReporter::Times{} : found->second;
    };
    const auto bare = at("BM_ClearAndPresent"), track = at("BM_TrackInstanced");
    const auto plain = at("BM_TrackOneDrawPerBox");
    if (bare.real <= 0 || track.real <= 0 || plain.real <= 0) return;
    std::printf("ratios (frame time): track instanced / bare clear+present = %.2f; "
                "one draw per box / instanced = %.2f\n",
                track.real / bare.real, plain.real / track.real);
    std::printf("ratios (main-thread CPU): one draw per box / instanced = %.2f\n",
                plain.cpu / track.cpu);
}

} // namespace

int main(int argc, char** argv) {
    // The last argument, 0, keeps a driver already set in the environment. This must come before
    // the window is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    g_target.window = engine::Window::Create(engine::Window::Options{}, error);
    engine::Renderer::Options plain;
    plain.instanced = false;
    if (g_target.window) {
        g_target.instanced = engine::Renderer::Create(*g_target.window, {}, error);
        g_target.plain = engine::Renderer::Create(*g_target.window, plain, error);
    }
    if (!g_target.plain) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    std::printf("context: %s, %gx%g\n", g_target.window->GlVersion().c_str(),
                g_target.window->DrawableSize().x, g_target.window->DrawableSize().y);
    ReportMemoryOver600Frames();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter.times);
    benchmark::Shutdown();
    return 0;
}
