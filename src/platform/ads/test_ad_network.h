#pragma once
// The local test ad network: the desktop and headless ad service. It needs no network and no
// outside service, yet runs the whole ad flow a phone's ad service runs: it starts after a
// delay and reports a consent dialog state, loads ads with a latency and a fill of its
// settings, shows a banner strip at the bottom of the screen, a full-screen interstitial with a
// close control that appears after a short wait, and a full-screen rewarded ad with a visible
// count-down, after which the reward is granted (closing it early grants nothing). In a window
// (or any draw of the scene) it draws those ads over the game; headless the same state machine
// runs and nothing is drawn.
//
// Contract:
// - Waits for the start and for loads run in game time (the scaled frame time: a time scale of 0
//   holds them). How long a full-screen ad stays open, and its close control's wait, run in the
//   frame's unscaled time, because the game freezes its time while a rewarded ad plays.
// - Random draws (fill by probability, display failure by probability) come from a stream of
//   its own seeded from the run's seed, never from the scene's: a seeded run replays byte for
//   byte, and the track is the same with or without ads.
// - It steps once per frame in the service-answers phase (a pump of the scene's service
//   answers), before any behaviour runs: a tap on an open ad or on the banner goes to the ad and
//   is taken from the frame's input, so the game never sees it.
// - A show request for a banner that was not created shows nothing and writes one log line; a
//   banner is never retried. A show request for a full-screen ad with none loaded, or while
//   another is open, raises display-failed (and hidden, if so set).
#include "platform/ads/ad_service.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/view/drawable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

// When a load fills, or a show fails: "always", "never", a probability from 0 to 1 drawn from
// the network's stream, or a scripted sequence of 1 (yes) and 0 (no) separated by commas,
// taken in order and started again from its first entry when used up.
class AdChance {
public:
    static AdChance Always() { return AdChance(Mode::Always); }
    static AdChance Never() { return AdChance(Mode::Never); }
    static AdChance Probability(double p) {
        AdChance chance(Mode::Probability);
        chance.probability_ = p;
        return chance;
    }
    // nullopt for text that is none of the forms above.
    static std::optional<AdChance> Parse(std::string_view text);

    bool Draw(Random& random);

private:
    enum class Mode : uint8_t { Always, Never, Probability, Sequence };
    explicit AdChance(Mode mode) : mode_(mode) {}
    Mode mode_;
    double probability_ = 0;
    std::vector<bool> sequence_;
    size_t next_ = 0;
};

struct TestAdNetworkConfig {
    uint64_t seed = 1;
    double initSeconds = 1; // below 0: the service never reports that it started
    ConsentDialogState consentState = ConsentDialogState::DoesNotApply;
    double loadSeconds = 0.5;
    AdChance bannerFill = AdChance::Always();
    AdChance interstitialFill = AdChance::Always();
    AdChance rewardedFill = AdChance::Always();
    AdChance interstitialDisplayFailure = AdChance::Never();
    AdChance rewardedDisplayFailure = AdChance::Never();
    bool hiddenAfterDisplayFailure = false;
    double interstitialCloseSeconds = 1.5; // until its close control appears
    double interstitialOpenSeconds = 5;    // then it closes by itself
    double rewardedSeconds = 5;            // the count-down until the reward
    AdReward reward{"revive", 1};
};

// What a full-screen test ad shows now, for the game's own bots and the tests (a person sees
// it on the screen). Screen pixels, origin top-left.
struct TestAdScreen {
    bool open = false;
    AdKind kind = AdKind::Interstitial;
    bool closeShown = false;
    Vec2 closePoint;        // the close control's centre, while shown
    double secondsLeft = 0; // rewarded: of the count-down
};

class TestAdNetwork final : public AdService {
public:
    // Error codes of its failure events.
    static constexpr int kNoFill = 204;
    static constexpr int kNotInitialized = -1;
    static constexpr int kNotReady = -24;
    static constexpr int kDisplayFailed = -23;

    TestAdNetwork(Scene& scene, TestAdNetworkConfig config);
    ~TestAdNetwork() override;

    const TestAdScreen& ScreenState() const { return screen_; }
    bool BannerVisible() const;
    int LoadsInFlight(AdKind kind) const;

    // The banner and the open full-screen ad, in the overlay pass nearest the UI camera (added
    // to the scene's screen overlays while the network lives).
    void AppendOverlay(DrawList& list) const;

protected:
    void DoSetSdkKey(const std::string& key) override;
    void DoInitialize() override;
    ConsentDialogState DoGetConsentDialogState() override { return config_.consentState; }
    void DoSetHasUserConsent(bool consent) override { hasUserConsent_ = consent; }
    void DoCreateBanner(const std::string& unit, BannerPosition position) override;
    void DoShowBanner(const std::string& unit) override;
    void DoSetBannerBackgroundColor(const std::string& unit, Color color) override;
    void DoLoadInterstitial(const std::string& unit) override;
    void DoShowInterstitial(const std::string& unit) override;
    void DoLoadRewardedAd(const std::string& unit) override;
    bool DoIsRewardedAdReady(const std::string& unit) override;
    void DoShowRewardedAd(const std::string& unit) override;

private:
    struct Slot {
        bool loading = false;
        bool loaded = false;
        double loadLeft = 0;
    };
    struct Banner {
        std::string unit;
        Slot load;
        bool visible = false;
        Color background{1, 1, 1, 1};
    };
    struct OpenAd {
        AdKind kind;
        std::string unit;
        double elapsed = 0;
    };
    struct Rect {
        Vec2 min, max; // pixels
        bool Contains(Vec2 p) const {
            return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
        }
    };

    void Step();
    void StepLoads(AdKind kind, std::map<std::string, Slot>& slots, double dt);
    void FinishLoad(AdKind kind, const std::string& unit, Slot& slot);
    void StepOpenAd(double realDt);
    void StepBannerTap();
    void Close(bool byUser);
    void StartLoad(AdKind kind, std::map<std::string, Slot>& slots, const std::string& unit);
    void Show(AdKind kind, std::map<std::string, Slot>& slots, const std::string& unit);
    AdChance& FillOf(AdKind kind);
    void UpdateScreen();
    Rect BannerRect() const;
    Rect CloseRect() const;
    bool CloseShown() const;

    // Drawing, in screen pixels (see test_ad_overlay.cpp).
    void DrawBanner(DrawList& list) const;
    void DrawFullScreen(DrawList& list) const;

    TestAdNetworkConfig config_;
    Random random_;
    bool keySet_ = false;
    bool initializing_ = false;
    bool initialized_ = false;
    double initLeft_ = 0;
    bool hasUserConsent_ = false;
    std::map<std::string, Slot> interstitials_;
    std::map<std::string, Slot> rewardeds_;
    std::optional<Banner> banner_;
    std::optional<OpenAd> open_;
    TestAdScreen screen_;
    std::shared_ptr<const Drawable> overlay_;
    int pump_ = 0; // its turn in every service-answers phase
};

} // namespace engine
