// One headless frame of a busy scene: 300 objects, 50 running tweens, 20 routines waiting and
// resuming, 200 colliders (one of them the contact reporter), every object stepped.
// Reports ns per frame and heap allocations per steady-state frame.
#include "platform/core/physics.h"
#include "platform/core/scene.h"
#include "platform/core/tweens.h"

#include "allocation_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

using namespace engine;

// Moves its object along z like a track piece and wraps it around.
class Drifter : public Behaviour {
public:
    void FrameStep() override {
        object().Move({0, 0, -30 * time().DeltaTime()});
        if (object().Position().z < -100) object().SetPosition({object().Position().x, 0, 200});
    }
};

class Pulse : public Behaviour {
public:
    void FirstRun() override { StartRoutine(Beat()); }

private:
    Routine Beat() {
        for (;;) {
            co_await WaitSeconds(0.05);
            object().SetLocalScale({1, 1 + 0.1f * (beats++ % 2), 1});
            co_await NextFrame();
        }
    }
    int beats = 0;
};

class PingPong : public Behaviour {
public:
    void FirstRun() override { Go(); }

private:
    void Go() {
        float to = object().LocalPosition().x > 0 ? -3.0f : 3.0f;
        tweens().MoveX(object(), to, 0.5f).SetEase(Ease::InOutSine).OnComplete([this] { Go(); });
    }
};

void BuildScene(Scene& scene) {
    Object& ball = scene.Create("ball");
    Collider::AddSphere(ball, {}, 0.5f, true);
    for (int i = 1; i < 300; ++i) {
        Object& o = scene.Create("piece");
        o.SetPosition({static_cast<float>(i % 7) - 3, 0, static_cast<float>(i)});
        o.Add<Drifter>();
        if (i < 200) Collider::AddBox(o, {}, {1, 1, 0.2f});
        if (i < 50) o.Add<PingPong>();
        if (i >= 250 && i < 270) o.Add<Pulse>();
    }
}

void BM_CoreFrame(benchmark::State& state) {
    Scene scene(7);
    FixedClock clock(1.0 / 60);
    BuildScene(scene);
    for (int i = 0; i < 600; ++i)
        scene.RunFrame(clock); // reach steady state
    long before = bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        scene.RunFrame(clock);
        ++frames;
    }
    long allocs = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["tweens"] = static_cast<double>(scene.tweens().Count());
    state.counters["routines"] = static_cast<double>(scene.routines().Count());
    state.counters["colliders"] = static_cast<double>(scene.physics().ColliderCount());
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMicrosecond);

// The baseline: the same frame loop with no objects at all.
void BM_EmptyFrame(benchmark::State& state) {
    Scene scene(7);
    FixedClock clock(1.0 / 60);
    for (auto _ : state)
        scene.RunFrame(clock);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
