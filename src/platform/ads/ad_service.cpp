/*
 * Puts tracing and queueing around an ad implementation. A public request writes its trace line
 * and passes on to the matching Do method; a Raise method queues a function on the scene's
 * answers, and only when that function runs is the event traced and given to the handlers.
 * GetConsentDialogState and IsRewardedAdReady differ from the other requests: they return an
 * answer at once, and trace it after asking. A subclass supplies the Do methods and reports back
 * through the Raise methods, so it needs no tracing of its own for either.
 */
#include "platform/ads/ad_service.h"

#include "platform/core/scene.h"

namespace engine {

// Unknown shares the final return with values outside the enum, so a number cast from elsewhere
// still gets a name.
std::string_view ConsentDialogStateName(ConsentDialogState state) {
    switch (state) {
    case ConsentDialogState::Applies:
        return "Applies";
    case ConsentDialogState::DoesNotApply:
        return "DoesNotApply";
    case ConsentDialogState::Unknown:
        break;
    }
    return "Unknown";
}

// These names are the `unit` values in the trace. Banner uses the final return, so a value outside
// the enum would also print as "banner".
std::string_view AdKindName(AdKind kind) {
    switch (kind) {
    case AdKind::Interstitial:
        return "interstitial";
    case AdKind::Rewarded:
        return "rewarded";
    case AdKind::Banner:
        break;
    }
    return "banner";
}

namespace {
// Writes one "ad" line, or nothing when the scene has no trace. `kind` is a pointer so that null
// can mean "about no unit", which leaves the `unit` field out.
void Trace(Scene& scene, std::string_view what, const AdKind* kind,
           std::initializer_list<TraceField> extra = {}) {
    TraceSink* trace = scene.trace();
    if (!trace) return;
    // Room for `what`, `unit` and two extras. The reward event fills all four: what, unit, label,
    // amount. A further extra would be dropped by the bounds test below, so a longer line needs a
    // larger array and another case in the switch.
    TraceField fields[4];
    size_t n = 0;
    fields[n++] = {"what", what};
    if (kind) fields[n++] = {"unit", AdKindName(*kind)};
    for (const TraceField& f : extra) {
        if (n < std::size(fields)) fields[n++] = f;
    }
    switch (n) { // the sink takes an initializer list: spelled out for each length
    case 1:
        trace->Event("ad", {fields[0]});
        break;
    case 2:
        trace->Event("ad", {fields[0], fields[1]});
        break;
    case 3:
        trace->Event("ad", {fields[0], fields[1], fields[2]});
        break;
    default:
        trace->Event("ad", {fields[0], fields[1], fields[2], fields[3]});
        break;
    }
}

// Named objects, because Trace takes the kind by address and an enumerator has none.
constexpr AdKind kBanner = AdKind::Banner;
constexpr AdKind kInterstitial = AdKind::Interstitial;
constexpr AdKind kRewarded = AdKind::Rewarded;
} // namespace

void AdService::TraceRequest(std::string_view what, const AdKind* kind) {
    Trace(scene_, what, kind);
}

// The functions queued by the Raise methods capture `this`, so the service has to be alive when
// the scene runs its answers.
void AdService::Post(std::function<void()> deliver) {
    scene_.answers().Post(std::move(deliver));
}

// --- requests ---------------------------------------------------------------------------------

void AdService::SetSdkKey(const std::string& key) {
    TraceRequest("set_key", nullptr); // NOTE: never the key itself
    DoSetSdkKey(key);
}

void AdService::Initialize() {
    // Traced before the call, as in the other plain requests, so the request's line comes ahead of
    // anything the implementation writes to the trace while handling it.
    TraceRequest("initialize", nullptr);
    DoInitialize();
}

ConsentDialogState AdService::GetConsentDialogState() {
    // Asked first, because the answer is part of the trace line.
    ConsentDialogState state = DoGetConsentDialogState();
    // The state is written as its number, not its name: Applies appears as 1.
    Trace(scene_, "consent_state", nullptr, {{"state", int64_t{static_cast<int>(state)}}});
    return state;
}

void AdService::SetHasUserConsent(bool consent) {
    Trace(scene_, "set_consent", nullptr, {{"consent", consent}});
    DoSetHasUserConsent(consent);
}

void AdService::CreateBanner(const std::string& unit, BannerPosition position) {
    TraceRequest("create", &kBanner);
    DoCreateBanner(unit, position);
}

void AdService::ShowBanner(const std::string& unit) {
    TraceRequest("show", &kBanner);
    DoShowBanner(unit);
}

void AdService::SetBannerBackgroundColor(const std::string& unit, Color color) {
    TraceRequest("background", &kBanner);
    DoSetBannerBackgroundColor(unit, color);
}

void AdService::LoadInterstitial(const std::string& unit) {
    TraceRequest("load", &kInterstitial);
    DoLoadInterstitial(unit);
}

void AdService::ShowInterstitial(const std::string& unit) {
    TraceRequest("show", &kInterstitial);
    DoShowInterstitial(unit);
}

void AdService::LoadRewardedAd(const std::string& unit) {
    TraceRequest("load", &kRewarded);
    DoLoadRewardedAd(unit);
}

bool AdService::IsRewardedAdReady(const std::string& unit) {
    // The order is the same as for the consent state: the line carries the result, so it can only
    // be written after the call.
    bool ready = DoIsRewardedAdReady(unit);
    Trace(scene_, "ready", &kRewarded, {{"ready", ready}});
    return ready;
}

void AdService::ShowRewardedAd(const std::string& unit) {
    TraceRequest("show", &kRewarded);
    DoShowRewardedAd(unit);
}

// --- events -----------------------------------------------------------------------------------

void AdService::RaiseSdkInitialized(SdkConfiguration configuration) {
    // The configuration is captured by value, since the caller's copy may be gone when the queue
    // is run.
    Post([this, configuration] {
        Trace(scene_, "initialized", nullptr,
              {{"state", int64_t{static_cast<int>(configuration.consentDialogState)}}});
        events_.sdkInitialized.Raise(configuration);
    });
}

void AdService::RaiseLoaded(AdKind kind, const std::string& unit) {
    // Capturing `unit` by value copies the string, so the caller's need not outlive this call. The
    // other Raise methods rely on the same copy.
    Post([this, kind, unit] {
        // Traced on delivery, not when raised, and ahead of the handlers. If a handler answers
        // "loaded" with a show request, the trace reads "loaded" and then "show".
        Trace(scene_, "loaded", &kind);
        switch (kind) {
        case AdKind::Banner:
            events_.bannerLoaded.Raise(unit);
            break;
        case AdKind::Interstitial:
            events_.interstitialLoaded.Raise(unit);
            break;
        case AdKind::Rewarded:
            events_.rewardedLoaded.Raise(unit);
            break;
        }
    });
}

void AdService::RaiseLoadFailed(AdKind kind, const std::string& unit, int code) {
    Post([this, kind, unit, code] {
        // The error code goes both to the trace and, unchanged, to the handlers.
        Trace(scene_, "load_failed", &kind, {{"code", int64_t{code}}});
        switch (kind) {
        case AdKind::Banner:
            events_.bannerLoadFailed.Raise(unit, code);
            break;
        case AdKind::Interstitial:
            events_.interstitialLoadFailed.Raise(unit, code);
            break;
        case AdKind::Rewarded:
            events_.rewardedLoadFailed.Raise(unit, code);
            break;
        }
    });
}

void AdService::RaiseClicked(AdKind kind, const std::string& unit) {
    Post([this, kind, unit] {
        Trace(scene_, "clicked", &kind);
        // Clicks exist for all three kinds, so each has its own event here, unlike displayed and
        // hidden below.
        switch (kind) {
        case AdKind::Banner:
            events_.bannerClicked.Raise(unit);
            break;
        case AdKind::Interstitial:
            events_.interstitialClicked.Raise(unit);
            break;
        case AdKind::Rewarded:
            events_.rewardedClicked.Raise(unit);
            break;
        }
    });
}

// A banner has no displayed or hidden event: its kind is not expected here.
void AdService::RaiseDisplayed(AdKind kind, const std::string& unit) {
    Post([this, kind, unit] {
        // The trace line does not depend on the kind: a banner passed here would be traced but
        // would reach no handler.
        Trace(scene_, "displayed", &kind);
        if (kind == AdKind::Interstitial) events_.interstitialDisplayed.Raise(unit);
        if (kind == AdKind::Rewarded) events_.rewardedDisplayed.Raise(unit);
    });
}

void AdService::RaiseDisplayFailed(AdKind kind, const std::string& unit, int code) {
    Post([this, kind, unit, code] {
        Trace(scene_, "display_failed", &kind, {{"code", int64_t{code}}});
        if (kind == AdKind::Interstitial) events_.interstitialDisplayFailed.Raise(unit, code);
        if (kind == AdKind::Rewarded) events_.rewardedDisplayFailed.Raise(unit, code);
    });
}

void AdService::RaiseHidden(AdKind kind, const std::string& unit) {
    // Queued like the rest, so a handler that loads the next ad runs from the scene's answers and
    // not inside the implementation's own callback.
    Post([this, kind, unit] {
        Trace(scene_, "hidden", &kind);
        if (kind == AdKind::Interstitial) events_.interstitialHidden.Raise(unit);
        if (kind == AdKind::Rewarded) events_.rewardedHidden.Raise(unit);
    });
}

void AdService::RaiseBannerExpanded(const std::string& unit) {
    // Only banners expand and collapse, so these two methods take no kind and trace a fixed one.
    Post([this, unit] {
        Trace(scene_, "expanded", &kBanner);
        events_.bannerExpanded.Raise(unit);
    });
}

void AdService::RaiseBannerCollapsed(const std::string& unit) {
    Post([this, unit] {
        Trace(scene_, "collapsed", &kBanner);
        events_.bannerCollapsed.Raise(unit);
    });
}

void AdService::RaiseRewardReceived(const std::string& unit, AdReward reward) {
    Post([this, unit, reward] {
        // The label is passed as a view into the captured reward, which lives as long as this
        // function runs.
        Trace(scene_, "reward", &kRewarded,
              {{"label", std::string_view(reward.label)}, {"amount", int64_t{reward.amount}}});
        events_.rewardReceived.Raise(unit, reward);
    });
}

} // namespace engine
