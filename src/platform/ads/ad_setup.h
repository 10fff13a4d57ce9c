#pragma once
// The ad layer of a launch, from the settings: the SDK key, the three ad unit identifiers and
// the test network's behaviour.
//
// Settings (declared with their defaults in assets/settings.json):
// - `ads_sdk_key`: 86 letters, digits, "-" and "_"; a secret, never logged or traced.
// - `ads_banner_unit`, `ads_interstitial_unit`, `ads_rewarded_unit`: 16 lower-case hex digits.
// - `ads_test_network` (true: the local test network; false: ads off).
// - `ads_test_init_seconds` (below 0: never starts), `ads_test_consent_state` (0, 1, 2),
//   `ads_test_load_seconds`, `ads_test_fill_rate` (0..1, the fill of every unit whose own fill
//   is ""), `ads_test_banner_fill`, `ads_test_interstitial_fill`, `ads_test_rewarded_fill`
//   ("always", "never", a probability, or a sequence such as "1,0,0"),
//   `ads_test_interstitial_display_failure`, `ads_test_rewarded_display_failure` (the same
//   forms), `ads_test_hidden_after_display_failure`, `ads_test_interstitial_close_seconds`,
//   `ads_test_interstitial_open_seconds`, `ads_test_rewarded_seconds`,
//   `ads_test_reward_label`, `ads_test_reward_amount`.
//
// The key and the unit identifiers are checked for their format; an invalid one turns ads off
// for the launch with one log line naming the setting (never its value, for the key). An
// invalid test-network setting is a UsageError naming it, as any malformed setting.
#include "platform/ads/ad_service.h"
#include "platform/ads/test_ad_network.h"
#include "platform/data/settings.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct AdUnits {
    std::string sdkKey;
    std::string banner;
    std::string interstitial;
    std::string rewarded;
};

bool IsValidSdkKey(std::string_view key);
bool IsValidAdUnit(std::string_view unit);

// The unit identifiers and the key as set; `valid` false (after its log line) when one of them
// is malformed.
AdUnits ReadAdUnits(const Settings& settings, bool& valid);

TestAdNetworkConfig ReadTestAdNetworkConfig(const Settings& settings, uint64_t seed);

// The ad layer of a scene: its service and the identifiers the game hands it.
struct AdLayer {
    std::unique_ptr<AdService> service;
    AdUnits units;
};

// The scene's ad layer. Until one is installed the service is ads off (no events, nothing
// ready), so a scene without ads set up plays on as if the device had none.
AdLayer& Ads(Scene& scene);

// Installs the ad layer of this launch from the settings: the test network, or ads off when
// `ads_test_network` is false or the key or a unit identifier is malformed.
void InstallAds(Scene& scene, const Settings& settings, uint64_t seed);
// What the scene's test ad network shows now, or nullptr when its ad service is another.
const TestAdScreen* TestAdScreenOf(Scene& scene);

// Installs a service of the caller's (tests: a recording fake).
void InstallAds(Scene& scene, std::unique_ptr<AdService> service, AdUnits units);

} // namespace engine
