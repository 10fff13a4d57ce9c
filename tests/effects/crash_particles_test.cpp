#include "effects/crash_particles.h"

#include "frame_driver.h"
#include "platform/core/object.h"
#include "run/game_controller.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vec3;

TEST(CrashParticles, MovesAlongItsOwnZAtTheSpeedItFirstSawPerSecondAndLivesTwoSeconds) {
    GameController run; // not in the scene (no saved progress): only its speed is read
    run.obstacleSpeed = 2;
    GameController::gameCInstance = &run;
    testing::FrameDriver driver;
    engine::Object& burst = driver.scene.Create("crash");
    burst.SetPosition({1, 2, 3});
    burst.SetRotation(engine::Quat::AxisAngle({0, 1, 0}, 90)); // its z is the world's x
    auto& crash = burst.Add<CrashParticles>();
    engine::Handle handle = burst.handle();

    driver.Frames(1);
    EXPECT_EQ(crash.movementSpeed, 2);
    run.obstacleSpeed = 5; // the track speeds up; the effect keeps its speed
    driver.Frames(7);      // 1.75 s: 2 units a second, no factor 60
    ASSERT_TRUE(handle);
    EXPECT_NEAR(burst.Position().x, 1 + 2 * 1.75f, 1e-5f);
    EXPECT_NEAR(burst.Position().y, 2, 1e-5f);
    EXPECT_NEAR(burst.Position().z, 3, 1e-5f);
    driver.Frames(1); // 2 s
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace game
