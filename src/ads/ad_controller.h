#pragma once
// The ad controller: the one scene object that owns the game's advertising. At creation it
// registers for every event of the ad service and starts the service; once the service is
// ready (and the consent screen answered where consent applies) it loads the first
// interstitial and rewarded ads and shows the banner at the bottom. During play it sums the
// time actually spent running (real time, unscaled) and counts failed runs; at the end of a
// run it shows an interstitial only when more than 45 s of play or at least 3 failed runs have
// passed since the last one was displayed. It serves the rewarded ad of the second-chance
// revive.
//
// Reached through `AdController::adControllerInstance`. Handlers reachable by name (delayed
// calls): "FetchInterstitial", "FetchRewarded".
//
// Guarantees beyond the plain sequence:
// - At most one load in flight and at most one pending retry per ad kind: a failed load is
//   retried once, 5 s of game time later; extra fetches while one is in flight or pending add
//   nothing, so an offline launch never multiplies its loads.
// - A rewarded ad that fails to display (none loaded after all, or it expired between the
//   readiness check and the tap) puts the time scale back to 1 and drops any pending revive:
//   the game never stays frozen behind an ad that never came.
#include "platform/ads/ad_service.h"
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"

#include <string>

namespace game {

class AdController final : public engine::Behaviour {
public:
    static constexpr float kPlayTimeThreshold = 45; // more than this, strictly
    static constexpr int kFailedRunThreshold = 3;   // at least this
    static constexpr float kRetrySeconds = 5;
    static constexpr float kConsentPollSeconds = 1;
    static constexpr float kFirstLoadWaitSeconds = 0.1f;

    // The single instance; set by the creation step, cleared when it is destroyed.
    static AdController* adControllerInstance;

    AdController();
    ~AdController() override;

    // --- fields, in declaration order ---------------------------------------------------
    float timeCounter = 0; // play since the last displayed interstitial, real seconds
    bool doRevive = false; // a reward was granted; consumed when that ad closes
    float startRountTime = 0;
    int gameOverCount = 0; // failed runs since the last displayed interstitial
    std::string _bannerAdUnit;
    std::string _interstitialAdUnit;
    std::string _rewardedVideoAdUnit;

    // --- lifecycle ----------------------------------------------------------------------
    void Created() override;

    // --- operations ---------------------------------------------------------------------
    void InitializeAds();
    void GDPRConsent(bool consent);
    void ShowInterstitial(float waitTime);
    engine::Routine DelayedInterstitial(float waitTime);
    void ShowInterstitial(); // the gated show
    void FetchInterstitial();
    void FetchRewarded();
    void CreateBanner();
    void ShowBanner();
    bool CheckIncentivizedAvailable();
    void ShowRewardedForRevive();
    engine::Routine WaitAndLoadAds();
    void SetStartRoundTime();
    void StopCountingRoundTime();
    void IncreaseGameOverCount();

    // --- the service's events -----------------------------------------------------------
    void OnSdkInitializedEvent(const engine::SdkConfiguration& configuration);
    void OnBannerAdLoadedEvent(const std::string& adUnitId);
    void OnBannerAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnBannerAdClickedEvent(const std::string& adUnitId);
    void OnBannerAdExpandedEvent(const std::string& adUnitId);
    void OnBannerAdCollapsedEvent(const std::string& adUnitId);
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialShownEvent(const std::string& adUnitId);
    void OnInterstitialDisplayFailedEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnInterstitialClickedEvent(const std::string& adUnitId);
    void OnRewardedVideoLoadedEvent(const std::string& adUnitId);
    void OnRewardedVideoFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedVideoShownEvent(const std::string& adUnitId);
    void OnRewardedVideoClickedEvent(const std::string& adUnitId);
    void OnRewardedVideoFailedToPlayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedVideoReceivedRewardEvent(const std::string& adUnitId,
                                            const engine::AdReward& reward);
    void OnRewardedVideoClosedEvent(const std::string& adUnitId);

    // Loads asked of the service and not yet answered (0 or 1 per kind).
    bool InterstitialLoadInFlight() const { return isLoadingInterstitial; }
    bool RewardedLoadInFlight() const { return isLoadingRewarded; }

private:
    engine::AdService& Service() const;
    void RegisterHandlers();
    void RetryLater(const char* method);
    void SetTimeScale(float scale);
    void TraceGate(bool passed);

    bool isLoadingInterstitial = false;
    bool isLoadingRewarded = false;
};

} // namespace game
