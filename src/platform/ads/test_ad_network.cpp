/*
 * Simulates an ad service as a small state machine driven by one pump callback per frame.
 * Initialise and load requests mostly set flags and timers, which Step counts down before raising
 * the result events; a show request, or a load request for an ad already loaded, is answered
 * inside the request itself. A full-screen ad passes from loading to loaded to open, and open_
 * holds at most one at a time across both kinds. The SDK key has to be set before initialising,
 * and a load that ends before the start has completed fails. The screen state read by bots is
 * rebuilt from open_ after changes.
 */
#include "platform/ads/test_ad_network.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <charconv>
#include <cmath>

namespace engine {

// --- chances ----------------------------------------------------------------------------------

std::optional<AdChance> AdChance::Parse(std::string_view text) {
    if (text == "always") return Always();
    if (text == "never") return Never();
    if (text.empty()) return std::nullopt;
    // "0" and "1" are left to the sequence branch, where each is a one-entry sequence that repeats
    // for ever without using the random stream. "0.5" and "1.0" are probabilities; "0.5x" is
    // refused because from_chars stops before the end.
    if (text.find(',') == std::string_view::npos && text != "0" && text != "1") {
        double p = -1;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), p);
        if (ec != std::errc() || end != text.data() + text.size() || !(p >= 0 && p <= 1))
            return std::nullopt;
        return Probability(p);
    }
    AdChance chance(Mode::Sequence);
    size_t start = 0;
    // Runs while start equals the size too, so a trailing comma is seen as an empty entry and
    // refused: in "1,0," the last start is 4, the size. In "1,0" start goes 0, 2, 4 and the loop
    // ends past size 3.
    while (start <= text.size()) {
        size_t end = std::min(text.find(',', start), text.size());
        std::string_view entry = text.substr(start, end - start);
        if (entry != "0" && entry != "1") return std::nullopt;
        chance.sequence_.push_back(entry == "1");
        start = end + 1;
    }
    return chance;
}

// Only a probability takes a number from random; the other modes leave the stream where it was, so
// changing a unit from "always" to a probability shifts the later draws of the others.
bool AdChance::Draw(Random& random) {
    switch (mode_) {
    case Mode::Always:
        return true;
    case Mode::Never:
        return false;
    case Mode::Probability:
        return random.Value() < probability_;
    case Mode::Sequence:
        break;
    }
    // Parse is the only maker of a sequence and returns none without an entry, so the index and
    // the remainder are valid. For "1,0,0" next_ goes 0, 1, 2 and back to 0.
    bool yes = sequence_[next_];
    next_ = (next_ + 1) % sequence_.size();
    return yes;
}

// --- the network ------------------------------------------------------------------------------

namespace {
// Its own stream: never the scene's, so the track is the same with or without ads.
constexpr uint64_t kStreamSalt = 0xad5eed0fad5eedULL;

// Lets the scene's overlay list draw the network without owning it. It holds a plain reference, so
// it must not be used after the network is gone.
class Overlay final : public Drawable {
public:
    explicit Overlay(const TestAdNetwork& network) : network_(network) {}
    void AppendTo(DrawList& list) const override { network_.AppendOverlay(list); }

private:
    const TestAdNetwork& network_;
};
} // namespace

// The seed is read from config_, since config has been moved from by then. This relies on config_
// being declared before random_ in the class.
TestAdNetwork::TestAdNetwork(Scene& scene, TestAdNetworkConfig config)
    : AdService(scene), config_(std::move(config)), random_(config_.seed ^ kStreamSalt) {
    auto overlay = std::make_shared<Overlay>(*this);
    overlay_ = overlay;
    scene.Service<ScreenOverlays>().Add(overlay);
    // The callback captures this, so the network must stay at one address and the destructor must
    // remove the pump.
    pump_ = scene.answers().AddPump([this] { Step(); });
}

