// Many rounds in a row driven by taps alone, as a player plays: the start area, lane switches,
// the new-game control after a crash, and the finish banner's way to the next level. The menus'
// buttons are pressed by the autoplay bot's `MenuAutoplay`, by taps where
// `MenuController::ScreenPointOf` says.
#include "menu_fixture.h"
#include "run/autoplay.h"
#include "run/menu_autoplay.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

namespace game::menutest {
namespace {

TEST(MenuPlay, TapsAlonePlayRoundAfterRound) {
    MenuScene s;
    auto& tapper = s.scene.Create("MenuAutoplay").Add<MenuAutoplay>();
    auto& bot = s.scene.Create("Autoplay").Add<Autoplay>(0.02, 7);
    int finishes = 0, crashes = 0;
    bool wasFinishing = false, wasCrashed = false;
    for (int frame = 0; frame < 64 * 400; ++frame) { // 400 s of real time
        s.Frames(1);
        GameController& gc = s.gc();
        bool crashed = gc.gameOver && gc.playerBall && !gc.playerBall->ActiveSelf();
        finishes += gc.didFinish && !wasFinishing;
        crashes += crashed && !wasCrashed;
        wasFinishing = gc.didFinish;
        wasCrashed = crashed;
        if (gc.didFinish) {
            EXPECT_TRUE(MenuScene::Active(s.menu().finishScreen));
        }
    }
    EXPECT_GE(tapper.StartsTapped(), 5);
    EXPECT_GE(crashes, 3);
    EXPECT_GE(tapper.NewGamesTapped(), crashes - 1) << "each crash left by the new-game control";
    EXPECT_GE(finishes, 1);
    EXPECT_GT(bot.TapsMade(), tapper.StartsTapped()) << "lane switches in the rounds";
    EXPECT_EQ(s.saved().Get(keys::MaxLevelReached, 1), 1 + finishes);
}

} // namespace
} // namespace game::menutest
