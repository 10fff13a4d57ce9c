#include "platform/core/physics.h"
#include "platform/core/scene.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class ContactCount : public Behaviour {
public:
    void OnContact(Object&) override { ++contacts; }
    int contacts = 0;
};

// Teleports in its first-run step (before that frame's contacts phase) and again in its frame
// step (after it): two jumps in one frame, the second straight across the ball's lane.
class JumpsTwice : public Behaviour {
public:
    void FirstRun() override { object().SetPosition({0, 0, 20}); }
    void FrameStep() override {
        if (!jumped) object().SetPosition({0, 0, -20});
        jumped = true;
    }
    bool jumped = false;
};

TEST(TeleportTest, TwoTeleportsInOneFrameAreNeverSweptAcrossWhatLiesBetween) {
    Scene scene;
    FixedClock clock(1.0 / 60);
    Object& ball = scene.Create("ball");
    Collider::AddSphere(ball, {}, 0.5f, true);
    auto& count = ball.Add<ContactCount>();
    Object& wall = scene.Create("wall");
    wall.SetPosition({0, 0, 30});
    Collider::AddBox(wall, {}, {4, 4, 0.1f});
    wall.Add<JumpsTwice>();
    for (int i = 0; i < 5; ++i)
        scene.RunFrame(clock);
    EXPECT_EQ(count.contacts, 0);
    // A real motion across the ball afterwards is still swept.
    wall.Move({0, 0, 40});
    scene.RunFrame(clock);
    EXPECT_EQ(count.contacts, 1);
}

} // namespace
} // namespace engine
