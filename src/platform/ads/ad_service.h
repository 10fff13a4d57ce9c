#pragma once
// The ad-mediation service, as the game uses it: an SDK key, initialisation with the consent
// dialog's state, the user's consent, one banner, interstitials and rewarded ads, and the events
// the service raises about them.
//
// Contract:
// - Requests are made on the main thread and return at once; what they lead to comes back as
//   events. Every event is queued on the scene's service answers and raised in the frame's
//   service-answers phase, on the main thread, in the order raised: never inside the request
//   that caused it, never inside another behaviour's step.
// - Handlers are added to `Events()` and stay for the life of the service.
// - With a trace installed, every request and every event writes one `ad` line: `what`, and
//   `unit` (banner, interstitial, rewarded) where the request or event is about one. The SDK key
//   is a secret: it never reaches a log or the trace.
#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

// As the service reports it; the names are the ones it prints.
enum class ConsentDialogState : uint8_t { Unknown = 0, Applies = 1, DoesNotApply = 2 };
std::string_view ConsentDialogStateName(ConsentDialogState state);

struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

enum class BannerPosition : uint8_t { BottomCenter };

struct AdReward {
    std::string label;
    int amount = 0;
};

enum class AdKind : uint8_t { Banner, Interstitial, Rewarded };
std::string_view AdKindName(AdKind kind);

// One event of the service: every added handler hears it, in the order added.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(const Args&...)>;
    AdEvent& operator+=(Handler handler) {
        handlers_.push_back(std::move(handler));
        return *this;
    }
    void Raise(const Args&... args) const {
        for (const Handler& handler : handlers_)
            handler(args...);
    }
    size_t HandlerCount() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};

// Every event the game hears from the service. Arguments: the ad unit identifier; a failure
// adds its error code; the reward adds what was granted.
struct AdEvents {
    AdEvent<SdkConfiguration> sdkInitialized;

    AdEvent<std::string> bannerLoaded;
    AdEvent<std::string, int> bannerLoadFailed;
    AdEvent<std::string> bannerClicked;
    AdEvent<std::string> bannerExpanded;
    AdEvent<std::string> bannerCollapsed;

    AdEvent<std::string> interstitialLoaded;
    AdEvent<std::string, int> interstitialLoadFailed;
    AdEvent<std::string> interstitialDisplayed;
    AdEvent<std::string, int> interstitialDisplayFailed;
    AdEvent<std::string> interstitialHidden;
    AdEvent<std::string> interstitialClicked;

    AdEvent<std::string> rewardedLoaded;
    AdEvent<std::string, int> rewardedLoadFailed;
    AdEvent<std::string> rewardedDisplayed;
    AdEvent<std::string> rewardedClicked;
    AdEvent<std::string, int> rewardedDisplayFailed;
    AdEvent<std::string, AdReward> rewardReceived;
    AdEvent<std::string> rewardedHidden;
};

class AdService {
public:
    explicit AdService(Scene& scene) : scene_(scene) {}
    virtual ~AdService() = default;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    AdEvents& Events() { return events_; }

    // Accepted before `Initialize`. The key is never logged or traced.
    void SetSdkKey(const std::string& key);
    // Later raises `sdkInitialized` with the consent dialog's state (or never, if the service
    // cannot start).
    void Initialize();
    // May be asked at any time.
    ConsentDialogState GetConsentDialogState();
    void SetHasUserConsent(bool consent);

    // The banner exists for later show requests once created.
    void CreateBanner(const std::string& unit, BannerPosition position);
    void ShowBanner(const std::string& unit);
    void SetBannerBackgroundColor(const std::string& unit, Color color);

    // Raises loaded or load-failed for the unit.
    void LoadInterstitial(const std::string& unit);
    // Raises displayed and later hidden, or display-failed.
    void ShowInterstitial(const std::string& unit);

    void LoadRewardedAd(const std::string& unit);
    // True when a rewarded ad is loaded and can be shown.
    bool IsRewardedAdReady(const std::string& unit);
    // Raises displayed, then reward-received when the user earned it, then hidden; or
    // display-failed.
    void ShowRewardedAd(const std::string& unit);

protected:
    virtual void DoSetSdkKey(const std::string& key) = 0;
    virtual void DoInitialize() = 0;
    virtual ConsentDialogState DoGetConsentDialogState() = 0;
    virtual void DoSetHasUserConsent(bool consent) = 0;
    virtual void DoCreateBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void DoShowBanner(const std::string& unit) = 0;
    virtual void DoSetBannerBackgroundColor(const std::string& unit, Color color) = 0;
    virtual void DoLoadInterstitial(const std::string& unit) = 0;
    virtual void DoShowInterstitial(const std::string& unit) = 0;
    virtual void DoLoadRewardedAd(const std::string& unit) = 0;
    virtual bool DoIsRewardedAdReady(const std::string& unit) = 0;
    virtual void DoShowRewardedAd(const std::string& unit) = 0;

    // Raising an event: queued, traced and handed to the handlers in the next service-answers
    // phase. Implementations raise only through these.
    void RaiseSdkInitialized(SdkConfiguration configuration);
    void RaiseLoaded(AdKind kind, const std::string& unit);
    void RaiseLoadFailed(AdKind kind, const std::string& unit, int code);
    void RaiseClicked(AdKind kind, const std::string& unit);
    void RaiseDisplayed(AdKind kind, const std::string& unit);
    void RaiseDisplayFailed(AdKind kind, const std::string& unit, int code);
    void RaiseHidden(AdKind kind, const std::string& unit);
    void RaiseBannerExpanded(const std::string& unit);
    void RaiseBannerCollapsed(const std::string& unit);
    void RaiseRewardReceived(const std::string& unit, AdReward reward);

    Scene& scene() const { return scene_; }

private:
    void TraceRequest(std::string_view what, const AdKind* kind);
    void Post(std::function<void()> deliver);

    Scene& scene_;
    AdEvents events_;
};

} // namespace engine