// NOTE: the network may be torn down with the scene's services, so it touches no service here
// (the overlay list sees it gone through its weak reference); the service answers outlive the
// services.
TestAdNetwork::~TestAdNetwork() {
    scene().answers().RemovePump(pump_);
}

// Showing may be asked for while the banner still loads; it then appears when the load fills.
// After a failed load it stays hidden although visible is set.
bool TestAdNetwork::BannerVisible() const {
    return banner_ && banner_->visible && banner_->load.loaded;
}

int TestAdNetwork::LoadsInFlight(AdKind kind) const {
    if (kind == AdKind::Banner) return banner_ && banner_->load.loading ? 1 : 0;
    const auto& slots = kind == AdKind::Interstitial ? interstitials_ : rewardeds_;
    int n = 0;
    for (const auto& [unit, slot] : slots)
        n += slot.loading ? 1 : 0;
    return n;
}

void TestAdNetwork::DoSetSdkKey(const std::string& key) {
    keySet_ = !key.empty();
}

// A second call does not restart the wait. A call without a key leaves both flags false, so
// initialising again after the key is set does start.
void TestAdNetwork::DoInitialize() {
    if (initializing_ || initialized_) return;
    if (!keySet_) {
        log::Line("test ad network: initialise without an SDK key: the service does not start");
        return;
    }
    if (config_.initSeconds < 0) return; // set up never to start
    initializing_ = true;
    initLeft_ = config_.initSeconds;
}

// --- banner -----------------------------------------------------------------------------------

void TestAdNetwork::DoCreateBanner(const std::string& unit, BannerPosition) {
    // Creating the same unit again changes nothing, even after its load failed. Another unit
    // replaces the banner, hidden and with a white background until set anew.
    if (banner_ && banner_->unit == unit) return;
    banner_ = Banner{unit, {}, false, {1, 1, 1, 1}};
    banner_->load.loading = true;
    banner_->load.loadLeft = config_.loadSeconds;
}

void TestAdNetwork::DoShowBanner(const std::string& unit) {
    if (!banner_ || banner_->unit != unit) {
        log::Line("test ad network: show banner " + unit + " before it was created: nothing shows");
        return;
    }
    banner_->visible = true;
}

void TestAdNetwork::DoSetBannerBackgroundColor(const std::string& unit, Color color) {
    if (banner_ && banner_->unit == unit) banner_->background = color;
}

// --- full-screen ads --------------------------------------------------------------------------

void TestAdNetwork::DoLoadInterstitial(const std::string& unit) {
    StartLoad(AdKind::Interstitial, interstitials_, unit);
}

void TestAdNetwork::DoShowInterstitial(const std::string& unit) {
    Show(AdKind::Interstitial, interstitials_, unit);
}

void TestAdNetwork::DoLoadRewardedAd(const std::string& unit) {
    StartLoad(AdKind::Rewarded, rewardeds_, unit);
}

bool TestAdNetwork::DoIsRewardedAdReady(const std::string& unit) {
    // Uses find so that asking about an unknown unit does not add a slot for it.
    auto it = rewardeds_.find(unit);
    return it != rewardeds_.end() && it->second.loaded;
}

void TestAdNetwork::DoShowRewardedAd(const std::string& unit) {
    Show(AdKind::Rewarded, rewardeds_, unit);
}

// A unit already loading goes on with its one load; one already loaded answers at once.
void TestAdNetwork::StartLoad(AdKind kind, std::map<std::string, Slot>& slots,
                              const std::string& unit) {
    // Creates an idle slot on a unit's first request. A failed load or a shown ad also leaves both
    // flags false, so the next request starts a fresh wait.
    Slot& slot = slots[unit];
    if (slot.loading) return;
    if (slot.loaded) return RaiseLoaded(kind, unit);
    slot.loading = true;
    slot.loadLeft = config_.loadSeconds;
}

