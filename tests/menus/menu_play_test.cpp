// Many rounds in a row driven by taps alone, as a player plays: the start area, lane switches,
// the new-game control after a crash, and the finish banner's way to the next level. The taps at
// the menus' buttons go where `MenuController::ScreenPointOf` says, as the autoplay bot's do.
#include "menu_fixture.h"
#include "run/autoplay.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

namespace game::menutest {
namespace {

// Presses the menus' buttons between runs: the start area in the main menu, the new-game
// control once it is on the screen after a crash. It waits a little first, as a player does.
class MenuTapper final : public engine::Behaviour {
public:
    void AfterFrame() override {
        GameController* gc = GameController::gameCInstance;
        MenuController* menu = MenuController::menuCInstance;
        if (!gc || !menu || !gc->gameOver || gc->reviveCountDownRunning) {
            waited_ = 0;
            return;
        }
        waited_ += time().DeltaTime();
        if (waited_ < 0.5f) return;
        bool inMenu = gc->playerBall && gc->playerBall->ActiveSelf();
        auto point = menu->ScreenPointOf(inMenu ? "StartGameCollider" : "NewGameBtn");
        if (!point) return;
        input().FeedPointerDown(*point);
        ++(inMenu ? starts : newGames);
        waited_ = 0;
    }
    int starts = 0, newGames = 0;

private:
    float waited_ = 0;
};

TEST(MenuPlay, TapsAlonePlayRoundAfterRound) {
    MenuScene s;
    auto& tapper = s.scene.Create("MenuTapper").Add<MenuTapper>();
    auto& bot = s.scene.Create("Autoplay").Add<Autoplay>(0.25, 7);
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
    EXPECT_GE(tapper.starts, 5);
    EXPECT_GE(crashes, 3);
    EXPECT_GE(tapper.newGames, crashes - 1) << "each crash left by the new-game control";
    EXPECT_GE(finishes, 1);
    EXPECT_GT(bot.TapsMade(), tapper.starts) << "lane switches in the rounds";
    EXPECT_EQ(s.saved().Get(keys::MaxLevelReached, 1), 1 + finishes);
}

} // namespace
} // namespace game::menutest
