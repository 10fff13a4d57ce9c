/*
 * Turns the launch's settings into the one ad layer a scene holds: the service that answers ad
 * requests and the identifiers that go with it. Installing checks the identifiers first, reads the
 * test network's own settings only when that network will run, then stores both parts together.
 * Bad input takes one of two ways: a malformed identifier is logged and the launch goes on without
 * ads, while a malformed test setting throws before the scene's layer is touched. Readers go
 * through Ads, which puts an ads-off service in place when there is none, so they need no null
 * check.
 */
#include "platform/ads/ad_setup.h"

#include "platform/ads/ads_off.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/usage_error.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace engine {

namespace {
// Compares against ASCII ranges directly, so the result does not depend on the locale as
// std::isalnum would.
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// An empty value means not set and takes the fallback. It is caught before Parse, which gives
// nullopt for empty text and would turn an unset chance into a UsageError.
AdChance ChanceSetting(const Settings& settings, std::string_view name, AdChance fallback) {
    std::string text = settings.Get(name, "");
    if (text.empty()) return fallback;
    std::optional<AdChance> chance = AdChance::Parse(text);
    if (!chance)
        throw UsageError("setting " + std::string(name) + ": \"" + text +
                         "\" is not always, never, a probability from 0 to 1 or a sequence "
                         "of 0 and 1 such as 1,0,0");
    return *chance;
}

double SecondsSetting(const Settings& settings, std::string_view name, double fallback,
                      bool negativeAllowed = false) {
    double value = settings.GetNumber(name, fallback);
    // isfinite is needed because NaN is not less than 0 and would pass the sign test alone. NaN
    // and infinity are refused even when negativeAllowed is set.
    if (!std::isfinite(value) || (!negativeAllowed && value < 0))
        throw UsageError("setting " + std::string(name) + ": " + std::to_string(value) +
                         " is not a number of seconds from 0 up");
    return value;
}

// The type under which the scene keeps the layer. It is local to this file, so other code reaches
// the layer through Ads and gets a non-null service.
struct AdLayerSlot {
    AdLayer layer;
};
} // namespace

bool IsValidSdkKey(std::string_view key) {
    return key.size() == 86 && std::all_of(key.begin(), key.end(), IsKeyChar);
}

bool IsValidAdUnit(std::string_view unit) {
    return unit.size() == 16 && std::all_of(unit.begin(), unit.end(), IsLowerHex);
}

// NOTE: the key's value is never part of a message, only the setting's name.
AdUnits ReadAdUnits(const Settings& settings, bool& valid) {
    AdUnits units{settings.Get("ads_sdk_key", ""), settings.Get("ads_banner_unit", ""),
                  settings.Get("ads_interstitial_unit", ""), settings.Get("ads_rewarded_unit", "")};
    valid = true;
    // Logs the first problem only, since valid is false for later calls. A bad key together with a
    // bad banner unit gives one line, about the key.
    auto fail = [&valid](const std::string& line) {
        if (valid) log::Line(line + "; ads are off for this launch");
        valid = false;
    };
    if (!IsValidSdkKey(units.sdkKey))
        fail("setting ads_sdk_key is not 86 letters, digits, \"-\" and \"_\"");
    const std::pair<const char*, const std::string*> named[] = {
        {"ads_banner_unit", &units.banner},
        {"ads_interstitial_unit", &units.interstitial},
        {"ads_rewarded_unit", &units.rewarded}};
    for (const auto& [name, unit] : named) {
        if (!IsValidAdUnit(*unit))
            fail("setting " + std::string(name) + " (\"" + *unit +
                 "\") is not 16 lower-case hex digits");
    }
    return units;
}

