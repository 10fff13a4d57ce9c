// The ad controller alone on a scene, against a recording fake of the ad service, at 1/64 s
// frames (exact in binary, so sums of play time are exact): the creation step, the start-up
// sequence and its consent wait, the play clock and the interstitial gate, loads and their
// bounded retries, the banner, and the rewarded revive's handlers.
#include "ads/ad_controller.h"
#include "platform/ads/ad_setup.h"
#include "platform/core/scene.h"
#include "recording_ad_service.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace game::adtest {
namespace {

using engine::AdKind;
using engine::ConsentDialogState;
using Whats = std::vector<std::string>;

constexpr double kFrame = 1.0 / 64;
const engine::AdUnits kUnits{std::string(86, 'k'), "0a1b2c3d4e5f6071", "1b2c3d4e5f607182",
                             "2c3d4e5f60718293"};

// One launch: a scene with the controller created against the fake, its first frame run.
struct AdLaunch {
    AdLaunch() {
        InstallSavedState(scene, engine::Store::InMemory());
        auto service = std::make_unique<RecordingAdService>(scene);
        ads = service.get();
        engine::InstallAds(scene, std::move(service), kUnits);
        scene.BeginLoad();
        controller = &scene.Create("AdController").Add<AdController>();
        scene.EndLoad();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.RunFrame(clock);
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    // Starts the ads as the service does, with the consent state `state`.
    void Initialize(ConsentDialogState state) {
        ads->consentState = state;
        ads->Initialized(state);
        Frames(1);
    }
    void ClearRequests() { ads->requests.clear(); }

    engine::test::LogCapture log;
    engine::Scene scene;
    engine::FixedClock clock{kFrame};
    RecordingAdService* ads = nullptr;
    AdController* controller = nullptr;
};

class AdControllerTest : public ::testing::Test, public AdLaunch {};

TEST_F(AdControllerTest, CreationRegistersEveryHandlerOnceThenHandsTheKeyAndStarts) {
    EXPECT_EQ(AdController::adControllerInstance, controller);
    EXPECT_EQ(ads->Whats(), (Whats{"set_key", "initialize"}));
    EXPECT_EQ(ads->keyGiven, kUnits.sdkKey);
    const engine::AdEvents& e = ads->Events();
    for (size_t count :
         {e.sdkInitialized.HandlerCount(), e.bannerLoaded.HandlerCount(),
          e.bannerLoadFailed.HandlerCount(), e.bannerClicked.HandlerCount(),
          e.bannerExpanded.HandlerCount(), e.bannerCollapsed.HandlerCount(),
          e.interstitialLoaded.HandlerCount(), e.interstitialLoadFailed.HandlerCount(),
          e.interstitialDisplayed.HandlerCount(), e.interstitialDisplayFailed.HandlerCount(),
          e.interstitialHidden.HandlerCount(), e.interstitialClicked.HandlerCount(),
          e.rewardedLoaded.HandlerCount(), e.rewardedLoadFailed.HandlerCount(),
          e.rewardedDisplayed.HandlerCount(), e.rewardedClicked.HandlerCount(),
          e.rewardedDisplayFailed.HandlerCount(), e.rewardReceived.HandlerCount(),
          e.rewardedHidden.HandlerCount()})
        EXPECT_EQ(count, 1u);
    EXPECT_EQ(controller->_interstitialAdUnit, kUnits.interstitial);
    EXPECT_EQ(controller->timeCounter, 0);
    EXPECT_EQ(controller->gameOverCount, 0);
}

// The start-up sequence's first loads, by consent state and the saved "DidShowGDPR".
TEST_F(AdControllerTest, FirstLoadsComeATenthOfASecondAfterStartUnlessConsentIsAwaited) {
    struct Case {
        ConsentDialogState state;
        int didShowGdpr;
        const char* logged;
        bool loads;
    };
    const Case cases[] = {
        {ConsentDialogState::DoesNotApply, 0, "Is GDPR applicable: DoesNotApply", true},
        {ConsentDialogState::Unknown, 0, "Is GDPR applicable: Unknown", true},
        {ConsentDialogState::Applies, 1, "Is GDPR applicable: Applies", true},
        {ConsentDialogState::Applies, 0, "Is GDPR applicable: Applies", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged + std::string(" DidShowGDPR ") + std::to_string(c.didShowGdpr));
        AdLaunch fresh; // each case its own launch
        SavedState(fresh.scene).Set(keys::DidShowGDPR, c.didShowGdpr);
        fresh.ClearRequests();
        uint64_t initialized = fresh.scene.Frame() + 1;
        fresh.Initialize(c.state);
        EXPECT_TRUE(fresh.log.Has(c.logged));
        fresh.Seconds(5);
        if (!c.loads) {
            EXPECT_EQ(fresh.ads->Count("load interstitial"), 0);
            EXPECT_EQ(fresh.ads->Count("show banner"), 0);
            continue;
        }
        EXPECT_EQ(fresh.ads->Whats(), (Whats{"load interstitial", "load rewarded", "create banner",
                                             "show banner", "background banner"}));
        // 0.1 s is 6.4 frames: the wait ends in the 7th frame after the event's.
        EXPECT_EQ(fresh.ads->requests[0].frame, initialized + 7);
        EXPECT_EQ(fresh.ads->bannerBackground, (engine::Color{1, 1, 1, 1}));
    }
}

// Answered consent is seen at the next one-second poll, and the loads follow 0.1 s later.
TEST_F(AdControllerTest, AnsweredConsentStartsTheLoadsAfterTheNextPoll) {
    uint64_t initialized = scene.Frame() + 1;
    Initialize(ConsentDialogState::Applies);
    ClearRequests();
    Seconds(2.5);
    EXPECT_TRUE(ads->requests.empty());
    SavedState(scene).Set(keys::DidShowGDPR, 1); // the consent screen closes
    Seconds(2);
    ASSERT_FALSE(ads->requests.empty());
    // Polls at the event's frame, then 64 and 128 frames later: the third sees the answer.
    EXPECT_EQ(ads->requests[0].frame, initialized + 3 * 64 + 7);
}

TEST_F(AdControllerTest, OnlyOneStartUpSequencePerInitialisedEvent) {
    Initialize(ConsentDialogState::DoesNotApply);
    Initialize(ConsentDialogState::DoesNotApply);
    Seconds(1);
    EXPECT_EQ(ads->Count("create banner"), 2);
    EXPECT_EQ(ads->Count("load interstitial"), 1) << "the second finds the first in flight";
}

// The gate: more than 45 s of play (strictly), or at least 3 failed runs.
TEST_F(AdControllerTest, TheGatePassesOnMoreThan45SecondsOrThreeFailedRuns) {
    struct Case {
        double playSeconds;
        int failedRuns;
        bool passes;
    };
    const Case cases[] = {
        {45.0, 0, false}, {45.0 + kFrame, 0, true}, {46, 2, true}, {0, 2, false}, {44, 3, true},
        {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playSeconds) + " s, " + std::to_string(c.failedRuns));
        AdLaunch fresh;
        fresh.controller->SetStartRoundTime();
        fresh.Seconds(c.playSeconds);
        fresh.controller->StopCountingRoundTime();
        EXPECT_EQ(fresh.controller->timeCounter, static_cast<float>(c.playSeconds));
        for (int i = 0; i < c.failedRuns; ++i)
            fresh.controller->IncreaseGameOverCount();
        fresh.ClearRequests();
        fresh.controller->ShowInterstitial(0);
        EXPECT_TRUE(fresh.ads->requests.empty()) << "not before the next frame";
        fresh.Frames(1);
        Whats expected;
        if (c.passes) expected = {"show interstitial", "load interstitial"};
        EXPECT_EQ(fresh.ads->Whats(), expected);
    }
}

TEST_F(AdControllerTest, ADelayedShowWaitsItsGameTimeAndTheTimeScaleHoldsIt) {
    for (int i = 0; i < 3; ++i)
        controller->IncreaseGameOverCount();
    ClearRequests();
    scene.time().SetTimeScale(0.5f);
    controller->ShowInterstitial(0.3f); // 0.6 s of real time at half speed
    Seconds(0.6 - 2 * kFrame);
    EXPECT_EQ(ads->Count("show interstitial"), 0);
    Frames(3);
    EXPECT_EQ(ads->Count("show interstitial"), 1);
}

// Only a displayed interstitial resets the counters; a refused show leaves them growing.
TEST_F(AdControllerTest, CountersResetOnlyWhenAnInterstitialIsDisplayed) {
    controller->SetStartRoundTime();
    Seconds(50);
    controller->StopCountingRoundTime();
    controller->IncreaseGameOverCount();
    controller->ShowInterstitial(0);
    Frames(1);
    ads->DisplayFailed(AdKind::Interstitial, kUnits.interstitial);
    Frames(1);
    EXPECT_EQ(controller->timeCounter, 50);
    EXPECT_EQ(controller->gameOverCount, 1);
    ads->Displayed(AdKind::Interstitial, kUnits.interstitial);
    Frames(1);
    EXPECT_EQ(controller->timeCounter, 0);
    EXPECT_EQ(controller->gameOverCount, 0);
}

// A stretch is counted from its start to its end only; time between stretches adds nothing.
TEST_F(AdControllerTest, ThePlayClockSumsOnlyTheStretchesOfPlayInRealTime) {
    scene.time().SetTimeScale(0.25f); // the clock ignores the time scale
    controller->SetStartRoundTime();
    Seconds(20);
    controller->StopCountingRoundTime();
    Seconds(30); // menus, screens, ads
    controller->SetStartRoundTime();
    Seconds(5);
    controller->StopCountingRoundTime();
    EXPECT_EQ(controller->timeCounter, 25);
}

// A failed load is tried again once, 5 s of game time later, and never more than once at a time.
TEST_F(AdControllerTest, AFailedLoadRetriesOnceFiveSecondsLater) {
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        bool inter = kind == AdKind::Interstitial;
        SCOPED_TRACE(inter ? "interstitial" : "rewarded");
        AdLaunch fresh;
        const std::string& unit = inter ? kUnits.interstitial : kUnits.rewarded;
        std::string load = inter ? "load interstitial" : "load rewarded";
        auto fetch = [&] {
            if (inter) {
                fresh.controller->FetchInterstitial();
            } else {
                fresh.controller->FetchRewarded();
            }
        };
        fetch();
        fetch(); // one in flight: nothing more is asked
        EXPECT_EQ(fresh.ads->Count(load), 1);
        fresh.ads->LoadFailed(kind, unit);
        fresh.Frames(1);
        uint64_t failed = fresh.scene.Frame();
        fresh.Seconds(5 - kFrame);
        EXPECT_EQ(fresh.ads->Count(load), 1) << "not before 5 s";
        fresh.Frames(2);
        ASSERT_EQ(fresh.ads->Count(load), 2);
        EXPECT_EQ(fresh.ads->FramesOf(load)[1], failed + 320);
    }
}

