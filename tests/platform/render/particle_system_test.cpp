#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace engine {
namespace {

constexpr float kStep = 1.0f / 60;

ParticleSystem::Settings Steady() {
    ParticleSystem::Settings s;
    s.emissionRate = 30;
    s.lifetime = 0.5f;
    s.duration = 1;
    s.looping = true;
    return s;
}

void Simulate(ParticleSystem& p, float seconds, Vec3 at = {}) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i)
        p.Step(kStep, at, {});
}

TEST(ParticleSystem, EmitsAtItsRateAndKeepsLifetimeTimesRateAlive) {
    ParticleSystem p(Steady());
    p.Play();
    Simulate(p, 0.25f);
    EXPECT_NEAR(p.Count(), 30 * 0.25f, 1);
    Simulate(p, 2);
    EXPECT_NEAR(p.Count(), 30 * 0.5f, 1); // births and deaths balance
}

// However many particles a step owes, it makes only as many as there is room for, counted in
// whole particles: no step takes unbounded time, and the effect keeps emitting as room frees.
TEST(ParticleSystem, ARateOrBurstFarAboveTheCapacityFillsItAndNoMore) {
    ParticleSystem::Settings s = Steady();
    s.maxParticles = 64;
    s.lifetime = 0.1f;
    s.emissionRate = 2e9f;
    s.burst = 2147483647;
    ParticleSystem p(s);
    p.Play();
    p.Step(kStep, {}, {});
    EXPECT_EQ(p.Count(), 64);
    Simulate(p, 0.2f); // the first ones died, new ones took their place
    EXPECT_EQ(p.Count(), 64);
    p.Step(1e30f, {}, {});
    EXPECT_EQ(p.Count(), 64);
}

TEST(ParticleSystem, BurstsAtTheStartOfEachCycle) {
    ParticleSystem::Settings s = Steady();
    s.emissionRate = 0;
    s.burst = 5;
    s.lifetime = 10;
    ParticleSystem p(s);
    p.Play();
    p.Step(kStep, {}, {});
    EXPECT_EQ(p.Count(), 5);
    Simulate(p, 1.0f);
    EXPECT_EQ(p.Count(), 10);
}

TEST(ParticleSystem, OneShotStopsEmittingAndDiesOut) {
    ParticleSystem::Settings s = Steady();
    s.looping = false;
    s.duration = 0.2f;
    ParticleSystem p(s);
    p.Play();
    Simulate(p, 0.3f);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(p.IsAlive());
    Simulate(p, 0.6f);
    EXPECT_EQ(p.Count(), 0);
    EXPECT_FALSE(p.IsAlive());
}

TEST(ParticleSystem, PauseFreezesAndStopLetsParticlesPlayOut) {
    ParticleSystem p(Steady());
    p.Play();
    Simulate(p, 0.3f);
    ReusedList<ParticleItem> before, after;
    p.AppendTo(before);
    p.Pause();
    Simulate(p, 1);
    p.AppendTo(after);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(before[0].position, after[0].position);

    p.Play();
    p.Stop();
    int alive = p.Count(); // aged 0 to 0.3 s of their 0.5 s
    Simulate(p, 0.25f);
    EXPECT_GT(p.Count(), 0);
    EXPECT_LT(p.Count(), alive);
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
}

TEST(ParticleSystem, ParticlesFlyInTheConeAtTheirSpeedAndFade) {
    ParticleSystem::Settings s = Steady();
    s.speed = 4;
    s.spreadDegrees = 10;
    s.direction = {0, 0, 1};
    s.startColor = {1, 0.5f, 0, 0.8f};
    s.endAlpha = 0;
    ParticleSystem p(s);
    p.Play();
    Vec3 emitter{1, 2, 3};
    Simulate(p, 0.2f, emitter);
    ReusedList<ParticleItem> items;
    p.AppendTo(items);
    ASSERT_GT(items.size(), 3u);
    // At 30 per second the first particle is owed after two steps: the oldest is 10 steps old.
    EXPECT_NEAR(items[0].color.a, 0.8f * (1 - (10 * kStep) / 0.5f), 1e-3f);
    for (const ParticleItem& item : items) {
        Vec3 d = item.position - emitter;
        EXPECT_GE(d.z, Length(d) * std::cos(10.5f * std::numbers::pi_v<float> / 180));
        EXPECT_LE(Length(d), 4 * 0.2f + 1e-3f);
        EXPECT_LE(item.color.a, 0.8f);
        EXPECT_EQ(item.color.r, 1);
    }
}