TestAdNetworkConfig ReadTestAdNetworkConfig(const Settings& settings, uint64_t seed) {
    // Starts from the struct's defaults. The timing and reward settings pass the field's current
    // value as their fallback, so a default changed in the struct applies here too.
    TestAdNetworkConfig c;
    c.seed = seed;
    c.initSeconds = SecondsSetting(settings, "ads_test_init_seconds", c.initSeconds, true);
    int64_t consent = settings.GetInt("ads_test_consent_state", 2);
    // Checked before the cast, which would otherwise accept a number that names no state.
    if (consent < 0 || consent > 2)
        throw UsageError("setting ads_test_consent_state: " + std::to_string(consent) +
                         " is not 0 (not determined), 1 (applies) or 2 (does not apply)");
    c.consentState = static_cast<ConsentDialogState>(consent);
    c.loadSeconds = SecondsSetting(settings, "ads_test_load_seconds", c.loadSeconds);
    double rate = settings.GetNumber("ads_test_fill_rate", 1);
    // A negated range, so that NaN is refused: it fails both comparisons, whereas rate < 0 || rate
    // > 1 would let it through.
    if (!(rate >= 0 && rate <= 1))
        throw UsageError("setting ads_test_fill_rate: " + std::to_string(rate) +
                         " is not a probability from 0 to 1");
    // The ends become Always and Never, which take nothing from the random stream. With a rate of
    // 0.5 and a banner fill of "1,0,0", the banner follows its sequence while the other two kinds
    // draw at 0.5.
    AdChance shared = rate >= 1   ? AdChance::Always()
                      : rate <= 0 ? AdChance::Never()
                                  : AdChance::Probability(rate);
    c.bannerFill = ChanceSetting(settings, "ads_test_banner_fill", shared);
    c.interstitialFill = ChanceSetting(settings, "ads_test_interstitial_fill", shared);
    c.rewardedFill = ChanceSetting(settings, "ads_test_rewarded_fill", shared);
    c.interstitialDisplayFailure =
        ChanceSetting(settings, "ads_test_interstitial_display_failure", AdChance::Never());
    c.rewardedDisplayFailure =
        ChanceSetting(settings, "ads_test_rewarded_display_failure", AdChance::Never());
    c.hiddenAfterDisplayFailure = settings.GetBool("ads_test_hidden_after_display_failure", false);
    c.interstitialCloseSeconds =
        SecondsSetting(settings, "ads_test_interstitial_close_seconds", c.interstitialCloseSeconds);
    c.interstitialOpenSeconds =
        SecondsSetting(settings, "ads_test_interstitial_open_seconds", c.interstitialOpenSeconds);
    c.rewardedSeconds = SecondsSetting(settings, "ads_test_rewarded_seconds", c.rewardedSeconds);
    c.reward.label = settings.Get("ads_test_reward_label", c.reward.label);
    c.reward.amount = static_cast<int>(settings.GetInt("ads_test_reward_amount", c.reward.amount));
    return c;
}

AdLayer& Ads(Scene& scene) {
    AdLayer& layer = scene.Service<AdLayerSlot>().layer;
    // Also covers a null service handed to InstallAds. A reference to the service lasts only until
    // the next InstallAds, which destroys the one it replaces.
    if (!layer.service) layer.service = std::make_unique<AdsOff>(scene);
    return layer;
}

// Asked every frame by the bots: the network's class is final, so its exact type is the whole
// test, far cheaper than a cast that walks the class tree.
const TestAdScreen* TestAdScreenOf(Scene& scene) {
    AdService& service = *Ads(scene).service;
    if (typeid(service) != typeid(TestAdNetwork)) return nullptr;
    return &static_cast<TestAdNetwork&>(service).ScreenState();
}

// The identifiers are read even when the test network is switched off, so a malformed one is still
// logged and the layer still receives them as set.
void InstallAds(Scene& scene, const Settings& settings, uint64_t seed) {
    bool valid = false;
    AdUnits units = ReadAdUnits(settings, valid);
    std::unique_ptr<AdService> service;
    if (!settings.GetBool("ads_test_network", true)) {
        log::Line("ads_test_network is false and this device has no other ad service: ads are "
                  "off for this launch");
    } else if (valid) {
        service = std::make_unique<TestAdNetwork>(scene, ReadTestAdNetworkConfig(settings, seed));
    }
    if (!service) service = std::make_unique<AdsOff>(scene);
    InstallAds(scene, std::move(service), std::move(units));
}

void InstallAds(Scene& scene, std::unique_ptr<AdService> service, AdUnits units) {
    AdLayer& layer = scene.Service<AdLayerSlot>().layer;
    layer.service = std::move(service);
    layer.units = std::move(units);
}

} // namespace engine