void TestAdNetwork::Show(AdKind kind, std::map<std::string, Slot>& slots, const std::string& unit) {
    auto it = slots.find(unit);
    int failure = 0;
    // A request refused because another ad is open leaves loaded set, so this ad can still be
    // shown later.
    if (it == slots.end() || !it->second.loaded || open_) {
        failure = kNotReady;
    } else {
        // Cleared before the failure draw, so a display failure uses the ad up too: the first show
        // gives kDisplayFailed, and a second without a new load gives kNotReady.
        it->second.loaded = false; // an ad is shown once
        AdChance& fails = kind == AdKind::Interstitial ? config_.interstitialDisplayFailure
                                                       : config_.rewardedDisplayFailure;
        if (fails.Draw(random_)) failure = kDisplayFailed;
    }
    if (failure != 0) {
        RaiseDisplayFailed(kind, unit, failure);
        if (config_.hiddenAfterDisplayFailure) RaiseHidden(kind, unit);
        return;
    }
    // Set before the event, so a show request made while it is handled finds an ad open and is
    // refused.
    open_ = OpenAd{kind, unit, 0};
    RaiseDisplayed(kind, unit);
    UpdateScreen();
}

// --- the step ---------------------------------------------------------------------------------

void TestAdNetwork::Step() {
    const Time& time = scene().time();
    double dt = time.DeltaTimeExact();
    // The start is stepped before the loads, so a load whose wait ends in the same step as the
    // start can fill. With a 1 s start and 0.5 s loads, a load requested together with
    // initialising fails with kNotInitialized.
    if (initializing_) {
        initLeft_ -= dt;
        if (initLeft_ <= 0) {
            initializing_ = false;
            initialized_ = true;
            RaiseSdkInitialized({config_.consentState});
        }
    }
    if (banner_ && banner_->load.loading) {
        banner_->load.loadLeft -= dt;
        if (banner_->load.loadLeft <= 0) FinishLoad(AdKind::Banner, banner_->unit, banner_->load);
    }
    StepLoads(AdKind::Interstitial, interstitials_, dt);
    StepLoads(AdKind::Rewarded, rewardeds_, dt);
    if (open_) {
        StepOpenAd(time.UnscaledDeltaTime());
    } else {
        StepBannerTap();
    }
    UpdateScreen();
}

void TestAdNetwork::StepLoads(AdKind kind, std::map<std::string, Slot>& slots, double dt) {
    // std::map keeps its iterators valid on insertion, so a load request made while a result is
    // handled may add a unit during this loop.
    for (auto& [unit, slot] : slots) {
        if (!slot.loading) continue;
        slot.loadLeft -= dt;
        if (slot.loadLeft <= 0) FinishLoad(kind, unit, slot);
    }
}

// Returns a reference because Draw advances a sequence; on a copy each load would read the first
// entry again. Units of one kind share one chance.
AdChance& TestAdNetwork::FillOf(AdKind kind) {
    switch (kind) {
    case AdKind::Interstitial:
        return config_.interstitialFill;
    case AdKind::Rewarded:
        return config_.rewardedFill;
    case AdKind::Banner:
        break;
    }
    return config_.bannerFill;
}

void TestAdNetwork::FinishLoad(AdKind kind, const std::string& unit, Slot& slot) {
    // Cleared before any event, so a retry made while a failure is handled starts a new wait. The
    // start is checked before drawing, so a load that fails for that reason uses up no draw or
    // sequence entry.
    slot.loading = false;
    if (!initialized_) return RaiseLoadFailed(kind, unit, kNotInitialized);
    if (!FillOf(kind).Draw(random_)) return RaiseLoadFailed(kind, unit, kNoFill);
    slot.loaded = true;
    RaiseLoaded(kind, unit);
}

