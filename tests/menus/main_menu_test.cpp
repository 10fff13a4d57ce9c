// The main menu: show and hide, the show/hide/show race, the fade loop, the settings column, the
// vibration switch across launches, and the game-mode switch and back.
#include "menu_fixture.h"
#include "platform/core/tweens.h"
#include "run/run_setup.h"
#include "services/saved_keys.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace game::menutest {
namespace {

// The first frame: the run controller lays out the track and shows the menu.
MenuController& ShownMenu(MenuScene& s) {
    s.Frames(1);
    // Long enough for the show's tweens to end, so tests start from resting places, such as the
    // score label at 1.7.
    s.Seconds(1);
    return s.menu();
}

float LocalY(engine::Handle handle) {
    return handle.Get()->LocalPosition().y;
}

// The hide has two stages: the start area and the mode button go within the call, the whole group
// only after a wait. The score label ends 4 units higher, from 1.7 to 5.7.
TEST(MainMenu, HideTakesTheMenuAwayAfterItsWait) {
    MenuScene s;
    MenuController& m = ShownMenu(s);
    EXPECT_NEAR(LocalY(m.scoreLabel), 1.7f, 1e-4);
    EXPECT_EQ(s.TextOf(m.bestScoreLabel), "BEST: 0");
    m.ToggleMainMenu(false);
    EXPECT_FALSE(MenuScene::Active(m.startGameCollider)) << "the start area goes at once";
    EXPECT_FALSE(MenuScene::Active(m.gameModeBtn));
    // Rounded to whole frames, this is 13 frames or about 0.203 s, just short of the wait. The 6
    // frames of the next step bring it to about 0.297 s, just past it.
    s.Seconds(0.2);
    EXPECT_TRUE(MenuScene::Active(m.startMenu)) << "the group stays for 0.25 s";
    s.Seconds(0.1);
    EXPECT_FALSE(MenuScene::Active(m.startMenu));
    EXPECT_NEAR(LocalY(m.scoreLabel), 5.7f, 1e-4);
}

// A show within the hide's wait keeps the menu; with two hides before it, too.
TEST(MainMenu, ShowWithinTheHideWaitKeepsTheMenu) {
    // With two hides, the show must leave no disable pending from either of them. Each pass builds
    // its own scene, so nothing carries over from the one before.
    for (int hides : {1, 2}) {
        SCOPED_TRACE(hides);
        MenuScene s;
        MenuController& m = ShownMenu(s);
        for (int i = 0; i < hides; ++i) {
            m.ToggleMainMenu(false);
            // Three frames, about 0.047 s. Even after two hides only some 0.094 s have passed, so
            // the show still falls within the 0.25 s wait.
            s.Seconds(0.05);
        }
        m.ToggleMainMenu(true);
        // Far longer than the wait, so a disable that survived the show would have fired before
        // the checks.
        s.Seconds(1);
        EXPECT_TRUE(MenuScene::Active(m.startMenu));
        EXPECT_TRUE(MenuScene::Active(m.startGameCollider));
        EXPECT_NEAR(LocalY(m.scoreLabel), 1.7f, 1e-4) << "the late disable moved the score";
    }
}

// The show stops the pending disable by its handle and leaves the controller's other routines.
TEST(MainMenu, ShowStopsOnlyThePendingDisable) {
    MenuScene s;
    MenuController& m = ShownMenu(s);
    bool otherFinished = false;
    // The flag is passed as a parameter, not captured: the lambda is a temporary that is gone once
    // this statement ends, while the coroutine keeps its parameters in its own frame until it
    // finishes.
    m.StartRoutine([](bool& done) -> engine::Routine {
        // Still waiting when the show comes at about 0.1 s, so a show that stopped every routine
        // of the controller would leave the flag false.
        co_await engine::WaitSeconds(0.5f);
        done = true;
    }(otherFinished));
    m.ToggleMainMenu(false);
    s.Seconds(0.1);
    m.ToggleMainMenu(true);
    s.Seconds(1);
    EXPECT_TRUE(otherFinished);
}

TEST(MainMenu, ShowingTwiceLeavesOneFadeLoop) {
    MenuScene s;
    MenuController& m = ShownMenu(s);
    // The menu is already up, so this second show has to replace the running fade loop instead of
    // adding another.
    m.ToggleMainMenu(true);
    s.Seconds(2);
    // Every show tween has ended by now: what runs is the fade loop, one tween per loop.
    EXPECT_EQ(s.scene.tweens().Count(), 1u);
    EXPECT_TRUE(s.scene.tweens().IsRunning(m.fadeID));
    m.ToggleMainMenu(false);
    s.Seconds(1);
    EXPECT_EQ(s.scene.tweens().Count(), 0u) << "the hide ends the loop";
    // Active looks at the object's own flag only, so this holds although the group around the text
    // is disabled by now.
    EXPECT_TRUE(MenuScene::Active(m.tapToPlayText));
}

TEST(MainMenu, TapTextBlinksBetweenClearAndOpaque) {
    MenuScene s;
    MenuController& m = ShownMenu(s);
    auto alpha = [&] { return m.tapToPlayText->Get<engine::Label>()->GetColor().a; };
    // Each starts at the opposite end, so the first sample replaces it unless the alpha is already
    // there.
    float low = 1, high = 0;
    for (int i = 0; i < 128; ++i) { // two seconds: more than one fade each way
        s.Frames(1);
        low = std::min(low, alpha());
        high = std::max(high, alpha());
    }
    // The alpha is sampled once per frame and may not land exactly on 0 or 1, hence the margins.
    EXPECT_LT(low, 0.05f);
    EXPECT_GT(high, 0.95f);
}

TEST(MainMenu, HidingWithTheSettingsOpenClosesThem) {
    MenuScene s;
    MenuController& m = ShownMenu(s);
    // Entry 0 is the anchor: closed entries lie on it, and open ones stack upward from it in steps
    // of 1.15, so entry 2 sits 2.3 above.
    float anchorY = LocalY(m.menuBtns[0]);
    m.ToggleSettings();
    s.Seconds(0.5);
    EXPECT_TRUE(m.showingSettings);
    for (size_t i = 1; i < m.menuBtns.size(); ++i)
        EXPECT_NEAR(LocalY(m.menuBtns[i]), anchorY + static_cast<float>(i) * 1.15f, 1e-4);
    // Entry 3 stays hidden but keeps its slot, so entry 4 is still at 4 * 1.15 = 4.6 above the
    // anchor.
    EXPECT_FALSE(MenuScene::Active(m.menuBtns[3])) << "consent rules do not apply here";
    m.ToggleMainMenu(false);
    s.Seconds(0.5);
    EXPECT_FALSE(m.showingSettings);
    // The menu comes back with the column still folded; showing it must not reopen the settings.
    m.ToggleMainMenu(true);
    s.Seconds(0.5);
    for (size_t i = 1; i < m.menuBtns.size(); ++i)
        EXPECT_NEAR(LocalY(m.menuBtns[i]), anchorY, 1e-4) << "entry " << i;
}

// Each launch is a new scene over the same saved state, as the game opens it from its data dir.
class TwoLaunches : public ::testing::Test {
protected:
    // Let one launch go out of scope before starting the next: menu() and gc() go through static
    // instances, which two living scenes would share.
    std::unique_ptr<MenuScene> Launch() {
        auto s = std::make_unique<MenuScene>(engine::Store::Open(dir.Path()));
        s->Frames(1);
        return s;
    }
    // Sprite 1 is the on icon and sprite 0 the off icon. Both are checked, so showing the two
    // together does not count as on.
    static bool IconOn(MenuScene& s) {
        MenuController& m = s.menu();
        return MenuScene::Active(m.vibrateSprites[1]) && !MenuScene::Active(m.vibrateSprites[0]);
    }
    engine::test::TempDir dir;
};

TEST_F(TwoLaunches, VibrationChoiceComesBackAsItWasLeft) {
    {
        auto s = Launch();
        EXPECT_FALSE(s->menu().tapticEnabled) << "a fresh install starts with vibration off";
        EXPECT_FALSE(IconOn(*s));
        // Closed entries lie on top of one another, so the column must be open before a tap by
        // place can reach the right button.
        s->menu().ToggleSettings();
        s->Seconds(0.5);
        s->Tap("StartMenu/SettingsColumn/VibrateBtn");
        EXPECT_TRUE(s->menu().tapticEnabled);
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails the check. The later check for 0 passes 1 for the same reason.
        EXPECT_EQ(s->saved().Get(keys::TapticEnabled, 0), 1);
    }
    // Launch 2 shows that the choice was saved; launch 3 shows that loading it in launch 2 did not
    // flip or overwrite it.
    for (int launch = 2; launch <= 3; ++launch) {
        SCOPED_TRACE(launch);
        auto s = Launch();
        EXPECT_TRUE(s->menu().tapticEnabled);
        EXPECT_TRUE(IconOn(*s));
        EXPECT_EQ(s->saved().Get(keys::TapticEnabled, 0), 1);
    }
    {
        auto s = Launch();
        s->menu().ToggleTapticEnabled();
        EXPECT_EQ(s->saved().Get(keys::TapticEnabled, 1), 0);
    }
    auto s = Launch();
    EXPECT_FALSE(s->menu().tapticEnabled);
    EXPECT_FALSE(IconOn(*s));
}

// Vibration starts off, so the two presses go on and then off. The fallback of 1 means the 0 must
// really have been saved.
TEST(MainMenu, PressingVibrationTwiceRestoresIconAndSavedValue) {
    MenuScene s;
    MenuController& m = ShownMenu(s);
    m.ToggleTapticEnabled();
    m.ToggleTapticEnabled();
    EXPECT_FALSE(m.tapticEnabled);
    EXPECT_EQ(s.saved().Get(keys::TapticEnabled, 1), 0);
    EXPECT_TRUE(MenuScene::Active(m.vibrateSprites[0]));
    EXPECT_FALSE(MenuScene::Active(m.vibrateSprites[1]));
}

// Leaving endless mode brings back the level that was current when it was entered.
TEST(MainMenu, GameModeSwitchAndBack) {
    auto store = engine::Store::InMemory();
    store->Set(keys::CurrentLevel, 7);
    store->Set(keys::MaxLevelReached, 9);
    // The two best scores differ, so the label reveals which mode's value it shows.
    store->Set(keys::BestScore, 120);
    store->Set(keys::BestScore_Endless, 45);
    MenuScene s(std::move(store));
    MenuController& m = ShownMenu(s);
    EXPECT_EQ(s.TextOf(m.levelSelectionLabel), "LEVEL 7");
    EXPECT_EQ(s.TextOf(m.bestScoreLabel), "BEST: 120");

    s.Tap("StartMenu/GameModeBtn");
    s.Seconds(1);
    EXPECT_EQ(m.activeGameModeNumber, 1);
    EXPECT_TRUE(s.gc().endlessModeEnabled);
    EXPECT_EQ(s.gc().currentLevel, 1) << "endless mode plays level 1";
    // The level to return to is kept here while endless mode holds the current level at 1.
    EXPECT_EQ(m.backupCurrenLevel, 7);
    EXPECT_EQ(s.TextOf(m.gameModeButtonLabel), "MODE: ENDLESS");
    EXPECT_EQ(s.TextOf(m.levelSelectionLabel), "ENDLESS");
    EXPECT_EQ(s.TextOf(m.bestScoreLabel), "BEST: 45");
    EXPECT_FALSE(MenuScene::Active(m.menu_levelSelectionButton));
    EXPECT_FALSE(MenuScene::Active(m.progressBarContainer));
    // Checked through the hierarchy, since a label whose own flag is on is still hidden when a
    // parent is off.
    for (engine::Handle level : {s.gc().leftLevelLabel, s.gc().rightLevelLabel})
        EXPECT_FALSE(level->ActiveInHierarchy()) << "no level numbers in the endless HUD";

    s.Tap("StartMenu/GameModeBtn");
    s.Seconds(1);
    EXPECT_EQ(m.activeGameModeNumber, 0);
    EXPECT_FALSE(s.gc().endlessModeEnabled);
    EXPECT_EQ(s.gc().currentLevel, 7);
    EXPECT_EQ(s.TextOf(m.gameModeButtonLabel), "MODE: LEVELS");
    EXPECT_EQ(s.TextOf(m.levelSelectionLabel), "LEVEL 7");
    EXPECT_EQ(s.TextOf(m.bestScoreLabel), "BEST: 120");
    EXPECT_TRUE(MenuScene::Active(m.menu_levelSelectionButton));
    EXPECT_TRUE(MenuScene::Active(m.progressBarContainer));
    EXPECT_TRUE(s.gc().leftLevelLabel->ActiveInHierarchy());
}

// --endless before the first round: the menu's switch shows endless mode, and switching back
// brings the saved level.
TEST(MainMenu, EndlessFromTheCommandLineShowsOnTheSwitch) {
    auto store = engine::Store::InMemory();
    store->Set(keys::CurrentLevel, 7);
    MenuScene s(std::move(store));
    RunOptions options;
    options.endless = true;
    // An empty string means the options were accepted. This runs before the first frame, so the
    // mode is already set when the track is laid out and the menu first shows.
    ASSERT_EQ(ConfigureRun(s.scene, options), "");
    MenuController& m = ShownMenu(s);
    EXPECT_TRUE(s.gc().endlessModeEnabled);
    EXPECT_EQ(s.gc().currentLevel, 1);
    EXPECT_EQ(m.activeGameModeNumber, 1);
    EXPECT_EQ(s.TextOf(m.gameModeButtonLabel), "MODE: ENDLESS");
    EXPECT_EQ(s.TextOf(m.levelSelectionLabel), "ENDLESS");
    EXPECT_FALSE(MenuScene::Active(m.progressBarContainer));
    s.Tap("StartMenu/GameModeBtn");
    s.Seconds(1);
    EXPECT_FALSE(s.gc().endlessModeEnabled);
    EXPECT_EQ(s.gc().currentLevel, 7);
    EXPECT_EQ(s.TextOf(m.gameModeButtonLabel), "MODE: LEVELS");
}

TEST(MainMenu, ShopButtonOpensAndClosesTheShopScreen) {
    auto store = engine::Store::InMemory();
    store->Set(keys::GemCount, 12);
    MenuScene s(std::move(store));
    MenuController& m = ShownMenu(s);
    // The shop button is in the settings column, so the column has to be opened for the tap.
    m.ToggleSettings();
    s.Seconds(0.5);
    s.Tap("StartMenu/SettingsColumn/ShopBtn");
    s.Seconds(1);
    EXPECT_TRUE(MenuScene::Active(m.ballShopGO));
    // Screen and camera trade x values: open is 0 and -25, closed is -25 and 0. The camera moves
    // the opposite way from the level selection, which is at 25.
    EXPECT_NEAR(m.ballShopGO->LocalPosition().x, 0, 1e-4);
    EXPECT_NEAR(m.mainCam->LocalPosition().x, -25, 1e-4);
    EXPECT_EQ(s.TextOf(m.gemCountLabel), "X 12");
    EXPECT_FALSE(MenuScene::Active(m.startMenu));
    s.Tap("BallShop/BackButton");
    s.Seconds(1);
    EXPECT_FALSE(MenuScene::Active(m.ballShopGO));
    EXPECT_NEAR(m.ballShopGO->LocalPosition().x, -25, 1e-4);
    EXPECT_NEAR(m.mainCam->LocalPosition().x, 0, 1e-4);
    EXPECT_TRUE(MenuScene::Active(m.startMenu));
}

} // namespace
} // namespace game::menutest
