// The ad flow in the shipped game with the local test ad network: the start-up sequence under
// each consent state, the interstitial pacing over real rounds, the second-chance revive end to
// end, the soft-locks a rewarded ad that never shows would cause, and the bound on retries.
#include "ad_game.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

namespace game::adtest {
namespace {

using engine::AdKind;

// --- start-up and consent ---------------------------------------------------------------------

// When the first loads and the banner come, by the consent state the network reports and the
// saved "DidShowGDPR". Until the consent screen exists, the test answers it by writing the key.
TEST(AdFlow, FirstLoadsAndTheBannerWaitForConsentWhereItApplies) {
    struct Case {
        const char* name;
        const char* consentState;
        int didShowGdpr;
        bool waits;
    };
    const Case cases[] = {
        {"does not apply", "2", 0, false},
        {"not determined", "0", 0, false},
        {"applies, a later launch", "1", 1, false},
        {"applies, the first launch", "1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = engine::Store::InMemory();
        store->Set(keys::DidShowGDPR, c.didShowGdpr);
        game::test::GameSceneOptions options;
        options.store = std::move(store);
        AdGame g({{"ads_test_consent_state", c.consentState}}, std::move(options));
        g.s.Seconds(5);
        uint64_t initialized = g.trace.First("initialized");
        ASSERT_NE(initialized, 0u);
        if (!c.waits) {
            // 0.1 s of game time at scale 1 ends in the 7th frame after the event's.
            EXPECT_EQ(g.trace.First("load interstitial"), initialized + 7);
            EXPECT_TRUE(g.network().BannerVisible());
            continue;
        }
        EXPECT_EQ(g.trace.Count("load interstitial"), 0);
        EXPECT_EQ(g.trace.Count("create banner"), 0);
        EXPECT_FALSE(g.network().BannerVisible());
        uint64_t answered = g.Frame();
        g.s.store().Set(keys::DidShowGDPR, 1); // the consent screen closes
        g.s.Seconds(2);
        uint64_t loads = g.trace.First("load interstitial");
        // Polls fall every 64 frames from the event's; the loads 7 frames after the next one.
        uint64_t nextPoll = initialized + ((answered - initialized) / 64 + 1) * 64;
        EXPECT_EQ(loads, nextPoll + 7);
        EXPECT_TRUE(g.network().BannerVisible());
    }
}

// --- pacing -----------------------------------------------------------------------------------

TEST(AdFlow, TwoFailedRunsOf20SecondsShowNothingAndTheThirdPassesTheGate) {
    AdGame g;
    g.Settle();
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        g.FailedRound(run < 3 ? 20 : 2);
        g.UntilGameOverScreen();
        g.gc().GameOver(); // gives up
        g.s.Frames(2);
        EXPECT_EQ(g.ads().gameOverCount, run < 3 ? run : 0);
        EXPECT_EQ(g.network().ScreenState().open, run == 3);
    }
    EXPECT_EQ(g.trace.Count("gate interstitial"), 3);
    EXPECT_EQ(g.trace.Count("displayed interstitial"), 1);
}

// A finish: the gated show runs 0.3 s of game time later, and passes after more than 45 s.
TEST(AdFlow, AFinishAfterMoreThan45SecondsShowsAnInterstitial03SecondsLater) {
    for (double played : {46.0, 45.0}) {
        SCOPED_TRACE(played);
        AdGame g;
        g.Settle();
        g.gc().StartNewGame();
        g.s.Seconds(played);
        g.gc().HitFinish();
        EXPECT_EQ(g.ads().timeCounter, static_cast<float>(played)) << "exact at 1/64 s frames";
        float scale = g.TimeScale();
        g.GameSeconds(0.3 - 1.5 * kStep * scale);
        EXPECT_EQ(g.trace.Count("gate interstitial"), 0) << "not before 0.3 s";
        g.GameSeconds(2 * kStep * scale);
        EXPECT_EQ(g.trace.Count("gate interstitial"), 1);
        EXPECT_EQ(g.trace.Count("show interstitial"), played > 45 ? 1 : 0);
        EXPECT_EQ(g.ads().gameOverCount, 0) << "a finish is no failed run";
    }
}

// Displayed: both counters 0. Refused (none loaded): both stay and go on growing.
TEST(AdFlow, CountersAfterADisplayedAndAfterARefusedShow) {
    for (bool fills : {true, false}) {
        SCOPED_TRACE(fills ? "displayed" : "refused");
        AdGame g(SettingList{{"ads_test_interstitial_fill", fills ? "always" : "never"}});
        g.Settle();
        for (int i = 0; i < 3; ++i) {
            g.FailedRound(4);
            g.UntilGameOverScreen();
            g.gc().GameOver();
            g.s.Frames(2);
        }
        EXPECT_EQ(g.trace.Count("show interstitial"), 1);
        EXPECT_EQ(g.ads().gameOverCount, fills ? 0 : 3);
        EXPECT_EQ(g.ads().timeCounter, fills ? 0.0f : 12.0f);
    }
}

// Only play counts: not the menu, not the game-over screen, not the ad, not the count-down; a
// revived run counts both its stretches.
TEST(AdFlow, OnlyTheStretchesOfPlayCountARevivedRunBoth) {
    AdGame g;
    g.Settle();
    g.s.Seconds(7); // on the menu
    g.FailedRound(10);
    g.UntilGameOverScreen();
    ASSERT_TRUE(g.Offered());
    g.s.Seconds(0.5);
    g.TapAt(*g.menu().ScreenPointOf("SecondChance"));
    ASSERT_TRUE(g.network().ScreenState().open);
    ASSERT_TRUE(g.s.FramesUntil([&] { return !g.gc().gameOver; })) << "revived";
    EXPECT_EQ(g.ads().timeCounter, 10);
    g.s.Seconds(6);
    g.gc().HitObstacle();
    EXPECT_EQ(g.ads().timeCounter, 16);
}

// --- the revive -------------------------------------------------------------------------------

// Watched to its end: frozen while it plays, then scale 1, the count-down 3, 2, 1 and the run
// goes on where it stopped.
TEST(AdFlow, WatchingTheRewardedAdToItsEndRevivesAfterTheCountDown) {
    AdGame g;
    g.Settle();
    g.FailedRound(3);
    g.UntilGameOverScreen();
    ASSERT_TRUE(g.Offered()) << "a rewarded ad is ready";
    EXPECT_TRUE(g.gc().didShowSecondChance);
    g.s.Seconds(0.5);
    g.TapAt(*g.menu().ScreenPointOf("SecondChance"));
    EXPECT_EQ(g.TimeScale(), 0);
    EXPECT_FALSE(g.Offered());
    g.s.Seconds(4.9); // the ad's count-down: 5 s of real time
    EXPECT_EQ(g.TimeScale(), 0);
    EXPECT_FALSE(g.gc().reviveCountDownRunning);
    g.s.Seconds(0.2);
    EXPECT_EQ(g.TimeScale(), 1);
    EXPECT_TRUE(g.gc().reviveCountDownRunning);
    EXPECT_TRUE(g.log.Has("OnRewardedVideoReceivedRewardEvent for ad unit id 2c3d4e5f60718293 "
                          "currency:revive amount:1"));
    EXPECT_FALSE(g.BallActive());
    g.s.Seconds(2.3); // 3, 2, 1 for 0.75 s each
    EXPECT_TRUE(g.BallActive());
    EXPECT_FALSE(g.gc().gameOver);
    EXPECT_EQ(g.trace.Count("state revive"), 1);
    EXPECT_EQ(g.trace.Count("load rewarded"), 2) << "the next one loads";
}

// Closed early: scale 1, no revive, the game-over screen stays; a new load starts.
TEST(AdFlow, ClosingTheRewardedAdEarlyRevivesNothing) {
    AdGame g;
    g.Settle();
    g.FailedRound(3);
    g.UntilGameOverScreen();
    g.s.Seconds(0.5); // the screen slides in
    g.TapAt(*g.menu().ScreenPointOf("SecondChance"));
    g.s.Seconds(1);
    int loads = g.trace.Count("load rewarded");
    g.TapAt(g.network().ScreenState().closePoint);
    g.s.Frames(2);
    EXPECT_EQ(g.TimeScale(), 1);
    EXPECT_FALSE(g.ads().doRevive);
    EXPECT_EQ(g.trace.Count("reward rewarded"), 0);
    EXPECT_EQ(g.trace.Count("load rewarded"), loads + 1);
    g.s.Seconds(8);
    EXPECT_FALSE(g.gc().reviveCountDownRunning);
    EXPECT_FALSE(g.BallActive());
    EXPECT_TRUE(g.menu().gameOver_screen->ActiveSelf()) << "giving up is the way on";
    EXPECT_TRUE(g.menu().ScreenPointOf("NewGameBtn"));
}

// No rewarded ad ready: no offer in that run, and the check itself starts a load.
TEST(AdFlow, NoRewardedAdReadyMeansNoOfferAndALoad) {
    AdGame g(SettingList{{"ads_test_rewarded_fill", "never"}});
    g.Settle();
    g.FailedRound(3);
    int loads = g.trace.Count("load rewarded");
    g.UntilGameOverScreen();
    EXPECT_FALSE(g.Offered());
    EXPECT_FALSE(g.gc().didShowSecondChance);
    EXPECT_EQ(g.trace.Count("load rewarded"), loads + (g.ads().RewardedLoadInFlight() ? 1 : 0));
    EXPECT_TRUE(g.ads().RewardedLoadInFlight() || g.trace.Count("load rewarded") > loads ||
                g.trace.Count("load_failed rewarded") > 0);
}

// --- soft-locks mended ------------------------------------------------------------------------

// The offer was made with an ad ready, yet it never shows: it fails to display, or it was gone
// by the tap (used up elsewhere), and no hidden event follows. The game must not stay frozen.
TEST(AdFlow, ARewardedAdThatNeverShowsLeavesNoFrozenGame) {
    for (const char* how : {"display failure", "gone by the tap", "failure then hidden"}) {
        SCOPED_TRACE(how);
        std::string name = how;
        SettingList settings;
        if (name != "gone by the tap")
            settings.push_back({"ads_test_rewarded_display_failure", "always"});
        if (name == "failure then hidden")
            settings.push_back({"ads_test_hidden_after_display_failure", "true"});
        AdGame g(settings);
        g.Settle();
        g.FailedRound(3);
        g.UntilGameOverScreen();
        ASSERT_TRUE(g.Offered());
        g.s.Seconds(0.5);                // the screen slides in
        if (name == "gone by the tap") { // shown and closed behind the game's back
            g.network().ShowRewardedAd(g.ads()._rewardedVideoAdUnit);
            g.TapAt(g.network().ScreenState().closePoint);
            g.s.Frames(2);
            ASSERT_FALSE(g.network().IsRewardedAdReady(g.ads()._rewardedVideoAdUnit));
        }
        g.TapAt(*g.menu().ScreenPointOf("SecondChance"));
        EXPECT_EQ(g.TimeScale(), 0);
        g.s.Frames(3);
        EXPECT_EQ(g.TimeScale(), 1);
        EXPECT_FALSE(g.ads().doRevive);
        // The new-game control's slide, started with the screen, runs on: the player can leave.
        g.s.Seconds(3);
        engine::Object* newGame = g.menu().gameOver_newGame.Get();
        EXPECT_NEAR(newGame->LocalPosition().y, -2.8f, 0.01f);
        ASSERT_TRUE(g.menu().ScreenPointOf("NewGameBtn"));
        g.TapAt(*g.menu().ScreenPointOf("NewGameBtn"));
        g.s.Frames(2);
        EXPECT_EQ(g.trace.Count("state game_over"), 1);
        EXPECT_EQ(g.trace.Count("state revive"), 0);
    }
}

// --- retries ----------------------------------------------------------------------------------

// Offline, 1,000 game overs: one load in flight and one retry pending per kind, no more. Once
// they stop, one load of each kind every 5 s, as a single chain runs.
TEST(AdFlow, AThousandGameOversWithNoFillKeepOneRetryChainPerKind) {
    AdGame g(SettingList{{"ads_test_fill_rate", "0"}});
    g.Settle();
    for (int i = 0; i < 1000; ++i) {
        g.gc().StartNewGame();
        g.s.Frames(2);
        g.gc().HitObstacle();
        g.UntilGameOverScreen();
        g.gc().GameOver();
        g.s.Frames(2);
        ASSERT_LE(g.network().LoadsInFlight(AdKind::Interstitial), 1);
        ASSERT_LE(g.network().LoadsInFlight(AdKind::Rewarded), 1);
    }
    EXPECT_EQ(g.trace.Count("displayed interstitial"), 0);
    g.trace.lines.clear();
    g.s.Seconds(60);
    // A chain: the load's 0.5 s, then the 5 s retry, in game time at the menu's scale of 0.8:
    // 6.875 s of real time, 440 frames (give or take the frames the answers take).
    for (const char* load : {"load interstitial", "load rewarded"}) {
        SCOPED_TRACE(load);
        std::vector<uint64_t> frames;
        for (const auto& line : g.trace.lines)
            if (line.text == load) frames.push_back(line.frame);
        ASSERT_GE(frames.size(), 8u);
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_NEAR(static_cast<double>(frames[i] - frames[i - 1]), 440, 2);
    }
}

} // namespace
} // namespace game::adtest
