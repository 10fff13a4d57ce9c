// World effects at 60 frames per second, headless: the ball's trail over and after its full
// lifetime, and 20 floating "+N" labels alive at once. Each frame is the whole frame loop plus
// what the renderer takes from it (the draw list and the batched trail ribbons).
// Reports time per frame and heap allocations per frame; the baseline is the same scene without
// the effect, measured in the same run.
#include "effects/plus_one.h"
#include "effects/trail_script.h"
#include "platform/core/scene.h"
#include "platform/core/tweens.h"
#include "platform/render/line_strip_builder.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "platform/view/label.h"
#include "platform/view/line_strip.h"
#include "run/game_controller.h"

#include "allocation_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace engine;

constexpr double kFrame = 1.0 / 60;
constexpr int kTrailLifetimeFrames = 5 * 60; // the trail's default lifetime of 5 s

// What a frame hands the renderer: the draw list and the trail ribbons in one vertex array.
class HeadlessDrawer final : public FrameDrawer {
public:
    void Draw(Scene& scene) override {
        CollectDrawList(scene, list);
        ribbons.Build(list.lines, list.world);
    }
    DrawList list;
    LineStripBuilder ribbons;
};

// The ball switches lanes every half second, as a player tapping steadily would make it.
class LaneSwitcher final : public Behaviour {
public:
    void FrameStep() override {
        if (--framesToSwitch > 0) return;
        framesToSwitch = 30;
        x = -x;
        tweens().MoveX(object(), x, 0.5f).SetEase(Ease::OutExpo);
    }

private:
    int framesToSwitch = 1;
    float x = 2.5f;
};

struct BallScene {
    explicit BallScene(bool withTrail, bool withDraw = true) {
        if (withDraw) scene.SetDrawer(&drawer);
        Object& cam = scene.Create("mainCam");
        cam.SetPosition({0, 13, -24.2f});
        cam.Add<Camera>(CameraRole::World, CameraView{});
        ball.Add<LaneSwitcher>();
        if (!withTrail) return;
        ball.Add<LineStrip>();
        auto& trail = ball.Add<game::TrailScript>();
        trail.velocity = {0, 0, 60}; // the track's speed: the trail streams back with it
        trail.minimumVertexDistance = 0.1f;
    }
    void Frame() { scene.RunFrame(clock); }

    Scene scene;
    FixedClock clock{kFrame};
    HeadlessDrawer drawer;
    Object& ball = scene.Create("ball");
};

void ReportPerFrame(benchmark::State& state, long allocated, int64_t frames) {
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(frames);
    state.SetItemsProcessed(frames);
}

// After the trail is full: points expire as fast as they are recorded.
void BM_BallFrame(benchmark::State& state) {
    const bool withTrail = state.range(0) != 0;
    BallScene s(withTrail, state.range(1) != 0);
    for (int i = 0; i < kTrailLifetimeFrames + 60; ++i)
        s.Frame();
    long before = bench::AllocationCount();
    for (auto _ : state)
        s.Frame();
    ReportPerFrame(state, bench::AllocationCount() - before, state.iterations());
    if (withTrail) {
        state.counters["trail_points"] =
            static_cast<double>(s.ball.Get<game::TrailScript>()->Points().size());
    }
}
BENCHMARK(BM_BallFrame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"trail", "draw"});

// A new trail over its whole lifetime, from its first point until it is full.
void BM_TrailFirstLifetime(benchmark::State& state) {
    long allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<BallScene>(state.range(0) != 0);
        long before = bench::AllocationCount();
        state.ResumeTiming();
        for (int i = 0; i < kTrailLifetimeFrames; ++i)
            s->Frame();
        state.PauseTiming();
        allocated += bench::AllocationCount() - before;
        s.reset();
        state.ResumeTiming();
    }
    ReportPerFrame(state, allocated, state.iterations() * kTrailLifetimeFrames);
}
BENCHMARK(BM_TrailFirstLifetime)->Arg(0)->Arg(1)->ArgName("trail")->Unit(benchmark::kMicrosecond);

// Labels created from a template at the ball, children of the camera, as the run does at every
// lane switch; a new one whenever fewer than `count` are alive.
struct LabelScene {
    explicit LabelScene(int count) : count(count) {
        scene.SetDrawer(&drawer);
        cam.SetPosition({0, 13, -24.2f});
        cam.Add<Camera>(CameraRole::World, CameraView{});
        run.mainCam = cam.handle();
        run.currentLevel = 12;
        run.floorShadowColor = {0.2f, 0.4f, 0.6f, 1};
        game::GameController::gameCInstance = &run;
        label.name = "plusOne";
        label.root.build.push_back([](Object& self, Object&) {
            self.Add<Label>("+1", 1.0f, Color{}, RenderPass::World);
            self.Add<game::PlusOne>();
        });
    }
    void Frame() {
        std::erase_if(alive, [](const Handle& h) { return !h; });
        if (static_cast<int>(alive.size()) < count) {
            float x = alive.size() % 2 ? 2.5f : -2.5f;
            alive.push_back(scene.Instantiate(label, {x, 0, 0}, cam.Rotation(), &cam).handle());
        }
        scene.RunFrame(clock);
    }

    int count;
    game::GameController run;
    Scene scene;
    FixedClock clock{kFrame};
    HeadlessDrawer drawer;
    Object& cam = scene.Create("mainCam");
    Template label;
    std::vector<Handle> alive;
};

// NOTE: the labels are created from a template and destroyed again, as everything placed in the
// world is (nothing is pooled), so each one costs its creation's allocations.
void BM_Labels(benchmark::State& state) {
    LabelScene s(static_cast<int>(state.range(0)));
    s.alive.reserve(64);
    for (int i = 0; i < 200; ++i)
        s.Frame();
    long before = bench::AllocationCount();
    for (auto _ : state)
        s.Frame();
    ReportPerFrame(state, bench::AllocationCount() - before, state.iterations());
    state.counters["labels_alive"] = static_cast<double>(s.alive.size());
}
BENCHMARK(BM_Labels)->Arg(0)->Arg(20)->ArgName("labels");

} // namespace

BENCHMARK_MAIN();
