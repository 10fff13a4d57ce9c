// The glyphs a round shows are in the atlas before it starts: once what the first frame queues
// (every label of the scene, and the "+N" the run places from its template) is rendered ahead, a
// bot's round renders no glyph, however its score grows and pops and its "+N" labels rise.
#include "../platform/render/gl_target.h"
#include "platform/core/scene.h"
#include "platform/view/drawable.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "services/shown_text.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace game {
namespace {

// Draws as the game's window does: every label's glyphs queued at the first frame.
class PreparingDrawer final : public engine::FrameDrawer {
public:
    explicit PreparingDrawer(engine::Renderer& renderer) : renderer_(renderer) {}
    void Draw(engine::Scene& scene) override {
        if (!prepared_) {
            engine::CollectEveryLabel(scene, list_);
            renderer_.PrepareGlyphs(list_, kShownCharacters);
            prepared_ = true;
        }
        engine::CollectDrawList(scene, list_);
        renderer_.Draw(list_);
        rasterized += renderer_.LastFrame().glyphsRasterized;
    }
    int rasterized = 0; // glyphs rendered for the frames' own labels

private:
    engine::Renderer& renderer_;
    engine::DrawList list_;
    bool prepared_ = false;
};

// Counts the "+N" labels placed.
class PlusOneCounter final : public engine::SceneObserver {
public:
    void Instantiated(engine::Object&, std::string_view templateName) override {
        if (templateName == "plusOneGO") ++placed;
    }
    int placed = 0;
};

class RoundGlyphs : public engine::testing::ScreenshotTest {};

TEST_F(RoundGlyphs, ARoundRendersNoGlyphOnceTheFirstFramesQueueIsIn) {
    test::GameScene s;
    engine::Vec2 size = target->window->DrawableSize();
    s.scene.screen() = {static_cast<int>(size.x), static_cast<int>(size.y), 160};
    s.clock.step = 1.0 / 60;
    s.Load();
    RunOptions options;
    options.start = options.autoplay = options.endless = true;
    options.seed = 5;
    ASSERT_EQ(ConfigureRun(s.scene, options), "");
    PreparingDrawer drawer(*target->renderer);
    PlusOneCounter plusOnes;
    s.scene.SetDrawer(&drawer);
    s.scene.SetObserver(&plusOnes);
    s.Frames(1); // the first frame queues, and renders what it shows itself
    // Drain the queue a few glyphs a frame, as the menu's frames before a round do.
    engine::DrawList empty;
    int ahead = 0, drained = 0;
    do {
        target->renderer->Draw(empty);
        ahead += target->renderer->LastFrame().glyphsAhead;
        ++drained;
    } while (target->renderer->LastFrame().glyphsAhead > 0 && drained < 1000);
    EXPECT_GT(ahead, 100);
    EXPECT_EQ(target->renderer->LastFrame().atlasResets, 0);

    drawer.rasterized = 0;
    s.Frames(360);
    s.scene.SetObserver(nullptr);
    s.scene.SetDrawer(nullptr);
    ASSERT_NE(GameController::gameCInstance, nullptr);
    EXPECT_FALSE(GameController::gameCInstance->gameOver) << "the bot crashed: a shorter round";
    EXPECT_GE(plusOnes.placed, 5) << "the round switched lanes";
    EXPECT_GT(GameController::gameCInstance->score, 20);
    EXPECT_EQ(drawer.rasterized, 0) << "glyphs rendered in the middle of the round";
}

} // namespace
} // namespace game
