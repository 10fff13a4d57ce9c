#pragma once
// A recording fake of the ad service: every request the game makes, in order, as "what kind"
// ("load interstitial", "show rewarded", ...), with the frame it was made in; readiness as the
// test sets it; and every event raised when the test says, through the real queue (so handlers
// still run in the next service-answers phase).
#include "platform/ads/ad_service.h"
#include "platform/core/scene.h"

#include <string>
#include <vector>

namespace game::adtest {

class RecordingAdService final : public engine::AdService {
public:
    using engine::AdService::AdService;

    struct Request {
        uint64_t frame;
        std::string what;
    };
    std::vector<Request> requests;
    bool rewardedReady = false;
    bool noFill = false; // every load is answered by a failure (in the next phase)
    engine::ConsentDialogState consentState = engine::ConsentDialogState::DoesNotApply;
    std::string keyGiven;
    engine::Color bannerBackground;

    std::vector<std::string> Whats() const {
        std::vector<std::string> out;
        for (const Request& r : requests)
            out.push_back(r.what);
        return out;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const Request& r : requests)
            n += r.what == what ? 1 : 0;
        return n;
    }
    // Frames of the requests named `what`.
    std::vector<uint64_t> FramesOf(const std::string& what) const {
        std::vector<uint64_t> out;
        for (const Request& r : requests)
            if (r.what == what) out.push_back(r.frame);
        return out;
    }

    // --- raising, as the service would -------------------------------------------------------
    void Initialized(engine::ConsentDialogState state) { RaiseSdkInitialized({state}); }
    void Loaded(engine::AdKind kind, const std::string& unit) { RaiseLoaded(kind, unit); }
    void LoadFailed(engine::AdKind kind, const std::string& unit) {
        RaiseLoadFailed(kind, unit, 204);
    }
    void Displayed(engine::AdKind kind, const std::string& unit) { RaiseDisplayed(kind, unit); }
    void DisplayFailed(engine::AdKind kind, const std::string& unit) {
        RaiseDisplayFailed(kind, unit, -23);
    }
    void Hidden(engine::AdKind kind, const std::string& unit) { RaiseHidden(kind, unit); }
    void Reward(const std::string& unit, engine::AdReward reward) {
        RaiseRewardReceived(unit, std::move(reward));
    }

protected:
    void Note(std::string what) { requests.push_back({scene().Frame(), std::move(what)}); }
    void DoSetSdkKey(const std::string& key) override {
        keyGiven = key;
        Note("set_key");
    }
    void DoInitialize() override { Note("initialize"); }
    engine::ConsentDialogState DoGetConsentDialogState() override { return consentState; }
    void DoSetHasUserConsent(bool consent) override {
        Note(consent ? "consent yes" : "consent no");
    }
    void DoCreateBanner(const std::string&, engine::BannerPosition) override {
        Note("create banner");
    }
    void DoShowBanner(const std::string&) override { Note("show banner"); }
    void DoSetBannerBackgroundColor(const std::string&, engine::Color color) override {
        bannerBackground = color;
        Note("background banner");
    }
    void DoLoadInterstitial(const std::string& unit) override {
        Note("load interstitial");
        if (noFill) LoadFailed(engine::AdKind::Interstitial, unit);
    }
    void DoShowInterstitial(const std::string&) override { Note("show interstitial"); }
    void DoLoadRewardedAd(const std::string& unit) override {
        Note("load rewarded");
        if (noFill) LoadFailed(engine::AdKind::Rewarded, unit);
    }
    bool DoIsRewardedAdReady(const std::string&) override { return rewardedReady; }
    void DoShowRewardedAd(const std::string&) override { Note("show rewarded"); }
};

} // namespace game::adtest
