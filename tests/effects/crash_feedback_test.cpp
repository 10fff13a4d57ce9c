// The crash's shake and flash in the shipped scene: they start at the crash, fade on the real
// clock as set in the scene (level 1 runs at well under full speed), leave the camera object where
// its own motion puts it, and a finish brings neither.
#include "effects/crash_feedback.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "platform/view/mesh_renderer.h"
#include "run/game_controller.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

namespace game {
namespace {

struct Crash : ::testing::Test {
    void SetUp() override {
        s.Load();
        s.Frames(2);
        flash = s.scene.Find("CrashFlash");
        ASSERT_NE(flash, nullptr);
        feedback = flash->Get<CrashFeedback>();
        ASSERT_NE(feedback, nullptr);
        gc().StartNewGame();
        s.Frames(2);
    }
    GameController& gc() { return *GameController::gameCInstance; }
    float FlashAlpha() { return flash->Get<engine::MeshRenderer>()->GetColor().a; }
    // How far the drawn view stands from the camera object.
    float Shake() {
        engine::CollectDrawList(s.scene, list);
        engine::Vec3 d = list.world.position - engine::Camera::Main(s.scene)->View().position;
        return engine::Length(d);
    }

    test::GameScene s;
    engine::Object* flash = nullptr;
    CrashFeedback* feedback = nullptr;
    engine::DrawList list;
};

TEST_F(Crash, ShakesAndFlashesThenSettles) {
    EXPECT_EQ(FlashAlpha(), 0);
    EXPECT_EQ(Shake(), 0);
    gc().HitObstacle();
    s.Frames(1); // the frame that sees the crash
    EXPECT_FLOAT_EQ(FlashAlpha(), feedback->flashAlpha);
    EXPECT_GT(Shake(), 0.0f);
    s.Frames(10); // 10/64 s in
    const float t = 10.0f / 64;
    EXPECT_NEAR(FlashAlpha(), feedback->flashAlpha * (1 - t / feedback->flashSeconds), 0.01f);
    const float left = 1 - t / feedback->shakeSeconds;
    EXPECT_GT(Shake(), 0.0f);
    EXPECT_LE(Shake(), feedback->shakeAmplitude * left * left * 1.42f);
    s.Seconds(0.5);
    EXPECT_EQ(FlashAlpha(), 0);
    EXPECT_EQ(Shake(), 0);
    EXPECT_LT(feedback->Elapsed(), 0);
}

TEST_F(Crash, AFinishNeitherShakesNorFlashes) {
    gc().HitFinish();
    for (int i = 0; i < 20; ++i) {
        s.Frames(1);
        EXPECT_EQ(FlashAlpha(), 0);
        EXPECT_EQ(Shake(), 0);
    }
}

} // namespace
} // namespace game