// Offline: 1,000 game overs, each asking for both kinds, leave one retry chain per kind: once
// they stop, one load of each kind every 5 s, as a single chain runs.
TEST_F(AdControllerTest, RetriesNeverMultiply) {
    ads->noFill = true;
    for (int i = 0; i < 1000; ++i) {
        controller->IncreaseGameOverCount();
        controller->ShowInterstitial(0); // passes the gate: shows, then loads
        controller->CheckIncentivizedAvailable();
        Seconds(0.5);
    }
    ClearRequests();
    Seconds(60);
    EXPECT_EQ(ads->Count("load interstitial"), 12);
    EXPECT_EQ(ads->Count("load rewarded"), 12);
    std::vector<uint64_t> frames = ads->FramesOf("load rewarded");
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i] - frames[i - 1], 321u) << "5 s, and the failure's frame";
}

TEST_F(AdControllerTest, DisplayFailureAndHiddenInterstitialsLoadAnew) {
    controller->FetchInterstitial();
    ads->Loaded(AdKind::Interstitial, kUnits.interstitial);
    Frames(1);
    ClearRequests();
    ads->DisplayFailed(AdKind::Interstitial, kUnits.interstitial);
    Frames(1);
    EXPECT_EQ(ads->Whats(), Whats{"load interstitial"});
    ads->Loaded(AdKind::Interstitial, kUnits.interstitial);
    Frames(1);
    ads->Hidden(AdKind::Interstitial, kUnits.interstitial);
    Frames(1);
    EXPECT_EQ(ads->Whats(), (Whats{"load interstitial", "load interstitial"}));
}

