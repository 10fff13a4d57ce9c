// Screenshots of what the engagement services add to the screens, drawn by the real renderer on
// SDL's offscreen driver at several phone shapes: the settings column with its rate, share and
// leaderboard buttons, the rating card (open, then with three stars chosen) and the leaderboard
// screen with the boards of earlier runs. Each is checked for what it must show where; every
// control of the card and the screen lies on the screen and is at least 48 dp on a side. The
// pictures are left in the scratch folder.
#include "../platform/render/gl_target.h"
#include "menus/menu_controller.h"
#include "platform/core/physics.h"
#include "platform/mobile/desktop_game_services.h"
#include "platform/mobile/leaderboard_screen.h"
#include "platform/mobile/rating_card.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "platform/view/label.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "support/game_scene.h"
#include "support/layout_check.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>

namespace game::menutest {
namespace {

using engine::Color;
using engine::Vec3;

struct Shape {
    const char* name;
    int width, height;
    float dpi;
};
// Half the pixels of real phones, at half their density: the same layout in dp.
const Shape kShapes[] = {{"9x16", 540, 960, 210},
                         {"9x19_5", 540, 1170, 210},
                         {"9x21", 540, 1260, 200},
                         {"3x4_tablet", 768, 1024, 160}};

class EngagementScreenshot : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        std::string skip = engine::testing::OpenSoftwareWindow(GetParam().width, GetParam().height,
                                                               window, renderer);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(renderer);
        engine::Vec2 size = window->DrawableSize();
        screen = {static_cast<int>(size.x), static_cast<int>(size.y), GetParam().dpi};
    }

    // The shipped game at the menu, with a best score and a level reached.
    void Launch() {
        test::GameSceneOptions options;
        options.screen = screen;
        game = std::make_unique<test::GameScene>(std::move(options));
        game->store().Set(keys::BestScore, 4321);
        game->store().Set(keys::CurrentLevel, 12);
        game->store().Set(keys::MaxLevelReached, 12);
        game->Load();
        game->Frames(1);
        game->Seconds(1.5);
    }
    MenuController& menu() { return *MenuController::menuCInstance; }

    void Shoot(const std::string& name) {
        engine::CollectDrawList(game->scene, list);
        renderer->Draw(list);
        renderer->ReadPixels(image);
        std::string path = engine::testing::ScratchPath("engagement_" + name + "_" +
                                                        GetParam().name + ".png"),
                    error;
        EXPECT_TRUE(image.WritePng(path, error)) << error;
    }

