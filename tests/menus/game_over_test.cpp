// The finish banner and the game-over screen as the run drives them, the new-game control, and
// the second-chance pulse with its count-down.
#include "menu_fixture.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

namespace game::menutest {
namespace {

std::unique_ptr<MenuScene> InRound(int level, bool endless = false,
                                   std::string_view override = {}) {
    auto store = engine::Store::InMemory();
    store->Set(keys::CurrentLevel, level);
    store->Set(keys::MaxLevelReached, level);
    auto s = std::make_unique<MenuScene>(std::move(store), engine::Screen{}, override);
    s->Frames(1);
    if (endless) s->Tap("StartMenu/GameModeBtn");
    s->Seconds(0.5);
    s->Tap("StartGameCollider");
    s->Frames(2);
    EXPECT_FALSE(s->gc().gameOver);
    return s;
}

void SetProgress(MenuScene& s, float fraction) {
    s.gc().trackPercentageBar->SetLocalScale({fraction * 38, 1, 1});
}

float LocalY(engine::Handle h) {
    return h.Get()->LocalPosition().y;
}

struct CrashCase {
    bool endless;
    float progress;
    const char* result;
};

class CrashResult : public ::testing::TestWithParam<CrashCase> {};

// The result label as the run fills it, on the screen that opens one second after the crash.
TEST_P(CrashResult, GameOverScreenOpensASecondAfterTheCrash) {
    const CrashCase& c = GetParam();
    auto s = InRound(2, c.endless);
    MenuController& m = s->menu();
    EXPECT_FALSE(MenuScene::Active(m.startGameCollider)) << "the round hid the menu";
    s->gc().HitObstacle();
    SetProgress(*s, c.progress);
    s->GameSeconds(0.95);
    EXPECT_FALSE(MenuScene::Active(m.gameOver_screen));
    s->GameSeconds(0.1);
    ASSERT_TRUE(MenuScene::Active(m.gameOver_screen));
    EXPECT_EQ(s->TextOf(s->gc().gameOverPercentageLabel), c.result);
    EXPECT_FALSE(MenuScene::Active(m.gameOver_secondChance)) << "no advert is ever ready yet";
    EXPECT_FALSE(s->gc().didShowSecondChance);
    s->GameSeconds(0.85);
    EXPECT_NEAR(m.gameOver_screen->LocalPosition().x, 0, 1e-3);
    EXPECT_NEAR(m.mainCam->LocalPosition().x, -25, 1e-3);
    EXPECT_NEAR(LocalY(m.gameOver_newGame), -15, 1e-3) << "the new-game control waits 1 s";
    s->GameSeconds(1.2);
    EXPECT_NEAR(LocalY(m.gameOver_newGame), -2.8f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Modes, CrashResult,
                         ::testing::Values(CrashCase{false, 0.579f, "57% COMPLETED"},
                                           CrashCase{false, 0.9999f, "99% COMPLETED"},
                                           CrashCase{false, 0, "0% COMPLETED"},
                                           CrashCase{true, 0.5f, "WELL DONE!"}));

TEST(GameOverScreen, NewGameReturnsToTheMainMenu) {
    auto s = InRound(2);
    MenuController& m = s->menu();
    s->gc().AddScore(30);
    s->gc().HitObstacle();
    s->GameSeconds(3.1);
    s->Tap("GameOverScreen/Front/NewGameBtn");
    EXPECT_TRUE(s->gc().gameOver);
    EXPECT_EQ(s->gc().score, 0);
    EXPECT_FALSE(MenuScene::Active(m.gameOver_screen));
    EXPECT_TRUE(MenuScene::Active(m.startMenu));
    EXPECT_TRUE(MenuScene::Active(m.startGameCollider));
    s->GameSeconds(1);
    EXPECT_EQ(s->TextOf(m.bestScoreLabel), "BEST: 30");
    EXPECT_EQ(m.mainCam->Position().x, 0) << "the reset placed the camera again";
}

// The banner names the level just completed while the run moves on to the next one.
TEST(FinishBanner, NamesTheCompletedLevelThenTheResetBringsTheMenu) {
    auto s = InRound(4);
    MenuController& m = s->menu();
    s->gc().HitFinish();
    EXPECT_TRUE(MenuScene::Active(m.finishScreen));
    EXPECT_TRUE(m.showingCompleteScreen);
    EXPECT_EQ(s->TextOf(m.finish_levelXLabel), "LEVEL 4");
    EXPECT_EQ(s->gc().currentLevel, 5);
    EXPECT_EQ(s->TextOf(m.finish_completeLabel), "COMPLETED!");
    EXPECT_EQ(m.finish_levelXLabel->LocalScale().x, 0);
    s->GameSeconds(1.2);
    EXPECT_GT(m.finish_levelXLabel->LocalScale().x, 0) << "pops in after 1 s";
    EXPECT_EQ(m.finish_completeLabel->LocalScale().x, 0) << "and the second after 1.5 s";
    s->GameSeconds(1.6);
    EXPECT_NEAR(m.finish_levelXLabel->LocalScale().x, 1, 1e-4);
    EXPECT_TRUE(MenuScene::Active(m.finishScreen));
    s->GameSeconds(0.3);
    EXPECT_FALSE(MenuScene::Active(m.finishScreen)) << "the reset 3 s after the finish hides it";
    EXPECT_FALSE(m.showingCompleteScreen);
    EXPECT_TRUE(MenuScene::Active(m.startMenu));
    EXPECT_EQ(s->TextOf(m.levelSelectionLabel), "LEVEL 5");
}

// Each beat is multiplied by the time scale in force, so the count-down reads 3, 2, 1, 0 at the
// same real times whatever the speed: 2 after 1.16 s, 1 after 2.48 s, 0 after 3.8 s.
TEST(SecondChance, CountsDownInRealTimeAtAnySpeed) {
    for (float timeScale : {1.0f, 2.0f}) {
        SCOPED_TRACE(timeScale);
        auto s = InRound(2);
        MenuController& m = s->menu();
        s->gc().HitObstacle();
        s->GameSeconds(1.5);
        s->scene.time().SetTimeScale(timeScale);
        m.gameOver_secondChance->SetActive(true);
        m.gameOver_countDownTimer = 3;
        m.AnimateSecondChance();
        auto label = [&] { return s->TextOf(m.gameOver_countDownLabel); };
        const std::pair<double, const char*> beats[] = {
            {1.1, "3"}, {1.22, "2"}, {2.42, "2"}, {2.54, "1"}, {3.74, "1"}};
        double at = 0;
        for (auto [when, expected] : beats) {
            s->Seconds(when - at);
            at = when;
            EXPECT_EQ(label(), expected) << "at " << when << " s";
        }
        EXPECT_TRUE(MenuScene::Active(m.gameOver_secondChance));
        s->Seconds(0.12);
        EXPECT_EQ(label(), "0");
        EXPECT_FALSE(MenuScene::Active(m.gameOver_secondChance)) << "the offer is gone at 0";
    }
}

TEST(SecondChance, TappingTheOfferTakesItAwayAndEndsThePulse) {
    // Without the ad layer's controller there is no advert to wait for.
    auto s = InRound(2, false, R"({"objects": {"AdController": {"active": false}}})");
    MenuController& m = s->menu();
    s->gc().HitObstacle();
    s->GameSeconds(1.8); // the screen has slid in
    float timeScale = s->scene.time().TimeScale();
    m.gameOver_secondChance->SetActive(true);
    m.gameOver_countDownTimer = 3;
    m.AnimateSecondChance();
    s->GameSeconds(0.5);
    s->Tap("GameOverScreen/SecondChance");
    EXPECT_FALSE(MenuScene::Active(m.gameOver_secondChance));
    s->GameSeconds(3);
    EXPECT_EQ(m.gameOver_countDownTimer, 2) << "the pending beat lowers it once, then stops";
    EXPECT_EQ(s->scene.time().TimeScale(), timeScale) << "no advert was shown: nothing froze";
}

// The granted reward starts the run's count-down on the menu's object, which hides the screen
// and revives the run.
TEST(SecondChance, RewardRevivesTheRunAfterTheCountDown) {
    auto s = InRound(2);
    MenuController& m = s->menu();
    s->gc().HitObstacle();
    s->GameSeconds(1.5);
    s->scene.time().SetTimeScale(1); // as the advert's close sets it
    m.RewardedVideoForReviveSuccess();
    EXPECT_FALSE(MenuScene::Active(m.gameOver_screen));
    EXPECT_TRUE(s->gc().gameOver);
    s->Seconds(2.3);
    EXPECT_FALSE(s->gc().gameOver);
    EXPECT_TRUE(s->gc().playerBall->ActiveSelf());
}

} // namespace
} // namespace game::menutest
