// Screenshots of the menus drawn by the real renderer on SDL's offscreen driver: the main menu,
// the game-over screen, the finish banner and a level-selection page, each checked for what it
// must show where it must show it. The pictures are left in the scratch folder.
#include "../platform/render/gl_target.h"
#include "menu_fixture.h"
#include "platform/render/image.h"
#include "platform/view/drawable.h"
#include "services/saved_keys.h"
#include "support/layout_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace game::menutest {
namespace {

using engine::Color;
using engine::Image;
using engine::Vec3;

class MenuScreenshot : public engine::testing::ScreenshotTest {
protected:
    std::unique_ptr<MenuScene> Launch(int current, int highest) {
        auto store = engine::Store::InMemory();
        store->Set(keys::CurrentLevel, current);
        store->Set(keys::MaxLevelReached, highest);
        store->Set(keys::BestScore, 4321);
        engine::Vec2 size = target->window->DrawableSize();
        engine::Screen screen{static_cast<int>(size.x), static_cast<int>(size.y), 160};
        auto s = std::make_unique<MenuScene>(std::move(store), screen);
        s->Frames(1);
        s->Seconds(1);
        return s;
    }

    const Image& Shoot(MenuScene& s, const std::string& name) {
        engine::CollectDrawList(s.scene, list);
        target->renderer->Draw(list);
        target->renderer->ReadPixels(image);
        std::string path = engine::testing::ScratchPath("menus_" + name + ".png"), error;
        EXPECT_TRUE(image.WritePng(path, error)) << error;
        return image;
    }

    // The pixels of the world rectangle around `center` (half extents `half`), through the UI
    // camera, that pass `test`, as a fraction of the rectangle.
    float Share(MenuScene& s, Vec3 center, engine::Vec2 half,
                const std::function<bool(Color)>& test) {
        return test::ShareOfPixels(image, s.ScreenOf(center + Vec3{-half.x, half.y, 0}),
                                   s.ScreenOf(center + Vec3{half.x, -half.y, 0}), test);
    }
    // Some text drawn in white inside the object's text box.
    float Ink(MenuScene& s, std::string_view path, float halfWidth, float halfHeight) {
        return Share(s, s.Find(path).Position(), {halfWidth, halfHeight},
                     [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; });
    }
    // The colour at a world point, averaged over a 3 x 3 patch.
    Color At(MenuScene& s, Vec3 world) {
        engine::Vec2 p = s.ScreenOf(world);
        Color sum{0, 0, 0, 0};
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                Color c = image.At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
                sum = {sum.r + c.r / 9, sum.g + c.g / 9, sum.b + c.b / 9, 1};
            }
        }
        return sum;
    }
    static void ExpectNear(Color got, Color want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 0.05f) << what;
        EXPECT_NEAR(got.g, want.g, 0.05f) << what;
        EXPECT_NEAR(got.b, want.b, 0.05f) << what;
    }
    // A point on the filled face of a button (half width `half`) between its left edge and its
    // caption.
    Vec3 OnFrame(MenuScene& s, std::string_view button, float half) {
        return s.Find(button).Position() - Vec3{half - 0.1f, 0, 0};
    }

    engine::DrawList list;
    Image image;
};

TEST_F(MenuScreenshot, MainMenu) {
    auto s = Launch(12, 12);
    auto* tap = s->menu().tapToPlayText->Get<engine::Label>();
    for (int i = 0; i < 200 && tap->GetColor().a < 0.97f; ++i) // the blink at its brightest
        s->Frames(1);
    Shoot(*s, "main_menu");
    Color theme = s->gc().activeColorPackage.obstacleColor;
    EXPECT_GT(Ink(*s, "StartMenu/TapToPlayText", 1.2f, 0.2f), 0.05f) << "TAP TO PLAY";
    EXPECT_GT(Ink(*s, "StartMenu/BestScoreLabel", 1.2f, 0.2f), 0.05f) << "BEST: 4321";
    EXPECT_GT(Ink(*s, "StartMenu/LevelRow/LevelLabel", 0.7f, 0.15f), 0.05f) << "LEVEL 12";
    EXPECT_GT(Ink(*s, "StartMenu/GameModeBtn", 1.2f, 0.15f), 0.05f) << "MODE: LEVELS";
    ExpectNear(At(*s, OnFrame(*s, "StartMenu/SettingsColumn/SettingsBtn", 0.6f)), theme,
               "settings face");
    ExpectNear(At(*s, OnFrame(*s, "StartMenu/GameModeBtn", 1.8f)), theme, "mode face");
    // No veil: the sky beside the score shows in its own light.
    Color sky = At(*s, {2.2f, 2.6f, 0});
    EXPECT_GT(std::max({sky.r, sky.g, sky.b}), 0.9f);
    // Nothing is drawn over the ball: around its centre the picture is the ball's light grey.
    Vec3 ball = engine::Camera::Main(s->scene)->WorldToScreenPoint(s->gc().playerBall->Position());
    for (Vec3 d : {Vec3{0, 0, 0}, Vec3{-6, -6, 0}, Vec3{6, 6, 0}}) {
        Color c = image.At(static_cast<int>(ball.x + d.x), static_cast<int>(ball.y + d.y));
        EXPECT_GT(std::min({c.r, c.g, c.b}), 0.7f) << "the ball at " << ball.x + d.x;
        EXPECT_LT(std::max(c.r, c.b) - std::min(c.r, c.b), 0.08f) << "a grey, not a button";
    }
}

