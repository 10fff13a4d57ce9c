// What the driver builds, and when. A software driver builds a routine the first time a program
// is drawn with a set of switches (blending, depth, culling): the renderer counts those first
// draws per frame (FrameStats::newDrawStates). Before the first frame, while the scene is made,
// the window builds those every first frame draws; the full warm-up comes after the first frame
// and before the second is drawn, and no frame after the first builds anything.
#include "app/window_runner.h"
#include "run/run_setup.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

struct Launch {
    const char* name;
    bool round; // false: the menu, as a plain launch; true: a round, as --start --autoplay
};

void PrintTo(const Launch& l, std::ostream* out) {
    *out << l.name;
}

struct Drawn {
    bool warmedUp = false;          // after the run
    std::vector<int> newDrawStates; // of each frame
    std::vector<int> glyphsAhead;   // of each frame
    std::vector<bool> atlasGrown;   // of each frame
};

// Runs `frames` frames of the shipped game in a window (`width` x `height`), after the first
// frame's warm-up when `firstFrameWarmUp`; what each frame first drew with.
Drawn RunInAWindow(const Launch& launch, long frames, bool firstFrameWarmUp, int width = 540,
                   int height = 960) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    game::test::GameScene s;
    s.Load();
    if (launch.round) {
        game::RunOptions options;
        options.start = options.autoplay = true;
        options.seed = 1;
        EXPECT_EQ(game::ConfigureRun(s.scene, options), "");
    }
    WindowRunConfig config;
    config.frames = frames;
    config.width = width;
    config.height = height;
    std::string error;
    Drawn drawn;
    OpenWindow open = OpenWindowed(config, error);
    EXPECT_TRUE(open.renderer) << error;
    if (!open.renderer) return drawn;
    EXPECT_FALSE(open.renderer->WarmedUp()) << "warmed up before the first frame";
    if (firstFrameWarmUp) {
        open.renderer->WarmUp(engine::Renderer::WarmUpKinds::FirstFrame);
        EXPECT_FALSE(open.renderer->WarmedUp()) << "the first frame's warm-up is not the whole";
    }
    engine::Renderer& renderer = *open.renderer;
    // Before each frame, what the one before it drew.
    auto note = [&] {
        drawn.newDrawStates.push_back(renderer.LastFrame().newDrawStates);
        drawn.glyphsAhead.push_back(renderer.LastFrame().glyphsAhead);
        drawn.atlasGrown.push_back(renderer.LastFrame().atlasGrown);
    };
    auto before = [&](long frame) {
        if (frame > 1) note();
    };
    engine::FixedClock clock(1.0 / 60);
    EXPECT_EQ(RunWindowed(open, s.scene, clock, config, before, error), 0) << error;
    note();
    drawn.warmedUp = renderer.WarmedUp();
    return drawn;
}

class WindowWarmUp : public testing::TestWithParam<Launch> {};

TEST_P(WindowWarmUp, TheFirstFrameDrawsOnlyWhatItsWarmUpBuilt) {
    const Drawn cold = RunInAWindow(GetParam(), 1, false);
    ASSERT_EQ(cold.newDrawStates.size(), 1u);
    EXPECT_GE(cold.newDrawStates[0], 3) << "the sky, a shape and a label at least";
    const Drawn warm = RunInAWindow(GetParam(), 1, true);
    ASSERT_EQ(warm.newDrawStates.size(), 1u);
    EXPECT_EQ(warm.newDrawStates[0], 0);
    EXPECT_FALSE(warm.warmedUp);
}

TEST_P(WindowWarmUp, NoFrameAfterTheFirstBuildsAnything) {
    const Drawn d = RunInAWindow(GetParam(), 240, true);
    EXPECT_TRUE(d.warmedUp);
    ASSERT_EQ(d.newDrawStates.size(), 240u);
    for (std::size_t frame = 1; frame < d.newDrawStates.size(); ++frame)
        EXPECT_EQ(d.newDrawStates[frame], 0) << "frame " << frame + 1;
}

// The first frame renders its own glyphs and waits for no other: every label's glyphs are
// queued to be rendered ahead only once it is drawn, and the queue is worked from the second.
TEST_P(WindowWarmUp, TheGlyphsAheadStartAtTheSecondFrame) {
    const Drawn d = RunInAWindow(GetParam(), 2, true);
    ASSERT_EQ(d.glyphsAhead.size(), 2u);
    EXPECT_EQ(d.glyphsAhead[0], 0);
    EXPECT_GT(d.glyphsAhead[1], 0);
}

// The glyph atlas's first rows hold every label of a first frame at every phone shape, from a
// small phone to a tall large one: the first frame never makes the whole texture (the second,
// which queues every label's glyphs, does, in its warm-up).
TEST_P(WindowWarmUp, TheFirstFrameFitsTheGlyphAtlasFirstRows) {
    struct Shape {
        int width, height;
    };
    for (const Shape shape : {Shape{360, 800}, Shape{540, 960}, Shape{1080, 2340},
                              Shape{1440, 3200}, Shape{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        const Drawn d = RunInAWindow(GetParam(), 1, true, shape.width, shape.height);
        ASSERT_EQ(d.atlasGrown.size(), 1u);
        EXPECT_FALSE(d.atlasGrown[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Launches, WindowWarmUp,
                         testing::Values(Launch{"Menu", false}, Launch{"Round", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowWarmUpAlone, ComesAfterTheFirstFrameAndBeforeTheSecond) {
    EXPECT_FALSE(RunInAWindow(Launch{"Menu", false}, 1, false).warmedUp);
    EXPECT_TRUE(RunInAWindow(Launch{"Menu", false}, 2, false).warmedUp);
}

} // namespace
} // namespace app
