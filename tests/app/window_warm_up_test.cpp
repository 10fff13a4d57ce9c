// The window's first frame is drawn before the renderer's warm-up, which comes before the second:
// the first frame builds in the driver only what it draws, and no frame after the second builds
// anything.
#include "app/window_runner.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Whether the renderer had warmed up once `frames` frames of the shipped game ran in a window.
bool WarmedUpAfter(long frames) {
    game::test::GameScene s;
    s.Load();
    WindowRunConfig config;
    config.frames = frames;
    std::string error;
    OpenWindow open = OpenWindowed(config, error);
    EXPECT_TRUE(open.renderer) << error;
    if (!open.renderer) return false;
    EXPECT_FALSE(open.renderer->WarmedUp()) << "warmed up before the first frame";
    engine::FixedClock clock(1.0 / 60);
    EXPECT_EQ(RunWindowed(open, s.scene, clock, config, nullptr, error), 0) << error;
    return open.renderer->WarmedUp();
}

TEST(WindowWarmUp, ComesAfterTheFirstFrameAndBeforeTheSecond) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EXPECT_FALSE(WarmedUpAfter(1));
    EXPECT_TRUE(WarmedUpAfter(2));
}

} // namespace
} // namespace app
