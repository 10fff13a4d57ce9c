/*
 * Drives the ad service through load, show and answer cycles, and feeds the results back into the
 * game. Creation copies the unit ids, subscribes to the service's events and starts it; the
 * initialized event then starts a routine that waits for consent before the first loads. Two
 * in-flight flags, set by the fetch methods and cleared by the load events, stop loads from
 * overlapping. The play clock and the failed-run count gate interstitials, and only a display
 * event resets them. For a revive, the reward event sets doRevive and the close event consumes it.
 */
#include "ads/ad_controller.h"

#include "ads/cross_promo_view.h"
#include "menus/menu_controller.h"
#include "platform/ads/ad_setup.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"

namespace game {

using engine::ConsentDialogState;

AdController* AdController::adControllerInstance = nullptr;

AdController::AdController() {
    // These names are the ones RetryLater passes to Invoke, so a renamed method needs its string
    // changed in both places.
    Expose("FetchInterstitial", [this] { FetchInterstitial(); });
    Expose("FetchRewarded", [this] { FetchRewarded(); });
}

AdController::~AdController() {
    // A later controller may have taken over the pointer in Created; the test keeps this
    // destructor from clearing that one.
    if (adControllerInstance == this) adControllerInstance = nullptr;
}

// The const_cast reaches the non-const scene from a const method. The service pointer is
// dereferenced without a test, so the ad layer must have its service in place before the first
// call.
engine::AdService& AdController::Service() const {
    return *engine::Ads(const_cast<AdController*>(this)->scene()).service;
}

void AdController::Created() {
    adControllerInstance = this;
    const engine::AdUnits& units = engine::Ads(scene()).units;
    _bannerAdUnit = units.banner;
    _interstitialAdUnit = units.interstitial;
    _rewardedVideoAdUnit = units.rewarded;
    // Handlers go in before the service starts, so an initialized event raised during Initialize
    // still finds its listener and the loads still begin.
    RegisterHandlers();
    InitializeAds();
}

// One handler per event, in the service's order; never taken back.
void AdController::RegisterHandlers() {
    engine::AdEvents& e = Service().Events();
    e.sdkInitialized += [this](const auto& c) { OnSdkInitializedEvent(c); };
    e.bannerLoaded += [this](const auto& u) { OnBannerAdLoadedEvent(u); };
    e.bannerLoadFailed += [this](const auto& u, int code) { OnBannerAdFailedEvent(u, code); };
    e.bannerClicked += [this](const auto& u) { OnBannerAdClickedEvent(u); };
    e.bannerExpanded += [this](const auto& u) { OnBannerAdExpandedEvent(u); };
    e.bannerCollapsed += [this](const auto& u) { OnBannerAdCollapsedEvent(u); };
    e.interstitialLoaded += [this](const auto& u) { OnInterstitialLoadedEvent(u); };
    e.interstitialLoadFailed +=
        [this](const auto& u, int code) { OnInterstitialFailedEvent(u, code); };
    e.interstitialDisplayed += [this](const auto& u) { OnInterstitialShownEvent(u); };
    e.interstitialDisplayFailed +=
        [this](const auto& u, int code) { OnInterstitialDisplayFailedEvent(u, code); };
    e.interstitialHidden += [this](const auto& u) { OnInterstitialDismissedEvent(u); };
    e.interstitialClicked += [this](const auto& u) { OnInterstitialClickedEvent(u); };
    e.rewardedLoaded += [this](const auto& u) { OnRewardedVideoLoadedEvent(u); };
    e.rewardedLoadFailed +=
        [this](const auto& u, int code) { OnRewardedVideoFailedEvent(u, code); };
    e.rewardedDisplayed += [this](const auto& u) { OnRewardedVideoShownEvent(u); };
    e.rewardedClicked += [this](const auto& u) { OnRewardedVideoClickedEvent(u); };
    e.rewardedDisplayFailed +=
        [this](const auto& u, int code) { OnRewardedVideoFailedToPlayEvent(u, code); };
    e.rewardReceived +=
        [this](const auto& u, const auto& r) { OnRewardedVideoReceivedRewardEvent(u, r); };
    e.rewardedHidden += [this](const auto& u) { OnRewardedVideoClosedEvent(u); };
}

// Needs the key set before Initialize.
void AdController::InitializeAds() {
    Service().SetSdkKey(engine::Ads(scene()).units.sdkKey);
    Service().Initialize();
}

// Called by the consent screen as it closes, with the adverts choice alone; the analytics choice
// does not come through here.
void AdController::GDPRConsent(bool consent) {
    Service().SetHasUserConsent(consent);
}

// --- start-up ---------------------------------------------------------------------------------

void AdController::OnSdkInitializedEvent(const engine::SdkConfiguration& configuration) {
    ConsentDialogState state = configuration.consentDialogState;
    engine::log::Line("Is GDPR applicable: " + std::string(engine::ConsentDialogStateName(state)));
    if (state == ConsentDialogState::Applies) {
        if (MenuController* menu = MenuController::menuCInstance) menu->CheckAndShowGDPRPopup();
    }
    // Started whether or not consent applies; the routine itself decides if there is anything to
    // wait for.
    StartRoutine(WaitAndLoadAds());
}

engine::Routine AdController::WaitAndLoadAds() {
    for (;;) {
        bool applies = Service().GetConsentDialogState() == ConsentDialogState::Applies;
        // Where consent applies and DidShowGDPR is still 0, the loop looks again every second.
        // Where it does not apply, or a past launch saved the flag, it ends on the first pass and
        // the loads start 0.1 s later.
        if (!applies || SavedState(scene()).Get(keys::DidShowGDPR, 0) != 0) break;
        co_await engine::WaitSeconds(kConsentPollSeconds);
    }
    co_await engine::WaitSeconds(kFirstLoadWaitSeconds);
    FetchInterstitial();
    FetchRewarded();
    CreateBanner();
    ShowBanner();
    CrossPromoView::Init(scene());
}

// --- play clock and pacing --------------------------------------------------------------------

void AdController::SetStartRoundTime() {
    startRountTime = static_cast<float>(time().RealTimeSinceStartup());
}

// Adds the span since SetStartRoundTime: started at 100 and stopped at 130, it adds 30. The start
// is not cleared, so each stop needs its own start before it, or the earlier span is counted
// again.
void AdController::StopCountingRoundTime() {
    timeCounter += static_cast<float>(time().RealTimeSinceStartup()) - startRountTime;
}

void AdController::IncreaseGameOverCount() {
    ++gameOverCount;
}

// Returns at once. The gate is judged after the wait, so play time or failed runs added meanwhile
// still count.
void AdController::ShowInterstitial(float waitTime) {
    StartRoutine(DelayedInterstitial(waitTime));
}

// A wait of 0 resumes on the next frame.
engine::Routine AdController::DelayedInterstitial(float waitTime) {
    if (waitTime > 0) {
        co_await engine::WaitSeconds(waitTime);
    } else {
        co_await engine::NextFrame();
    }
    ShowInterstitial();
}

// Readiness is not asked first: a show without a loaded interstitial is the service's to
// refuse, and the counters stay until one is displayed.
void AdController::ShowInterstitial() {
    // Either condition is enough: 20 s with 3 failed runs passes, 30 s with 2 does not, and
    // exactly 45 s with 2 does not either.
    bool passed = timeCounter > kPlayTimeThreshold || gameOverCount >= kFailedRunThreshold;
    // Traced before the early return, so refusals are recorded as well as passes.
    TraceGate(passed);
    if (!passed) return;
    Service().ShowInterstitial(_interstitialAdUnit);
    // Gets the next ad on its way even if the show was refused for want of a loaded one; does
    // nothing while a load is in flight.
    FetchInterstitial();
}

void AdController::TraceGate(bool passed) {
    if (engine::TraceSink* trace = scene().trace()) {
        trace->Event("ad", {{"what", "gate"},
                            {"unit", "interstitial"},
                            {"time", double{timeCounter}},
                            {"count", int64_t{gameOverCount}},
                            {"passed", passed}});
    }
}

// --- loads ------------------------------------------------------------------------------------

void AdController::FetchInterstitial() {
    if (isLoadingInterstitial) return; // the one in flight answers for both
    // Set before the call: if the service answered within it, setting the flag afterwards would
    // leave it on and block later fetches.
    isLoadingInterstitial = true;
    Service().LoadInterstitial(_interstitialAdUnit);
}

void AdController::FetchRewarded() {
    if (isLoadingRewarded) return;
    isLoadingRewarded = true;
    Service().LoadRewardedAd(_rewardedVideoAdUnit);
}

// A delayed call of the method by name, unless one is pending already.
void AdController::RetryLater(const char* method) {
    // A failure at second 0 books a call for second 5; another at second 2 finds that call pending
    // and leaves its time alone.
    if (!IsInvoking(method)) Invoke(method, kRetrySeconds);
}

// --- banner -----------------------------------------------------------------------------------

void AdController::CreateBanner() {
    Service().CreateBanner(_bannerAdUnit, engine::BannerPosition::BottomCenter);
}

void AdController::ShowBanner() {
    Service().ShowBanner(_bannerAdUnit);
    Service().SetBannerBackgroundColor(_bannerAdUnit, {1, 1, 1, 1});
}

// --- rewarded revive --------------------------------------------------------------------------

bool AdController::CheckIncentivizedAvailable() {
    if (Service().IsRewardedAdReady(_rewardedVideoAdUnit)) return true;
    FetchRewarded();
    return false;
}

void AdController::ShowRewardedForRevive() {
    Service().ShowRewardedAd(_rewardedVideoAdUnit);
}

void AdController::SetTimeScale(float scale) {
    time().SetTimeScale(scale, true);
}

// --- event handlers ---------------------------------------------------------------------------

void AdController::OnBannerAdLoadedEvent(const std::string&) {}
void AdController::OnBannerAdFailedEvent(const std::string&, int) {}
void AdController::OnBannerAdClickedEvent(const std::string&) {}
void AdController::OnBannerAdExpandedEvent(const std::string&) {}
void AdController::OnBannerAdCollapsedEvent(const std::string&) {}

void AdController::OnInterstitialLoadedEvent(const std::string&) {
    isLoadingInterstitial = false;
}

void AdController::OnInterstitialFailedEvent(const std::string&, int) {
    // Cleared before the retry is booked, because FetchInterstitial returns early while the flag
    // is set.
    isLoadingInterstitial = false;
    RetryLater("FetchInterstitial");
}

void AdController::OnInterstitialShownEvent(const std::string&) {
    // Reset here and not at the request: with 50 s played and a refused show, the next run adds to
    // the 50 and the gate stays open.
    timeCounter = 0;
    gameOverCount = 0;
}

void AdController::OnInterstitialDisplayFailedEvent(const std::string&, int) {
    FetchInterstitial();
}

void AdController::OnInterstitialDismissedEvent(const std::string&) {
    // Often finds the load that ShowInterstitial requested still in flight, and then adds nothing.
    FetchInterstitial();
}

void AdController::OnInterstitialClickedEvent(const std::string&) {}

void AdController::OnRewardedVideoLoadedEvent(const std::string&) {
    isLoadingRewarded = false;
}

void AdController::OnRewardedVideoFailedEvent(const std::string&, int) {
    isLoadingRewarded = false;
    RetryLater("FetchRewarded");
}

void AdController::OnRewardedVideoShownEvent(const std::string&) {}
void AdController::OnRewardedVideoClickedEvent(const std::string&) {}

// The ad never came: nothing else would ever lift the freeze the revive request set.
void AdController::OnRewardedVideoFailedToPlayEvent(const std::string&, int) {
    FetchRewarded();
    SetTimeScale(1);
    doRevive = false;
}

void AdController::OnRewardedVideoReceivedRewardEvent(const std::string& adUnitId,
                                                      const engine::AdReward& reward) {
    engine::log::Line("OnRewardedVideoReceivedRewardEvent for ad unit id " + adUnitId +
                      " currency:" + reward.label + " amount:" + std::to_string(reward.amount));
    engine::Audio::Of(scene()).Play("reward");
    // Only notes the reward; the revive itself waits for the close event, when the ad no longer
    // covers the game.
    doRevive = true;
}

void AdController::OnRewardedVideoClosedEvent(const std::string&) {
    // Time runs again whether or not a reward came, and before the menu is told of the revive. An
    // ad closed without a reward does only this and the next fetch.
    SetTimeScale(1);
    if (doRevive) {
        if (MenuController* menu = MenuController::menuCInstance)
            menu->RewardedVideoForReviveSuccess();
        // Cleared even when there is no menu, so one reward cannot revive a later run.
        doRevive = false;
    }
    FetchRewarded();
}

} // namespace game