    engine::Vec2 ScreenOf(Vec3 world) {
        Vec3 p = engine::Camera::Ui(game->scene)->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    Vec3 At(std::string_view path) { return game->scene.Find(path)->Position(); }
    // The share of the pixels around `center` (half extents in world units) that pass `test`.
    float Share(Vec3 center, float hx, float hy, const std::function<bool(Color)>& test) {
        return test::ShareOfPixels(image, ScreenOf(center + Vec3{-hx, hy, 0}),
                                   ScreenOf(center + Vec3{hx, -hy, 0}), test);
    }
    // White text drawn inside the box.
    float Ink(std::string_view path, float hx, float hy) {
        return Share(At(path), hx, hy,
                     [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; });
    }
    Color Pixel(Vec3 world) {
        engine::Vec2 p = ScreenOf(world);
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static bool Near(Color a, Color b) {
        return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f &&
               std::abs(a.b - b.b) < 0.06f;
    }
    // Wholly on the screen and at least 48 dp on a side, by its collider.
    void ExpectTappable(std::string_view path) {
        SCOPED_TRACE(path);
        auto* box = game->scene.Find(path)->Get<engine::Collider>();
        ASSERT_NE(box, nullptr);
        Vec3 c = box->WorldCenter(), h = box->WorldHalfExtents();
        engine::Vec2 lo = ScreenOf(c - Vec3{h.x, -h.y, 0}), hi = ScreenOf(c + Vec3{h.x, -h.y, 0});
        EXPECT_GE(lo.x, 0);
        EXPECT_GE(lo.y, 0);
        EXPECT_LE(hi.x, screen.width);
        EXPECT_LE(hi.y, screen.height);
        EXPECT_GE(hi.x - lo.x, screen.DpToPixels(48));
        EXPECT_GE(hi.y - lo.y, screen.DpToPixels(48));
    }

    engine::test::LogCapture log;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Screen screen;
    std::unique_ptr<test::GameScene> game;
    engine::DrawList list;
    engine::Image image;
};

TEST_P(EngagementScreenshot, TheSettingsColumnShowsRateShareAndLeaderboards) {
    Launch();
    menu().ToggleSettings();
    game->Seconds(0.5);
    Shoot("settings_column");
    Color theme = GameController::gameCInstance->activeColorPackage.obstacleColor;
    const std::string column = "StartMenu/SettingsColumn/";
    for (const char* button : {"RateBtn", "ShareBtn", "LeaderboardsBtn"}) {
        SCOPED_TRACE(button);
        EXPECT_GT(Ink(column + button, 0.3f, 0.15f), 0.03f) << "its caption";
        EXPECT_TRUE(Near(Pixel(At(column + button) - Vec3{0.4f, 0, 0}), theme))
            << "its themed frame";
    }
    // Stacked above the shop, the share button above the rate button, then the leaderboards.
    float step = 1.15f * game->scene.Find("StartMenu/SettingsColumn")->LossyScale().y;
    EXPECT_NEAR(At(column + "RateBtn").y - At(column + "ShopBtn").y, step, 0.01f);
    EXPECT_NEAR(At(column + "LeaderboardsBtn").y - At(column + "RateBtn").y, 2 * step, 0.01f);
}

TEST_P(EngagementScreenshot, TheRatingCardShowsFiveStarsAndTheChosenOnes) {
    Launch();
    menu().RateBtnPressed(true);
    game->Frames(2);
    Shoot("rating_card");
    engine::RatingCard& card = *game->scene.Service<engine::MobileViews>().ratingCard;
    ASSERT_TRUE(card.IsOpen());
    EXPECT_GT(Ink("RatingCard/Card/Title", 1.8f, 0.15f), 0.05f) << "ENJOYING THE GAME?";
    EXPECT_GT(Ink("RatingCard/Card/NotNowBtn", 0.6f, 0.15f), 0.05f) << "NOT NOW";
    const Color plate{30 / 255.0f, 32 / 255.0f, 40 / 255.0f, 1};
    for (int i = 1; i <= 5; ++i) {
        std::string star = "RatingCard/Card/Star" + std::to_string(i);
        ExpectTappable(star);
        Color c = Pixel(At(star));
        EXPECT_GT(c.r, plate.r + 0.2f) << star << " drawn, lighter than the plate";
        EXPECT_TRUE(std::abs(c.r - c.b) < 0.06f) << star << " grey while open";
    }
    ExpectTappable("RatingCard/Card/NotNowBtn");

    card.Pressed(*game->scene.Find("RatingCard/Card/Star3"));
    game->Frames(1);
    Shoot("rating_card_three_stars");
    for (int i = 1; i <= 5; ++i) {
        Color c = Pixel(At("RatingCard/Card/Star" + std::to_string(i)));
        bool gold = c.r > 0.9f && c.g > 0.65f && c.b < 0.4f;
        EXPECT_EQ(gold, i <= 3) << "star " << i;
    }
}

TEST_P(EngagementScreenshot, TheLeaderboardScreenShowsTheThreeBoards) {
    Launch();
    engine::MobileServices& mobile = engine::Mobile(game->scene);
    for (int score : {1200, 450, 9876, 3300})
        mobile.ReportScore("Highest Scores", score);
    mobile.ReportScore("Endless Mode Highscores", 777);
    for (int level = 2; level <= 12; ++level)
        mobile.ReportScore("Levels Unlocked", level);
    menu().ShowLeaderboards(); // signs in
    menu().ShowLeaderboards();
    game->Frames(2);
    Shoot("leaderboards");
    ASSERT_TRUE(game->scene.Service<engine::MobileViews>().leaderboards->IsOpen());
    EXPECT_GT(Ink("LeaderboardScreen/Title", 1.6f, 0.2f), 0.05f) << "LEADERBOARDS";
    for (int b = 1; b <= 3; ++b) {
        std::string board = "LeaderboardScreen/Board" + std::to_string(b);
        SCOPED_TRACE(board);
        EXPECT_GT(Ink(board + "/Title", 0.6f, 0.2f), 0.05f) << "its name";
        // The first place's rank and score: the top line of the columns.
        Vec3 top = At(board + "/Scores") + Vec3{-0.3f, 1.26f, 0};
        EXPECT_GT(Share(top, 0.35f, 0.12f, [](Color c) { return c.r > 0.85f; }), 0.04f)
            << "the best score";
        EXPECT_GT(Share(At(board + "/Ranks") + Vec3{0.1f, 1.26f, 0}, 0.12f, 0.12f,
                        [](Color c) { return c.r > 0.85f; }),
                  0.04f)
            << "rank 1";
    }
    EXPECT_EQ(game->scene.Find("LeaderboardScreen/Board1/Scores")->Get<engine::Label>()->Text(),
              "9876\n3300\n1200\n450\n-\n-\n-\n-\n-\n-");
    EXPECT_EQ(game->scene.Find("LeaderboardScreen/Board3/Scores")
                  ->Get<engine::Label>()
                  ->Text()
                  .substr(0, 6),
              "12\n11\n");
    // Nothing of the menu shows through: the backdrop between the columns is plain.
    EXPECT_TRUE(Near(Pixel({0.92f, -1.5f, 0}), {14 / 255.0f, 15 / 255.0f, 19 / 255.0f, 1}));
    ExpectTappable("LeaderboardScreen/CloseBtn");
    EXPECT_GT(Ink("LeaderboardScreen/CloseBtn", 0.6f, 0.15f), 0.05f) << "CLOSE";
}

INSTANTIATE_TEST_SUITE_P(Phones, EngagementScreenshot, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game::menutest
