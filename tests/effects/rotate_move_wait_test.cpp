#include "effects/move.h"
#include "effects/rotate.h"
#include "effects/wait_and_destroy.h"

#include "frame_driver.h"
#include "platform/core/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace game {
namespace {

using engine::Quat;
using engine::Vec3;

void ExpectSameRotation(Quat got, Quat want) {
    // q and -q are the same rotation.
    const float dot = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f)
        << got.x << " " << got.y << " " << got.z << " " << got.w;
}

struct RotateCase {
    const char* name;
    Quat start;
    Vec3 rotationV3;
    bool enabled;
    Quat want; // after frames 1..5: four steps of 0.25 s (the first frame has no delta)
};

const Quat kTiltedX = Quat::AxisAngle({1, 0, 0}, 90);

const RotateCase kRotateCases[] = {
    {"zero spin leaves the object as it is", kTiltedX, {}, true, kTiltedX},
    {"90 deg/s about y for 1 s", {}, {0, 90, 0}, true, Quat::AxisAngle({0, 1, 0}, 90)},
    // World axes: the turn is applied on the left, after the object's own tilt.
    {"spins about the world axis, not its own",
     kTiltedX,
     {0, 90, 0},
     true,
     Quat::AxisAngle({0, 1, 0}, 90) * kTiltedX},
    {"a disabled spin does nothing", kTiltedX, {0, 90, 0}, false, kTiltedX},
};

void PrintTo(const RotateCase& c, std::ostream* os) {
    *os << c.name;
}

class RotateCases : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateCases, RotationAfterOneSecond) {
    const RotateCase& c = GetParam();
    testing::FrameDriver driver;
    engine::Object& ball = driver.scene.Create("ball");
    ball.SetRotation(c.start);
    auto& rotate = ball.Add<Rotate>();
    rotate.rotationV3 = c.rotationV3;
    rotate.SetEnabled(c.enabled);
    driver.Frames(5);
    ExpectSameRotation(ball.Rotation(), c.want);
    if (c.rotationV3 == Vec3{} || !c.enabled) {
        EXPECT_EQ(ball.Rotation(), c.start) << "bit for bit";
    }
}

INSTANTIATE_TEST_SUITE_P(Rotate, RotateCases, ::testing::ValuesIn(kRotateCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Rotate, StaysAUnitRotationOverAMinuteOfFrames) {
    testing::FrameDriver driver(1.0 / 60);
    engine::Object& ball = driver.scene.Create("ball");
    ball.Add<Rotate>().rotationV3 = {360, 45, 720};
    driver.Frames(3600);
    Quat q = ball.Rotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
}

// Each step turns by the spin times that step's scaled time, whether the time scale or the spin
// changed since the last step.
TEST(Rotate, EachStepFollowsTheTimeScaleAndTheSpinOfThatStep) {
    testing::FrameDriver driver;
    engine::Object& ball = driver.scene.Create("ball");
    auto& rotate = ball.Add<Rotate>();
    rotate.rotationV3 = {0, 90, 0};
    driver.Frames(3); // two steps of 0.25 s: 45 degrees
    ExpectSameRotation(ball.Rotation(), Quat::AxisAngle({0, 1, 0}, 45));
    driver.scene.time().SetTimeScale(2, false);
    driver.Frames(1); // 0.5 s: 45 more
    ExpectSameRotation(ball.Rotation(), Quat::AxisAngle({0, 1, 0}, 90));
    rotate.rotationV3 = {90, 0, 0};
    driver.Frames(1); // 0.5 s about x, after the turn about y
    ExpectSameRotation(ball.Rotation(),
                       Quat::AxisAngle({1, 0, 0}, 45) * Quat::AxisAngle({0, 1, 0}, 90));
}

TEST(Move, DriftsAlongWorldZAt60TimesItsSpeedAndIsGoneAfterTwoSeconds) {
    testing::FrameDriver driver;
    engine::Object& streak = driver.scene.Create("streak");
    streak.SetPosition({1, 2, 3});
    streak.SetRotation(Quat::AxisAngle({0, 1, 0}, 90)); // its own z points along world x
    streak.Add<Move>().movementSpeed = 0.5f;            // 30 units a second
    engine::Handle handle = streak.handle();

    driver.Frames(8); // game time 1.75 s: seven steps of 0.25 s
    ASSERT_TRUE(handle);
    EXPECT_EQ(streak.Position(), (Vec3{1, 2, 3 + 7 * 7.5f}));
    driver.Frames(1); // game time 2 s
    EXPECT_FALSE(handle);
}

struct WaitCase {
    const char* name;
    float waitTime;
    float timeScale;
    int lastFrameAlive; // the object is gone after the next frame
};

const WaitCase kWaitCases[] = {
    {"1 s of game time is four steps of 0.25 s", 1.0f, 1, 4},
    {"half time scale doubles the wait", 1.0f, 0.5f, 8},
    {"no wait still waits for the frame after its first", 0.0f, 1, 1},
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class WaitCases : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitCases, LivesItsWaitTimeOfGameTime) {
    const WaitCase& c = GetParam();
    testing::FrameDriver driver;
    driver.scene.time().SetTimeScale(c.timeScale);
    engine::Object& puff = driver.scene.Create("puff");
    puff.SetPosition({0, 1, 0});
    puff.Add<WaitAndDestroy>().waitTime = c.waitTime;
    engine::Handle handle = puff.handle();
    driver.Frames(c.lastFrameAlive);
    ASSERT_TRUE(handle);
    EXPECT_EQ(puff.Position(), (Vec3{0, 1, 0})) << "it does not move";
    driver.Frames(1);
    EXPECT_FALSE(handle);
}

INSTANTIATE_TEST_SUITE_P(WaitAndDestroy, WaitCases, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace game