TEST(ParticleSystem, StartColourAppliesToParticlesBornAfterwards) {
    ParticleSystem p(Steady());
    p.Play();
    Simulate(p, 0.1f);
    int old = p.Count();
    p.SetStartColor({0, 1, 0, 1});
    Simulate(p, 0.1f);
    ReusedList<ParticleItem> items;
    p.AppendTo(items);
    int green = 0;
    for (const ParticleItem& item : items)
        green += item.color.g == 1 && item.color.r == 0;
    EXPECT_EQ(green, p.Count() - old);
}

TEST(ParticleSystem, SameSeedSameParticlesAndCapacityHolds) {
    ParticleSystem::Settings s = Steady();
    s.emissionRate = 1000;
    s.maxParticles = 40;
    s.spreadDegrees = 180;
    ParticleSystem a(s), b(s);
    a.Play();
    b.Play();
    Simulate(a, 0.5f);
    Simulate(b, 0.5f);
    EXPECT_EQ(a.Count(), 40);
    ReusedList<ParticleItem> ia, ib;
    a.AppendTo(ia);
    b.AppendTo(ib);
    for (std::size_t i = 0; i < ia.size(); ++i)
        EXPECT_EQ(ia[i].position, ib[i].position);
}

// Raising the capacity of a full system keeps its living particles as they were and makes room
// for more.
TEST(ParticleSystem, RaisingTheCapacityKeepsTheLivingParticles) {
    ParticleSystem::Settings s = Steady();
    s.emissionRate = 600;
    s.lifetime = 10;
    s.maxParticles = 4;
    s.gravity = {0, -1, 0};
    ParticleSystem grown(s), kept(s);
    grown.Play();
    kept.Play();
    Simulate(grown, 0.1f);
    Simulate(kept, 0.1f);
    ASSERT_EQ(grown.Count(), 4);
    grown.Configure().maxParticles = 40;
    Simulate(grown, 0.1f);
    Simulate(kept, 0.1f);
    EXPECT_EQ(grown.Count(), 40);
    ReusedList<ParticleItem> a, b;
    grown.AppendTo(a);
    kept.AppendTo(b);
    ASSERT_EQ(b.size(), 4u);
    for (std::size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].color, b[i].color);
    }
}

// A digest of everything drawn: the count and each particle's place, size and colour, in order.
uint64_t Digest(const ParticleSystem& p) {
    ReusedList<ParticleItem> items;
    p.AppendTo(items);
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(bytes)[i];
            h *= 1099511628211ull;
        }
    };
    std::size_t count = items.size();
    mix(&count, sizeof count);
    for (const ParticleItem& item : items) {
        mix(&item.position, sizeof item.position);
        mix(&item.size, sizeof item.size);
        mix(&item.color, sizeof item.color);
    }
    return h;
}

// The particles of a seeded run are part of what a replay shows, so they are pinned bit for bit
// part-way through: births in a turning cone from a moving emitter, gravity, deaths that reorder
// the list, a full capacity, bursts at each cycle, and settings changed between steps. A change
// to the arithmetic or its order (or a cone or step value kept past a change) moves a digest.
TEST(ParticleSystem, ASeededRunStaysBitForBitTheSame) {
    ParticleSystem::Settings s;
    s.emissionRate = 90;
    s.burst = 7;
    s.duration = 0.5f;
    s.looping = true;
    s.lifetime = 0.4f;
    s.speed = 3;
    s.direction = {0.3f, 1, 0.2f};
    s.spreadDegrees = 40;
    s.gravity = {0, -9.8f, 0.5f};
    s.startSize = 0.3f;
    s.endSize = 0.1f;
    s.startColor = {1, 0.5f, 0.25f, 0.9f};
    s.endAlpha = 0.2f;
    s.maxParticles = 24;
    s.seed = 12345;
    ParticleSystem p(s);
    p.Play();
    const std::pair<int, uint64_t> pinned[] = {{10, 0x23b40d2dbafdc7dbull},
                                               {30, 0xaf81acae897cf830ull},
                                               {45, 0x022e6e921c4c577eull},
                                               {70, 0x0827970272020ff3ull},
                                               {100, 0x9033f14930779647ull}};
    int step = 0;
    for (auto [until, digest] : pinned) {
        for (; step < until; ++step) {
            if (step == 40) {
                p.Configure().direction = {0, 0, 1};
                p.Configure().spreadDegrees = 10;
                p.SetStartColor({0.2f, 1, 0.4f, 1});
            }
            if (step == 60) p.Configure().gravity = {0, 0, 0};
            float dt = step % 3 == 0 ? kStep : kStep * 1.5f;
            Vec3 at{0.1f * static_cast<float>(step), 1, -0.05f * static_cast<float>(step)};
            p.Step(dt, at, Quat::AxisAngle({0, 1, 0}, 3.0f * static_cast<float>(step)));
        }
        EXPECT_EQ(Digest(p), digest) << "after " << until << " steps";
    }
}

} // namespace
} // namespace engine
