// Cost of the contacts phase and of a ray cast with a track's worth of colliders: 200 obstacles
// in two lanes and one contact-reporting ball. `allocs/step` counts heap allocations inside the
// timed loop (steady state: the first steps have already sized the working storage).
#include "platform/core/physics.h"
#include "platform/core/scene.h"

#include "allocation_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using engine::Collider;
using engine::Object;
using engine::Scene;
using engine::Vec3;

constexpr int kObstacles = 200;

struct Track {
    explicit Track(bool parented, int count = kObstacles) {
        Object& ball = scene.Create("ball");
        Collider::AddSphere(ball, {}, 0.5f, true);
        Object* parent = parented ? &scene.Create("track") : nullptr;
        for (int i = 0; i < count; ++i) {
            Object& o = scene.Create("obstacle", parent);
            o.SetPosition({i % 2 ? 3.0f : -3.0f, 0.5f, 2.0f * float(i)});
            Collider::AddBox(o, {}, {1, 1, 1});
            obstacles.push_back(&o);
        }
        track = parent;
        for (int i = 0; i < 3; ++i)
            Step(); // working storage reaches its steady size
    }
    void Step() { scene.physics().Step(++frame); }
    void MoveAll() {
        for (Object* o : obstacles)
            o->Move({0, 0, -0.01f});
    }

    Scene scene;
    std::vector<Object*> obstacles;
    Object* track = nullptr;
    uint64_t frame = 100;
};

void CountAllocations(benchmark::State& state, long before) {
    state.counters["allocs/step"] = benchmark::Counter(double(bench::AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}

// The ball stays inside one more obstacle: the pair is kept as touching every step.
void BM_StepWhileTouching(benchmark::State& state) {
    Track t(false);
    Collider::AddBox(t.scene.Create("overlapping"), {}, {1, 1, 1});
    for (int i = 0; i < 3; ++i)
        t.Step();
    long before = bench::AllocationCount();
    for (auto _ : state)
        t.Step();
    CountAllocations(state, before);
}
BENCHMARK(BM_StepWhileTouching);

// Baseline: what moving the obstacles costs by itself.
void BM_MoveOnly(benchmark::State& state) {
    Track t(false);
    for (auto _ : state)
        t.MoveAll();
}
BENCHMARK(BM_MoveOnly);

// Baseline: reading what the step needs of each object (liveness, centre, scale, teleport frame)
// through the object's own accessors, with no geometry at all.
void BM_ReadObjectsOnly(benchmark::State& state) {
    Track t(state.range(0) != 0);
    for (auto _ : state) {
        float sum = 0;
        for (Object* o : t.obstacles) {
            if (!o->IsLive()) continue;
            sum += o->Position().z + o->LossyScale().x + float(o->TeleportStamp());
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadObjectsOnly)->ArgName("parented")->Arg(0)->Arg(1);

void BM_StepStatic(benchmark::State& state) {
    Track t(false, int(state.range(0)));
    long before = bench::AllocationCount();
    for (auto _ : state)
        t.Step();
    CountAllocations(state, before);
}
BENCHMARK(BM_StepStatic)->ArgName("colliders")->Arg(20)->Arg(kObstacles);

void BM_MoveAndStep(benchmark::State& state) {
    Track t(false);
    long before = bench::AllocationCount();
    for (auto _ : state) {
        t.MoveAll();
        t.Step();
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MoveAndStep);

// Obstacles are children of one moving track object: every world centre goes through the parent.
void BM_StepParentedTrack(benchmark::State& state) {
    Track t(true);
    long before = bench::AllocationCount();
    for (auto _ : state) {
        t.track->Move({0, 0, -0.01f});
        t.Step();
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_StepParentedTrack);

void BM_Raycast(benchmark::State& state) {
    Track t(false);
    for (auto _ : state) {
        auto hit = t.scene.physics().Raycast({3, 0.5f, -10}, {0, 0, 1}, 1000);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Raycast);

} // namespace

BENCHMARK_MAIN();
