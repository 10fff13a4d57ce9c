// The main menu's labels as they come and go, sampled frame by frame along their curves; the
// game-over screen back at its place once closed; the shop's new-item test over the whole saved
// item list.
#include "menus/menu_controller.h"
#include "platform/core/log.h"
#include "platform/view/label.h"
#include "run/game_controller.h"
#include "shop/ball_shop.h"
#include "support/game_scene.h"
#include "support/tween_curve.h"

#include <gtest/gtest.h>

#include <functional>

namespace game {
namespace {

using test::CurveMiss;

struct Menu {
    Menu() {
        engine::log::SetEchoToStderr(false);
        s.Load();
        s.Seconds(1); // the menu is up, its tweens done
    }
    MenuController& m() { return *MenuController::menuCInstance; }
    // Runs `frames` frames, noting `value` and the game time after each (index 0: now).
    void Sample(int frames, const std::function<float()>& value) {
        values = {value()};
        times = {s.scene.time().ScaledTime()};
        for (int k = 0; k < frames; ++k) {
            s.Frames();
            values.push_back(value());
            times.push_back(s.scene.time().ScaledTime());
        }
    }
    test::GameScene s;
    std::vector<float> values;
    std::vector<double> times;
};

// Showing the menu grows the score label to twice its size over 0.25 s and brings the best
// label from nothing to its size over 0.4 s once 0.2 s have passed, both easing out.
TEST(MenuMotion, ShowingTheMenuGrowsTheScoreAndThenTheBestLabel) {
    Menu menu;
    MenuController& m = menu.m();
    m.ToggleMainMenu(false);
    menu.s.Seconds(1);
    engine::Object& score = *m.scoreLabel.Get();
    engine::Object& best = *m.bestScoreLabel.Get();
    const float scoreFrom = score.LocalScale().x;
    ASSERT_NE(scoreFrom, 2);
    m.ToggleMainMenu(true);
    menu.Sample(40, [&] { return score.LocalScale().x; });
    EXPECT_LT(CurveMiss(menu.times, menu.values, 0, 40, scoreFrom, 2, 0.25f, engine::Ease::OutExpo),
              2e-3f);
    EXPECT_EQ(score.LocalScale(), (engine::Vec3{2, 2, 2}));

    m.ToggleMainMenu(false);
    menu.s.Seconds(1);
    m.ToggleMainMenu(true);
    menu.Sample(64, [&] { return best.LocalScale().x; });
    // Nothing for the delay, then the 0.4 s curve from 0.
    int delayEnd = 0;
    while (menu.times[static_cast<size_t>(delayEnd + 1)] - menu.times[0] <= 0.2 + 1e-6) {
        EXPECT_EQ(menu.values[static_cast<size_t>(delayEnd + 1)], 0) << "within the delay";
        ++delayEnd;
    }
    // The last frame of the delay is within a frame of the curve's start.
    EXPECT_LT(CurveMiss(menu.times, menu.values, delayEnd, 64 - delayEnd, 0, 1, 0.4f,
                        engine::Ease::OutExpo),
              2e-3f);
    EXPECT_GT(delayEnd, 10) << "the delay held the label at nothing";
}

// Hiding the menu fades the tap-to-play text out in 0.1 s: it stays active, at alpha 0.
TEST(MenuMotion, HidingTheMenuLeavesTheTapToPlayTextAtAlphaZero) {
    Menu menu;
    MenuController& m = menu.m();
    menu.s.Seconds(0.5); // part-way into a fade in or out
    m.ToggleMainMenu(false);
    menu.s.Seconds(0.2);
    engine::Object& text = *m.tapToPlayText.Get();
    EXPECT_TRUE(text.ActiveSelf());
    EXPECT_EQ(text.Get<engine::Label>()->GetColor().a, 0);
    menu.s.Seconds(2);
    EXPECT_EQ(text.Get<engine::Label>()->GetColor().a, 0) << "the fade loop has ended";
}

// A closed game-over screen slides back to its place beside the world, ready to slide in again.
TEST(MenuMotion, AClosedGameOverScreenIsBackAtItsPlace) {
    Menu menu;
    MenuController& m = menu.m();
    engine::Object& screen = *m.gameOver_screen.Get();
    const engine::Vec3 place = screen.LocalPosition();
    ASSERT_NE(place.x, 0);
    m.ToggleGameOverScreen(true);
    menu.s.Seconds(1);
    ASSERT_FLOAT_EQ(screen.LocalPosition().x, 0) << "shown";
    m.ToggleGameOverScreen(false);
    menu.s.Seconds(1);
    EXPECT_FALSE(screen.ActiveSelf());
    EXPECT_FLOAT_EQ(screen.LocalPosition().x, place.x);
}

// The shop has something new while any element of the saved item list is a newly unlocked
// ball, wherever it stands in the list.
TEST(MenuMotion, TheShopHasSomethingNewWhereverTheNewBallStandsInTheList) {
    Menu menu;
    BallShop& shop = *BallShop::ballShopInstance;
    for (size_t at : {1u, 8u, 9u, 10u, 42u, 99u}) {
        SCOPED_TRACE(at);
        shop.itemStatus.assign(100, BallShop::kLocked);
        shop.itemStatus[0] = BallShop::kEquipped;
        EXPECT_FALSE(shop.NewItemAvailable());
        shop.itemStatus[at] = BallShop::kNew;
        EXPECT_TRUE(shop.NewItemAvailable());
    }
}

} // namespace
} // namespace game
