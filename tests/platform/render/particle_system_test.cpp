#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace engine