// The open ad takes every tap: on its close control it closes, elsewhere it is a click.
void TestAdNetwork::StepOpenAd(double realDt) {
    Input& input = scene().input();
    // The tap and its position are read before Consume takes them from the frame.
    bool tapped = input.PointerWentDown();
    Vec2 at = input.PointerPosition();
    input.Consume();
    OpenAd& ad = *open_;
    // Tested before this frame's time is added and before the reward: with 5 s needed, 4.99 s
    // elapsed and a 0.02 s frame, a tap on the control closes the ad without a reward. Before an
    // interstitial's control appears, a tap there is a click.
    if (tapped && CloseShown() && CloseRect().Contains(at)) return Close(true);
    if (tapped) RaiseClicked(ad.kind, ad.unit);
    ad.elapsed += realDt;
    if (ad.kind == AdKind::Rewarded && ad.elapsed >= config_.rewardedSeconds) {
        // The reward comes before the hidden event that Close raises. Close empties open_, which
        // ad refers to, so ad must not be used after it.
        RaiseRewardReceived(ad.unit, config_.reward);
        return Close(false);
    }
    if (ad.kind == AdKind::Interstitial && ad.elapsed >= config_.interstitialOpenSeconds)
        Close(false);
}

void TestAdNetwork::Close(bool /*byUser*/) {
    // Copied because the reset destroys the unit string the event needs. open_ is emptied first,
    // so a show request made while the hidden event is handled is not refused as one ad over
    // another.
    OpenAd ad = *open_;
    open_.reset();
    RaiseHidden(ad.kind, ad.unit);
    UpdateScreen();
}

// Consumes the tap only when it lands on a visible banner; other taps stay in the frame's input
// for the game.
void TestAdNetwork::StepBannerTap() {
    Input& input = scene().input();
    if (!BannerVisible() || !input.PointerWentDown()) return;
    if (!BannerRect().Contains(input.PointerPosition())) return;
    input.Consume();
    RaiseClicked(AdKind::Banner, banner_->unit);
}

// The tap test, the bots' screen state and the drawing all ask this, so the control reacts exactly
// when it is shown.
bool TestAdNetwork::CloseShown() const {
    if (!open_) return false;
    // A rewarded ad can always be closed (early, for nothing); an interstitial after a wait.
    return open_->kind == AdKind::Rewarded || open_->elapsed >= config_.interstitialCloseSeconds;
}

// closePoint is filled in even when no control is shown, so readers must check closeShown first. A
// 5 s rewarded ad open for 1.5 s gives secondsLeft 3.5.
void TestAdNetwork::UpdateScreen() {
    screen_.open = open_.has_value();
    screen_.kind = open_ ? open_->kind : AdKind::Interstitial;
    screen_.closeShown = CloseShown();
    Rect close = CloseRect();
    screen_.closePoint = {(close.min.x + close.max.x) / 2, (close.min.y + close.max.y) / 2};
    screen_.secondsLeft = open_ && open_->kind == AdKind::Rewarded
                              ? std::max(0.0, config_.rewardedSeconds - open_->elapsed)
                              : 0;
}

// The standard banner: 50 dp high, the screen's full width, at the bottom.
TestAdNetwork::Rect TestAdNetwork::BannerRect() const {
    // y grows downwards, so the strip's top is the height less its own: if 50 dp is 100 pixels on
    // a 1080 by 1920 screen, it spans y 1820 to 1920.
    const engine::Screen& s = scene().screen();
    auto w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    return {{0, h - s.DpToPixels(50)}, {w, h}};
}

// 48 dp square, 12 dp in from the top right corner.
TestAdNetwork::Rect TestAdNetwork::CloseRect() const {
    // With 2 pixels per dp and a width of 1080, side is 96 and inset 24, giving x 960 to 1056, y
    // 24 to 120 and a centre of (1008, 72).
    const engine::Screen& s = scene().screen();
    float side = s.DpToPixels(48), inset = s.DpToPixels(12);
    auto w = static_cast<float>(s.width);
    return {{w - inset - side, inset}, {w - inset, inset + side}};
}

} // namespace engine
