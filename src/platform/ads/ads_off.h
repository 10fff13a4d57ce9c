#pragma once
// The ad service when ads are off for a launch (a setting of the ad layer is not valid): every
// request does nothing, no rewarded ad is ever ready, and no event ever comes, so the service
// never reports that it started. Requests are still traced, so a trace shows what the game
// asked.
#include "platform/ads/ad_service.h"

namespace engine {

class AdsOff final : public AdService {
public:
    using AdService::AdService;

protected:
    void DoSetSdkKey(const std::string&) override {}
    void DoInitialize() override {}
    ConsentDialogState DoGetConsentDialogState() override { return ConsentDialogState::Unknown; }
    void DoSetHasUserConsent(bool) override {}
    void DoCreateBanner(const std::string&, BannerPosition) override {}
    void DoShowBanner(const std::string&) override {}
    void DoSetBannerBackgroundColor(const std::string&, Color) override {}
    void DoLoadInterstitial(const std::string&) override {}
    void DoShowInterstitial(const std::string&) override {}
    void DoLoadRewardedAd(const std::string&) override {}
    bool DoIsRewardedAdReady(const std::string&) override { return false; }
    void DoShowRewardedAd(const std::string&) override {}
};

} // namespace engine