TEST_F(AdControllerTest, RewardedNotReadyMeansNoOfferAndALoad) {
    ClearRequests();
    ads->rewardedReady = false;
    EXPECT_FALSE(controller->CheckIncentivizedAvailable());
    EXPECT_EQ(ads->Whats(), Whats{"load rewarded"});
    ads->rewardedReady = true;
    EXPECT_TRUE(controller->CheckIncentivizedAvailable());
    EXPECT_EQ(ads->Count("load rewarded"), 1);
}

TEST_F(AdControllerTest, ARewardIsLoggedAndRevivesWhenTheAdCloses) {
    scene.time().SetTimeScale(0);
    ads->Reward(kUnits.rewarded, {"revive", 1});
    Frames(1);
    EXPECT_TRUE(log.Has("OnRewardedVideoReceivedRewardEvent for ad unit id 2c3d4e5f60718293 "
                        "currency:revive amount:1"));
    EXPECT_TRUE(controller->doRevive);
    ClearRequests();
    ads->Hidden(AdKind::Rewarded, kUnits.rewarded);
    Frames(1);
    EXPECT_FALSE(controller->doRevive);
    EXPECT_EQ(scene.time().TimeScale(), 1);
    EXPECT_EQ(ads->Whats(), Whats{"load rewarded"});
}

// The mend: a rewarded ad that never shows lifts the freeze and drops a pending revive.
TEST_F(AdControllerTest, ARewardedDisplayFailureLiftsTheFreeze) {
    controller->doRevive = true;
    scene.time().SetTimeScale(0);
    ClearRequests();
    ads->DisplayFailed(AdKind::Rewarded, kUnits.rewarded);
    Frames(1);
    EXPECT_EQ(scene.time().TimeScale(), 1);
    EXPECT_FALSE(controller->doRevive);
    EXPECT_EQ(ads->Whats(), Whats{"load rewarded"});
}

} // namespace
} // namespace game::adtest
