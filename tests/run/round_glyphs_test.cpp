// The glyphs a round shows are in the atlas before it starts: once what the first frame queues
// (every label of the scene with the texts it may be given, and the "+N" the run places from its
// template) is rendered ahead, a bot's round renders no glyph, however its score grows and pops,
// its "+N" labels rise, its half-way message pops in and its finish line comes nearer.
#include "../platform/render/gl_target.h"
#include "platform/core/scene.h"
#include "platform/view/drawable.h"
#include "platform/view/label.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "services/scene_access.h"
#include "services/shown_text.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <memory>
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

class RoundGlyphs : public engine::testing::ScreenshotTest {
protected:
    // Loads the shipped scene, starts a bot's round of `options` and runs its first frame, then
    // the frames that render the queue ahead, as the menu's frames before a round do.
    void StartRound(RunOptions options) {
        engine::Vec2 size = target->window->DrawableSize();
        s.scene.screen() = {static_cast<int>(size.x), static_cast<int>(size.y), 160};
        s.clock.step = 1.0 / 60;
        s.Load();
        options.start = options.autoplay = true;
        options.seed = 5;
        ASSERT_EQ(ConfigureRun(s.scene, options), "");
        drawer = std::make_unique<PreparingDrawer>(*target->renderer);
        s.scene.SetDrawer(drawer.get());
        s.scene.SetObserver(&plusOnes);
        s.Frames(1); // the first frame queues, and renders what it shows itself
        engine::DrawList empty;
        int ahead = 0, drained = 0;
        do {
            target->renderer->Draw(empty);
            ahead += target->renderer->LastFrame().glyphsAhead;
            ++drained;
        } while (target->renderer->LastFrame().glyphsAhead > 0 && drained < 1000);
        EXPECT_GT(ahead, 100);
        EXPECT_EQ(target->renderer->LastFrame().atlasResets, 0);
        drawer->rasterized = 0;
    }
    void TearDown() override {
        s.scene.SetObserver(nullptr);
        s.scene.SetDrawer(nullptr);
    }

    test::GameScene s;
    std::unique_ptr<PreparingDrawer> drawer;
    PlusOneCounter plusOnes;
};

TEST_F(RoundGlyphs, AnEndlessRoundRendersNoGlyphOnceTheFirstFramesQueueIsIn) {
    RunOptions options;
    options.endless = true;
    StartRound(options);
    s.Frames(360);
    ASSERT_NE(GameController::gameCInstance, nullptr);
    EXPECT_FALSE(GameController::gameCInstance->gameOver) << "the bot crashed: a shorter round";
    EXPECT_GE(plusOnes.placed, 5) << "the round switched lanes";
    EXPECT_GT(GameController::gameCInstance->score, 20);
    EXPECT_EQ(drawer->rasterized, 0) << "glyphs rendered in the middle of the round";
}

// A level's round shows more: the half-way message (one of several texts, popping in with an
// overshoot) and the finish line's label, growing from a speck as it comes nearer.
TEST_F(RoundGlyphs, ALevelRoundToItsFinishRendersNoGlyph) {
    RunOptions options;
    options.level = 1;
    StartRound(options);
    const GameController* gc = GameController::gameCInstance;
    ASSERT_NE(gc, nullptr);
    // The message's texts were prepared with the scene's labels.
    const engine::Label* message = LabelOn(gc->encouragingTextLabel);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->LaterTexts(), gc->encouragingString);
    for (int second = 0; second < 60 && !gc->didFinish; ++second)
        s.Frames(60);
    s.Frames(120); // the banner pops in
    EXPECT_TRUE(gc->didShowEncouragingText);
    EXPECT_TRUE(gc->didFinish) << "the bot crashed or the level is longer: no finish seen";
    EXPECT_EQ(drawer->rasterized, 0) << "glyphs rendered in the middle of the round";
}

} // namespace
} // namespace game
