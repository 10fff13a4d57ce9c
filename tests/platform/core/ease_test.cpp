/*
 * Checks the easing curves behind Evaluate by properties they share, not by tables of samples. One
 * test walks the whole Ease enum for end points and clamping; the others go through kFamilies,
 * comparing the three directions of a family with each other. Only the in-curve is pinned to a
 * known number, and the out and in-out curves are then derived from it.
 */
#include "platform/core/tweens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// One row per curve family: its three directions and the in-curve's value at t = 0.5.
struct Family {
    const char* name;
    Ease in, out, inOut;
    float inAtHalf;
};

// Quad gives 0.5^2 = 0.25, quint 0.5^5 = 0.03125 and sine 1 - cos(45°), about 0.293. Elastic is
// below zero here because it swings past its start.
const Family kFamilies[] = {
    {"quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, 0.25f},
    {"sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, 1 - std::sqrt(0.5f)},
    {"quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, 0.03125f},
    {"expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, 0.03125f},
    {"elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, -0.015625f},
    {"bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, 0.234375f},
};

constexpr float kTolerance = 1e-5f;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneAndGetsThereSmoothly) {
    // Relies on the enum values being contiguous from Linear to InOutBounce; a curve placed
    // outside that range would go untested.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        Ease ease = static_cast<Ease>(e);
        SCOPED_TRACE(e);
        EXPECT_EQ(Evaluate(ease, 0), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
        // The formulas themselves meet the end points (no jump just inside them).
        EXPECT_NEAR(Evaluate(ease, 1e-3f), 0.0f, 0.02f);
        EXPECT_NEAR(Evaluate(ease, 1 - 1e-3f), 1.0f, 0.02f);
    }
}

TEST(EaseTest, InCurvesLagOutCurvesLeadInOutCurvesPassTheMiddle) {
    EXPECT_EQ(Evaluate(Ease::Linear, 0.5f), 0.5f);
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        EXPECT_NEAR(Evaluate(f.in, 0.5f), f.inAtHalf, kTolerance);
        EXPECT_LT(Evaluate(f.in, 0.5f), 0.5f);
        EXPECT_GT(Evaluate(f.out, 0.5f), 0.5f);
        EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, kTolerance);
    }
}

TEST(EaseTest, OutMirrorsInAndInOutIsInThenOutAtDoubleSpeed) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        for (int i = 0; i <= 20; ++i) {
            float t = i / 20.0f;
            SCOPED_TRACE(t);
            EXPECT_NEAR(Evaluate(f.out, t), 1 - Evaluate(f.in, 1 - t), kTolerance);
            // For quad, t = 0.25 gives In(0.5) / 2 = 0.125 and t = 0.75 gives (1 + Out(0.5)) / 2 =
            // 0.875. At t = 0.5 the second half applies, and Out(0) = 0 makes it 0.5.
            float expected =
                t < 0.5f ? Evaluate(f.in, 2 * t) / 2 : (1 + Evaluate(f.out, 2 * t - 1)) / 2;
            EXPECT_NEAR(Evaluate(f.inOut, t), expected, kTolerance);
            EXPECT_NEAR(Evaluate(f.inOut, 1 - t), 1 - Evaluate(f.inOut, t), kTolerance);
        }
    }
}

} // namespace
} // namespace engine
