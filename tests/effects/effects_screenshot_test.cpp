// The ball's trail and a floating "+N" label drawn by the real renderer on SDL's offscreen
// driver: the frame is read back where each must show.
#include "effects/plus_one.h"
#include "effects/trail_script.h"
#include "platform/core/scene.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "platform/view/label.h"
#include "platform/view/line_strip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace game {
namespace {

using namespace engine;

constexpr Color kBackground{0.05f, 0.05f, 0.1f, 1};

// Whether any pixel in the square of side 2r around (x, y) differs from the background.
bool ShowsSomething(const Image& image, Vec3 at, int r) {
    for (int y = static_cast<int>(at.y) - r; y <= static_cast<int>(at.y) + r; ++y) {
        for (int x = static_cast<int>(at.x) - r; x <= static_cast<int>(at.x) + r; ++x) {
            if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) continue;
            Color c = image.At(x, y);
            if (std::abs(c.r - kBackground.r) + std::abs(c.g - kBackground.g) +
                    std::abs(c.b - kBackground.b) >
                0.15f)
                return true;
        }
    }
    return false;
}

TEST(EffectsScreenshot, AFrameShowsTheTrailBehindTheBallAndTheRisingLabel) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    auto window = Window::Create({}, error);
    std::unique_ptr<Renderer> renderer;
    if (window) renderer = Renderer::Create(*window, {}, error);
    if (!renderer) GTEST_SKIP() << "no OpenGL context can be made here: " << error;

    Scene scene;
    Vec2 size = window->DrawableSize();
    scene.screen() = {static_cast<int>(size.x), static_cast<int>(size.y), 160};
    FixedClock clock(1.0 / 60);
    Object& cam = scene.Create("Main Camera");
    cam.SetPosition({0, 13, -24});
    cam.SetRotation(Quat::Euler({25, 0, 0}));
    CameraView view;
    view.background = kBackground;
    cam.Add<Camera>(CameraRole::World, view);

    // The ball sweeps from the left lane to the right: its trail stays behind along x.
    Object& ball = scene.Create("Ball");
    ball.SetPosition({-2.5f, 1, 0});
    ball.Add<LineStrip>();
    TrailScript& trail = ball.Add<TrailScript>();
    trail.startColor = {1, 0.5f, 0.1f, 1};
    trail.startWidth = 0.8f;
    trail.lifetime = 2;
    for (int i = 0; i < 30; ++i) {
        ball.Move({5.0f / 30, 0, 0});
        scene.RunFrame(clock);
    }

    // A "+N" label at the ball, as a child of the camera, as a tap makes it.
    Object& label = scene.Create("PlusOne", &cam);
    label.SetPosition(ball.Position());
    label.SetRotation(cam.Rotation());
    label.Add<Label>("+1", 1.5f, Color{1, 1, 1, 1}, RenderPass::World);
    label.Add<PlusOne>();
    for (int i = 0; i < 10; ++i)
        scene.RunFrame(clock);

    DrawList list;
    CollectDrawList(scene, list);
    ASSERT_EQ(list.lines.size(), 1u);
    ASSERT_EQ(list.texts.size(), 1u);
    renderer->Draw(list);
    Image image;
    renderer->ReadPixels(image);
    const char* dir = std::getenv("GAME_TEST_SCRATCH");
    EXPECT_TRUE(
        image.WritePng(std::string(dir && *dir ? dir : "/tmp") + "/effects_trail.png", error))
        << error;

    Camera& camera = *cam.Get<Camera>();
    Vec3 trailMiddle = camera.WorldToScreenPoint({0, 1, 0});
    Vec3 labelAt = camera.WorldToScreenPoint(label.Position());
    Vec3 empty = camera.WorldToScreenPoint({0, 1, 30});
    EXPECT_TRUE(ShowsSomething(image, trailMiddle, 3)) << "the trail between the lanes";
    EXPECT_TRUE(ShowsSomething(image, labelAt, 12)) << "the label's glyphs";
    EXPECT_FALSE(ShowsSomething(image, empty, 3)) << "nothing far down the track";
}

} // namespace
} // namespace game