// A newly unlocked ball: the shop button's mark shows in front of the closed settings column, as
// a red disc with a white "!".
TEST_F(MenuScreenshot, NewItemMarkShowsOverTheClosedSettings) {
    auto s = Launch(3, 3);
    s->menu().shopExclamation->SetActive(true);
    Shoot(*s, "new_item_mark");
    Vec3 mark = s->menu().shopExclamation->Position();
    ExpectNear(At(*s, mark + Vec3{0.14f, 0, 0}), {0xD3 / 255.0f, 0x2F / 255.0f, 0x2F / 255.0f, 1},
               "the red disc");
    EXPECT_GT(Ink(*s, "StartMenu/SettingsColumn/ShopBtn/Exclamation/Mark", 0.04f, 0.1f), 0.05f)
        << "its \"!\"";
}

TEST_F(MenuScreenshot, GameOverScreen) {
    auto s = Launch(3, 3);
    s->Tap("StartGameCollider");
    s->gc().HitObstacle();
    s->gc().trackPercentageBar->SetLocalScale({0.42f * 38, 1, 1});
    s->GameSeconds(3.5);
    Shoot(*s, "game_over");
    EXPECT_EQ(s->TextOf(s->gc().gameOverPercentageLabel), "42% COMPLETED");
    EXPECT_GT(Ink(*s, "GameOverScreen/Title", 1.6f, 0.3f), 0.05f) << "GAME OVER";
    EXPECT_GT(Ink(*s, "GameOverScreen/ResultLabel", 1.8f, 0.2f), 0.05f) << "42% COMPLETED";
    EXPECT_GT(Ink(*s, "GameOverScreen/Front/NewGameBtn", 1.0f, 0.2f), 0.05f) << "NEW GAME";
    ExpectNear(At(*s, OnFrame(*s, "GameOverScreen/Front/NewGameBtn", 1.4f)),
               s->gc().activeColorPackage.obstacleColor, "new-game frame");
    // The menu is gone: no start text where it was.
    EXPECT_LT(Ink(*s, "StartMenu/TapToPlayText", 1.2f, 0.2f), 0.01f);
}

TEST_F(MenuScreenshot, FinishBanner) {
    auto s = Launch(7, 7);
    s->Tap("StartGameCollider");
    s->gc().HitFinish();
    s->GameSeconds(2.6);
    Shoot(*s, "finish_banner");
    EXPECT_EQ(s->TextOf(s->menu().finish_levelXLabel), "LEVEL 7");
    EXPECT_GT(Ink(*s, "FinishScreen/LevelXLabel", 1.6f, 0.3f), 0.05f) << "LEVEL 7";
    EXPECT_GT(Ink(*s, "FinishScreen/CompleteLabel", 1.6f, 0.25f), 0.05f) << "COMPLETED!";
}

// Page 2 of a player who reached level 30 and plays level 25: ten open levels, ten padlocks, the
// ring around level 25.
TEST_F(MenuScreenshot, LevelSelectionPage) {
    auto s = Launch(25, 30);
    s->menu().ToggleLevelSelection();
    s->Seconds(1);
    Shoot(*s, "level_selection");
    Color theme = s->gc().activeColorPackage.obstacleColor;
    const Color locked = s->menu().levelSelectionButtonColors[1];
    const std::string grid = "LevelSelectionScreen/Grid/Level";
    for (int place : {1, 10}) {
        SCOPED_TRACE(place);
        ExpectNear(At(*s, OnFrame(*s, grid + std::to_string(place), 0.43f)), theme, "open face");
        EXPECT_GT(Ink(*s, grid + std::to_string(place), 0.25f, 0.15f), 0.05f) << "its number";
    }
    for (int place : {11, 20}) {
        SCOPED_TRACE(place);
        Vec3 at = s->Find(grid + std::to_string(place)).Position();
        ExpectNear(At(*s, OnFrame(*s, grid + std::to_string(place), 0.43f)), locked, "locked face");
        const Color white{1, 1, 1, 1};
        ExpectNear(At(*s, at + Vec3{0.12f, -0.07f, 0}), white, "the padlock's body");
        ExpectNear(At(*s, at + Vec3{0, -0.07f, 0}), locked, "its keyhole");
        ExpectNear(At(*s, at + Vec3{0, 0.25f, 0}), white, "its shackle");
        ExpectNear(At(*s, at + Vec3{0, 0.16f, 0}), locked, "inside the shackle");
    }
    Color ring = At(*s, s->Find(grid + "5").Position() - Vec3{0.49f, 0, 0});
    // A dark ring around the button on the pale backdrop.
    ExpectNear(ring, {30 / 255.0f, 32 / 255.0f, 40 / 255.0f, 1}, "highlight around level 25");
    EXPECT_GT(Ink(*s, "LevelSelectionScreen/Title/Text", 1.2f, 0.15f), 0.05f) << "SELECT LEVEL";
}

} // namespace
} // namespace game::menutest
