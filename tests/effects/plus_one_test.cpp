#include "effects/plus_one.h"

#include "frame_driver.h"
#include "platform/core/object.h"
#include "platform/core/tweens.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "run/game_controller.h"

#include <gtest/gtest.h>

#include <ostream>

namespace game {
namespace {

using engine::Color;
using engine::Vec3;

const Color kShadow{0.2f, 0.4f, 0.6f, 0.8f};

// The run's side of a lane switch: a controller holding the level, the theme and the camera,
// and the label created at the ball with the camera's rotation as a child of the camera.
// The controller is not put in the scene: its creation step would load saved progress.
struct LabelScene : testing::FrameDriver {
    LabelScene() {
        camera.SetPosition({0, 13, -24.2f});
        camera.SetRotation(engine::Quat::AxisAngle({1, 0, 0}, 30));
        camera.Add<engine::Camera>(engine::CameraRole::World, engine::CameraView{});
        run.mainCam = camera.handle();
        run.floorShadowColor = kShadow;
        GameController::gameCInstance = &run;
        label.name = "plusOne";
        label.root.build.push_back([](engine::Object& self, engine::Object&) {
            self.Add<engine::Label>("+1", 1.0f, Color{1, 1, 1, 1}, engine::RenderPass::World);
            self.Add<PlusOne>();
        });
    }

    engine::Object& Spawn(Vec3 ball) {
        return scene.Instantiate(label, ball, camera.Rotation(), &camera);
    }

    GameController run;
    engine::Object& camera = scene.Create("mainCam");
    engine::Template label;
};

struct DriftCase {
    const char* name;
    int level;
    float cameraX;
    float ballX;
    const char* wantText;
    float wantOffset; // along the camera's x
};

void PrintTo(const DriftCase& c, std::ostream* os) {
    *os << c.name;
}

const DriftCase kDriftCases[] = {
    {"camera right of the label: drifts left", 4, 1.5f, 2.5f - 5, "+4", -2},
    {"camera left of the label: drifts right", 12, -1.5f, 2.5f, "+12", 2},
    {"exactly on the camera's x: drifts right", 1, 0, 0, "+1", 2},
};

class DriftCases : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftCases, TextColourAndRise) {
    const DriftCase& c = GetParam();
    LabelScene s;
    s.run.currentLevel = c.level;
    s.camera.SetPosition({c.cameraX, 13, -24.2f});
    engine::Object& plusOne = s.Spawn({c.ballX, 0, 0});
    const auto& label = *plusOne.Get<engine::Label>();
    const Vec3 start = plusOne.LocalPosition();
    if (c.cameraX == c.ballX) {
        ASSERT_EQ(plusOne.Position().x, s.camera.Position().x) << "the case needs an exact tie";
    }

    s.Frames(1);
    EXPECT_EQ(label.Text(), c.wantText);
    EXPECT_EQ(label.GetColor(), kShadow);

    s.Frames(4); // 1 s of the 1.2 s rise: quintic ease-out is within 2e-4 of its end
    const Vec3 local = plusOne.LocalPosition();
    EXPECT_NEAR(local.x, start.x + c.wantOffset, 1e-3f);
    EXPECT_NEAR(local.y, start.y + 3, 1e-3f);
    EXPECT_FLOAT_EQ(local.z, start.z);
}

INSTANTIATE_TEST_SUITE_P(PlusOne, DriftCases, ::testing::ValuesIn(kDriftCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PlusOne, FadesLinearlyInTheColourOfItsCreationAndIsGoneWhenTheRiseEnds) {
    LabelScene s;
    s.run.currentLevel = 12;
    engine::Object& plusOne = s.Spawn({2.5f, 0, 0});
    engine::Handle handle = plusOne.handle();
    const auto& label = *plusOne.Get<engine::Label>();
    s.Frames(1);
    s.run.floorShadowColor = {1, 0, 0, 1}; // a later theme change
    s.run.currentLevel = 13;

    s.Frames(2); // 0.5 s
    const Color half = label.GetColor();
    EXPECT_FLOAT_EQ(half.r, kShadow.r);
    EXPECT_FLOAT_EQ(half.g, kShadow.g);
    EXPECT_FLOAT_EQ(half.b, kShadow.b);
    EXPECT_NEAR(half.a, kShadow.a * (1 - 0.5f / 1.2f), 1e-5f);
    EXPECT_EQ(label.Text(), "+12");

    s.Frames(2); // 1 s
    ASSERT_TRUE(handle);
    s.Frames(1); // 1.25 s: past the end of the rise
    EXPECT_FALSE(handle);
    EXPECT_EQ(s.scene.tweens().Count(), 0u) << "the fade stopped with its label";
}

// The label can also be destroyed from outside while both tweens run (its parent destroyed). The
// tweens must then leave alone whatever object takes over the freed slot.
TEST(PlusOne, TweensOfADestroyedLabelNeverTouchTheObjectInItsSlot) {
    LabelScene s;
    engine::Object& plusOne = s.Spawn({2.5f, 0, 0});
    engine::Handle gone = plusOne.handle();
    s.Frames(2);
    s.scene.Destroy(plusOne);
    s.Frames(1);
    ASSERT_FALSE(gone);

    const Color white{1, 1, 1, 1};
    engine::Object& successor = s.scene.Create("successor", &s.camera);
    ASSERT_EQ(successor.Id().index, gone.Id().index) << "meant to reuse the freed slot";
    auto& successorLabel = successor.Add<engine::Label>("other", 1.0f, white);
    successor.SetLocalPosition({0, 0, 5});
    s.Frames(8); // 2 s: well past the 1.2 s the tweens would have run
    EXPECT_EQ(successor.LocalPosition(), (Vec3{0, 0, 5}));
    EXPECT_EQ(successorLabel.GetColor(), white);
    EXPECT_EQ(s.scene.tweens().Count(), 0u);
}

} // namespace
} // namespace game
