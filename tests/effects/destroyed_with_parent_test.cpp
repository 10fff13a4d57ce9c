#include "effects/move.h"
#include "effects/wait_and_destroy.h"

#include "frame_driver.h"
#include "platform/core/object.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// A landing effect lives on the ball; the shop may destroy the ball (and so the effect) before
// the effect's own timed destruction is due. The late destruction must then touch nothing, not
// even an object that has since taken over the freed slot.
TEST(DestroyedWithParent, TimedDestructionOfAGoneChildDoesNothing) {
    testing::FrameDriver driver;
    engine::Scene& scene = driver.scene;
    engine::Object& ball = scene.Create("ball");
    engine::Object& landing = scene.Create("landing", &ball);
    landing.Add<WaitAndDestroy>().waitTime = 1;
    engine::Object& streak = scene.Create("streak", &ball);
    streak.Add<Move>().movementSpeed = 0.1f;
    engine::Handle landingHandle = landing.handle(), streakHandle = streak.handle();

    driver.Frames(2);
    scene.Destroy(ball);
    driver.Frames(1);
    ASSERT_FALSE(landingHandle);
    ASSERT_FALSE(streakHandle);

    // New objects take the freed slots before either delay is over.
    std::vector<engine::Handle> successors;
    for (int i = 0; i < 3; ++i)
        successors.push_back(scene.Create("successor").handle());
    scene.Destroy(landingHandle); // a destroy through a stale handle is a no-op too
    scene.Destroy(streakHandle);
    driver.Frames(12); // 3 s of game time: past both delays
    bool reused = false;
    for (const engine::Handle& h : successors) {
        EXPECT_TRUE(h) << "a successor in a reused slot was destroyed";
        reused |=
            h.Id().index == landingHandle.Id().index || h.Id().index == streakHandle.Id().index;
    }
    ASSERT_TRUE(reused) << "the successors were meant to take the freed slots";
    EXPECT_EQ(scene.LiveObjectCount(), successors.size());
    EXPECT_EQ(scene.routines().Count(), 0u);
}

} // namespace
} // namespace game
