// The local test ad network on a bare scene, stepped at 1/64 s frames: start-up and the consent
// state it reports, loads with latency and fill, full-screen ads with their close control and
// count-down, the banner, taps taken by an open ad, and events only ever raised in the frame's
// service-answers phase. Its settings are read and checked by the ad layer's set-up.
#include "platform/ads/ad_setup.h"
#include "platform/ads/test_ad_network.h"
#include "platform/core/scene.h"
#include "platform/view/drawable.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Drives a local ad network through a scene one fixed frame at a time and compares what its event
// handlers heard with an exact list. The fixture builds the network, routes events into one record
// stamped with the frame number, and offers helpers that start it, run frames, load and tap. A
// test makes a request, runs frames past the latency and then reads the record, the screen state
// or the trace. The record outlives a rebuilt network, so tests clear it between phases. The last
// tests skip the fixture and install ads from settings on scenes of their own.
constexpr double kFrame = 1.0 / 64;
const std::string kUnit = "1b2c3d4e5f607182";
const std::string kRewardedUnit = "2c3d4e5f60718293";
const std::string kBannerUnit = "0a1b2c3d4e5f6071";

// The `ad` lines of the trace, as "what unit" (or "what").
class AdLines final : public TraceSink {
public:
    // Joins only the text fields, with a space between them, and drops fields of other types, so
    // numbers in the trace cannot upset an exact comparison of lines.
    void Event(std::string_view ev, std::initializer_list<TraceField> fields) override {
        if (ev != "ad") return;
        std::string line;
        for (const TraceField& f : fields) {
            if (auto* text = std::get_if<std::string_view>(&f.value)) {
                if (!line.empty()) line += " ";
                line += *text;
            }
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// Everything the handlers heard, in order, with the frame it was heard in.
struct Heard {
    std::vector<std::string> events;
    // Puts the frame number in front, as in "12 r loaded", so a test can check the frame as well
    // as the order.
    void Note(Scene& scene, const std::string& what) {
        events.push_back(std::to_string(scene.Frame()) + " " + what);
    }
};

class TestAdNetworkTest : public ::testing::Test {
protected:
    // May be called again within one test: the handlers are attached to the new network, while the
    // scene, its frame count and the heard events carry on. The new network is constructed before
    // the assignment destroys the old one.
    void Make(TestAdNetworkConfig config = {}) {
        scene.SetTrace(&trace);
        network = std::make_unique<TestAdNetwork>(scene, std::move(config));
        AdEvents& e = network->Events();
        e.sdkInitialized += [this](const SdkConfiguration& c) {
            // The consent state is recorded as its number, so Applies is heard as "initialized 1".
            Note("initialized " + std::to_string(static_cast<int>(c.consentDialogState)));
        };
        e.interstitialLoaded += [this](const std::string&) { Note("i loaded"); };
        e.interstitialLoadFailed +=
            [this](const std::string&, int code) { Note("i failed " + std::to_string(code)); };
        e.interstitialDisplayed += [this](const std::string&) { Note("i displayed"); };
        e.interstitialDisplayFailed += [this](const std::string&, int code) {
            Note("i display failed " + std::to_string(code));
        };
        e.interstitialHidden += [this](const std::string&) { Note("i hidden"); };
        e.interstitialClicked += [this](const std::string&) { Note("i clicked"); };
        e.rewardedLoaded += [this](const std::string&) { Note("r loaded"); };
        e.rewardedLoadFailed += [this](const std::string&, int) { Note("r failed"); };
        e.rewardedDisplayed += [this](const std::string&) { Note("r displayed"); };
        e.rewardedClicked += [this](const std::string&) { Note("r clicked"); };
        e.rewardedDisplayFailed += [this](const std::string&, int) { Note("r display failed"); };
        e.rewardReceived += [this](const std::string& unit, const AdReward& r) {
            Note("reward " + unit + " " + r.label + " " + std::to_string(r.amount));
        };
        e.rewardedHidden += [this](const std::string&) { Note("r hidden"); };
        e.bannerLoaded += [this](const std::string&) { Note("b loaded"); };
        e.bannerClicked += [this](const std::string&) { Note("b clicked"); };
    }
    // The key has to be set before Initialize; without one the network never reports that it
    // started.
    void Start() {
        network->SetSdkKey("key");
        network->Initialize();
    }
    void Note(const std::string& what) { heard.Note(scene, what); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.RunFrame(clock);
    }
    // Frames until `seconds` of real (unscaled) time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
    // Cuts each entry after its first space, so "12 r loaded" becomes "r loaded" and tests can
    // compare the order without frame numbers.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const std::string& e : heard.events)
            out.push_back(e.substr(e.find(' ') + 1));
        return out;
    }
    // Loads and waits for the answer.
    void LoadRewarded() {
        network->LoadRewardedAd(kRewardedUnit);
        // Runs 34 frames: 32 for the half second of latency and two to spare. With a start delay
        // of 0 this also covers start-up, so a test can call it straight after Start.
        Seconds(0.5 + 2 * kFrame);
    }
    void TapAt(Vec2 p) {
        // The press is only queued here; the frame that follows is the one that handles it.
        scene.input().FeedPointerDown(p);
        Frames(1);
    }

    test::LogCapture log;
    Scene scene;
    FixedClock clock{kFrame};
    AdLines trace;
    Heard heard;
    // Declared last so that it is destroyed first, while the scene it was built on and the record
    // its handlers write to still exist.
    std::unique_ptr<TestAdNetwork> network;
};

TEST_F(TestAdNetworkTest, StartsAfterItsDelayInGameTimeWithTheConsentState) {
    TestAdNetworkConfig config;
    config.initSeconds = 1;
    config.consentState = ConsentDialogState::Applies;
    Make(config);
    Start();
    // Without this frame the count below would be one short, since the first frame adds no time.
    Frames(1);                    // the first frame has no delta
    scene.time().SetTimeScale(0); // game time stands still: so does the start
    Seconds(2);
    EXPECT_TRUE(heard.events.empty());
    scene.time().SetTimeScale(1);
    // 63 frames make 63/64 s of game time, one frame short of the delay. The two frames after the
    // check cross it.
    Seconds(1 - kFrame);
    EXPECT_TRUE(heard.events.empty()) << "not before a second of game time";
    Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"initialized 1"}));
    EXPECT_EQ(network->GetConsentDialogState(), ConsentDialogState::Applies);
}

TEST_F(TestAdNetworkTest, NeverStartsWithoutAKeyOrWhenSetNeverTo) {
    // The first pass has a valid delay but no key; the second has a key but a negative delay,
    // which means never. Five seconds is well past the one-second delay of the first pass.
    for (double initSeconds : {1.0, -1.0}) {
        SCOPED_TRACE(initSeconds);
        heard.events.clear();
        TestAdNetworkConfig config;
        config.initSeconds = initSeconds;
        Make(config);
        if (initSeconds >= 0) {
            network->Initialize(); // no key set
        } else {
            Start();
        }
        Seconds(5);
        EXPECT_TRUE(heard.events.empty());
    }
    EXPECT_TRUE(log.Has("initialise without an SDK key"));
}

// Fill per unit as each form of the setting gives it; a load answers after its latency.
TEST_F(TestAdNetworkTest, LoadsFillByTheirRule) {
    struct Case {
        const char* fill;
        std::vector<bool> expected;
    };
    // A list of ones and zeros is used in order, one entry per load, and starts over at its end:
    // the third load under "1,0" takes the first entry again and fills.
    const Case cases[] = {
        {"always", {true, true, true}},
        {"never", {false, false, false}},
        {"1,0", {true, false, true}},
        {"0,0,1", {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        TestAdNetworkConfig config;
        config.initSeconds = 0;
        config.interstitialFill = *AdChance::Parse(c.fill);
        Make(config);
        Start();
        // Start-up falls in these frames, so its event is cleared before the first load and cannot
        // be counted as an answer.
        Frames(2);
        for (bool filled : c.expected) {
            heard.events.clear();
            network->LoadInterstitial(kUnit);
            // 31 frames, one short of the 32 in the latency; the two frames after the check bring
            // the answer.
            Seconds(0.5 - kFrame);
            EXPECT_TRUE(heard.events.empty()) << "not before the load's latency";
            Frames(2);
            ASSERT_EQ(heard.events.size(), 1u);
            EXPECT_EQ(Names()[0], filled ? "i loaded" : "i failed 204");
            if (filled) { // use it up, so the next load loads anew
                network->ShowInterstitial(kUnit);
                // Leaves time for the ad to close by itself. Its display events are cleared at the
                // top of the next pass.
                Seconds(6);
            }
        }
    }
}

TEST_F(TestAdNetworkTest, AProbabilityFillDrawsFromItsOwnSeededStream) {
    // Rebuilds the network with the given seed and writes forty loads as a string of 1 for filled
    // and 0 for not, so two sequences can be compared whole.
    auto run = [this](uint64_t seed) {
        TestAdNetworkConfig config;
        config.seed = seed;
        config.initSeconds = 0;
        config.loadSeconds = 0;
        config.rewardedFill = *AdChance::Parse("0.5");
        Make(config);
        Start();
        Frames(2);
        std::string fills;
        for (int i = 0; i < 40; ++i) {
            heard.events.clear();
            network->LoadRewardedAd(kRewardedUnit);
            Frames(2);
            // The empty check must come first, because back() on an empty vector is undefined.
            bool loaded = !heard.events.empty() && Names().back() == "r loaded";
            fills += loaded ? '1' : '0';
            if (loaded) {
                network->ShowRewardedAd(kRewardedUnit);
                // 5.1 s is 326 frames, just past the 320 of the five-second ad, so it has closed
                // before the next load.
                Seconds(5.1);
            }
        }
        return fills;
    };
    // Moves the scene's stream on by one draw before the networks run. The fresh scene below does
    // the same, so the final comparison is between the second draw of each. Had a network drawn
    // from the scene's stream, the two would be out of step. This relies on new scenes starting
    // with the same stream.
    int before = scene.random().Draw(1000000);
    std::string a = run(7);
    EXPECT_EQ(a, run(7)) << "one seed, one sequence";
    EXPECT_NE(a, run(8));
    // Forty draws at one half should hold both outcomes, and since the seed is fixed, this result
    // does not vary between runs.
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
    Scene fresh;
    fresh.random().Draw(1000000);
    EXPECT_EQ(scene.random().Draw(1000000), fresh.random().Draw(1000000))
        << "the scene's stream is untouched";
    (void)before;
}

TEST(AdChanceTest, RefusesWhatIsNoRule) {
    // A probability must lie in 0 to 1, and a list may hold only 0 and 1 with no empty entry, so
    // "0.5,1" fails as a mixture. "nan" needs its own case because every ordered comparison with
    // NaN is false, which lets it slip past a plain test for being out of range.
    for (const char* bad : {"", "sometimes", "1.5", "-0.1", "1,2", "1,,0", "0.5,1", "nan"})
        EXPECT_FALSE(AdChance::Parse(bad)) << bad;
    for (const char* good : {"always", "never", "0", "1", "0.25", "1,0,1"})
        EXPECT_TRUE(AdChance::Parse(good)) << good;
}

// Nothing is raised inside the request: a refused show is heard in the next frame's phase.
TEST_F(TestAdNetworkTest, EventsComeInTheNextServiceAnswersPhaseNeverInsideTheCall) {
    Make();
    Start();
    Frames(1);
    // Between frames this is still the number of the frame that ran last, so the next one is asked
    // + 1. Expecting a single event also relies on the default start delay outlasting these few
    // frames.
    uint64_t asked = scene.Frame();
    network->ShowInterstitial(kUnit); // none loaded
    EXPECT_TRUE(heard.events.empty());
    Frames(1);
    ASSERT_EQ(heard.events.size(), 1u);
    EXPECT_EQ(heard.events[0], std::to_string(asked + 1) + " i display failed " +
                                   std::to_string(TestAdNetwork::kNotReady));
}

TEST_F(TestAdNetworkTest, ARewardedAdCountsDownInRealTimeThenGrantsAndCloses) {
    TestAdNetworkConfig config;
    config.initSeconds = 0;
    config.rewardedSeconds = 5;
    Make(config);
    Start();
    LoadRewarded();
    ASSERT_TRUE(network->IsRewardedAdReady(kRewardedUnit));
    heard.events.clear();
    network->ShowRewardedAd(kRewardedUnit);
    // With game time stopped, only real time can move the count-down, so the later checks fail if
    // the ad follows the game's clock.
    scene.time().SetTimeScale(0); // the game freezes while it plays
    EXPECT_FALSE(network->IsRewardedAdReady(kRewardedUnit)) << "shown once";
    Seconds(2.5);
    EXPECT_TRUE(network->ScreenState().open);
    // Half of the five seconds is gone; two frames, 1/32 s, are allowed for where in a frame the
    // count begins.
    EXPECT_NEAR(network->ScreenState().secondsLeft, 2.5, 2 * kFrame);
    EXPECT_EQ(Names(), (std::vector<std::string>{"r displayed"}));
    Seconds(2.5 + 2 * kFrame);
    // The reward must be heard before the ad is hidden, so a game that resumes on the hidden event
    // already knows whether it was earned.
    EXPECT_EQ(Names(), (std::vector<std::string>{
                           "r displayed", "reward " + kRewardedUnit + " revive 1", "r hidden"}));
    EXPECT_FALSE(network->ScreenState().open);
}

// A tap on the close control of a rewarded ad closes it for nothing; the game never sees it.
TEST_F(TestAdNetworkTest, ClosingARewardedAdEarlyGrantsNothingAndTheTapIsTheAds) {
    TestAdNetworkConfig config;
    config.initSeconds = 0;
    Make(config);
    Start();
    LoadRewarded();
    heard.events.clear();
    network->ShowRewardedAd(kRewardedUnit);
    Seconds(1);
    ASSERT_TRUE(network->ScreenState().closeShown);
    // A behaviour stepping in this frame would see no press.
    struct Probe final : Behaviour {
        bool saw = false;
        void FrameStep() override { saw = saw || input().PointerWentDown(); }
    };
    Probe& probe = scene.Create("probe").Add<Probe>();
    Frames(1);
    TapAt({270, 480}); // the ad's body: a click
    // The point is read at the moment of the tap, from the state the network reports for the open
    // ad.
    TapAt(network->ScreenState().closePoint);
    Frames(1);
    EXPECT_FALSE(probe.saw);
    EXPECT_EQ(Names(), (std::vector<std::string>{"r displayed", "r clicked", "r hidden"}));
    // Longer than the whole five-second count-down, so a reward still pending after the early
    // close would have been heard by now.
    Seconds(6);
    EXPECT_EQ(heard.events.size(), 3u) << "no reward later";
}

TEST_F(TestAdNetworkTest, AnInterstitialOffersItsCloseControlAfterAWaitAndClosesByItself) {
    TestAdNetworkConfig config;
    config.initSeconds = 0;
    config.interstitialCloseSeconds = 1.5;
    config.interstitialOpenSeconds = 5;
    Make(config);
    Start();
    Frames(2);
    heard.events.clear();
    network->LoadInterstitial(kUnit);
    Seconds(0.6);
    network->ShowInterstitial(kUnit);
    // Counted from the show, with the close control due at 1.5 s and the end at 5 s: 64 frames and
    // the tap's one make 65; 0.5 s more gives 97, or 1.52 s; 3.4 s more gives 315, or 4.92 s; the
    // last 0.2 s gives 328, or 5.13 s.
    Seconds(1);
    EXPECT_FALSE(network->ScreenState().closeShown);
    // The point is known before the control shows. Until then a tap there counts as one on the
    // ad's body.
    Vec2 close = network->ScreenState().closePoint;
    TapAt(close); // not yet a close control: a click
    EXPECT_TRUE(network->ScreenState().open);
    Seconds(0.5);
    EXPECT_TRUE(network->ScreenState().closeShown);
    Seconds(3.4);
    EXPECT_TRUE(network->ScreenState().open) << "open for 5 s";
    Seconds(0.2);
    EXPECT_FALSE(network->ScreenState().open);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"i loaded", "i displayed", "i clicked", "i hidden"}));
}

TEST_F(TestAdNetworkTest, DisplayFailureWithAndWithoutAHiddenEventAfter) {
    for (bool hiddenAfter : {false, true}) {
        SCOPED_TRACE(hiddenAfter);
        TestAdNetworkConfig config;
        config.initSeconds = 0;
        config.rewardedDisplayFailure = AdChance::Always();
        config.hiddenAfterDisplayFailure = hiddenAfter;
        Make(config);
        Start();
        LoadRewarded();
        heard.events.clear();
        network->ShowRewardedAd(kRewardedUnit);
        // Both events, when there are two, arrive within these frames. The failed ad is used up in
        // either case, so another try needs a new load.
        Frames(2);
        std::vector<std::string> expected{"r display failed"};
        if (hiddenAfter) expected.push_back("r hidden");
        EXPECT_EQ(Names(), expected);
        EXPECT_FALSE(network->ScreenState().open);
        EXPECT_FALSE(network->IsRewardedAdReady(kRewardedUnit)) << "the failed ad is gone";
    }
}

TEST_F(TestAdNetworkTest, ABannerShowsOnlyOnceCreatedAndTakesTheTapsOnIt) {
    TestAdNetworkConfig config;
    config.initSeconds = 0;
    Make(config);
    Start();
    Frames(2);
    heard.events.clear();
    // Showing a banner that was never created is logged once and not remembered: it stays hidden
    // for the whole second.
    network->ShowBanner(kBannerUnit);
    Seconds(1);
    EXPECT_FALSE(network->BannerVisible());
    EXPECT_EQ(log.Count({"show banner", kBannerUnit, "before it was created"}), 1);
    network->CreateBanner(kBannerUnit, BannerPosition::BottomCenter);
    network->ShowBanner(kBannerUnit);
    Seconds(0.5 + 2 * kFrame);
    EXPECT_TRUE(network->BannerVisible());
    struct Probe final : Behaviour {
        int presses = 0;
        void FrameStep() override { presses += input().PointerWentDown() ? 1 : 0; }
    };
    Probe& probe = scene.Create("probe").Add<Probe>();
    Frames(1);
    const Screen& s = scene.screen();
    TapAt({static_cast<float>(s.width) / 2, static_cast<float>(s.height) - 10}); // on it
    // Screen y grows downwards, so a larger distance is taken from the height to go up. The banner
    // is 50 dp high, converted to pixels for this screen, and two more pixels put the tap outside
    // it.
    TapAt({static_cast<float>(s.width) / 2,
           static_cast<float>(s.height) - s.DpToPixels(50) - 2}); // just above it
    Frames(1);
    EXPECT_EQ(probe.presses, 1) << "the tap above the banner is the game's";
    EXPECT_EQ(Names(), (std::vector<std::string>{"b loaded", "b clicked"}));
}

// Each request and each event is one `ad` line; the key never shows.
TEST_F(TestAdNetworkTest, TracesRequestsAndEventsButNeverTheKey) {
    TestAdNetworkConfig config;
    config.initSeconds = 0;
    Make(config);
    network->SetSdkKey("very-secret-key");
    network->Initialize();
    // Asked for before start-up has finished: the request is traced at once, but its answer comes
    // after "initialized".
    network->LoadInterstitial(kUnit);
    Seconds(1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"set_key", "initialize", "load interstitial",
                                                     "initialized", "loaded interstitial"}));
    for (const std::string& line : trace.lines)
        EXPECT_EQ(line.find("secret"), std::string::npos);
}

// The network draws over the game: its items come last in the draw list, nearest the UI camera.
TEST_F(TestAdNetworkTest, DrawsItsAdsLastAndNearestTheUiCamera) {
    TestAdNetworkConfig config;
    config.initSeconds = 0;
    Make(config);
    Start();
    DrawList list;
    CollectDrawList(scene, list);
    EXPECT_TRUE(list.meshes.empty()) << "nothing shows before an ad does";
    LoadRewarded();
    network->ShowRewardedAd(kRewardedUnit);
    // No frame has run since the show, so the ad is drawn as soon as it is asked for, even though
    // its displayed event waits for the next frame.
    CollectDrawList(scene, list);
    ASSERT_FALSE(list.meshes.empty());
    bool countDown = false;
    for (const TextItem& t : list.texts)
        countDown = countDown || t.text == "Reward in 5 s";
    EXPECT_TRUE(countDown);
    for (const MeshInstance& m : list.meshes) {
        // The z of the item's position, from the translation part of its matrix. It must lie
        // beyond the near plane or the item would be clipped, and within 0.25 of it to be in front
        // of the game's own items.
        float z = m.model.m[3][2];
        EXPECT_LT(z - list.ui.position.z, list.ui.nearClip + 0.25f);
        EXPECT_GT(z - list.ui.position.z, list.ui.nearClip);
    }
    network.reset();
    CollectDrawList(scene, list);
    EXPECT_TRUE(list.meshes.empty()) << "gone with the network";
}

// --- the ad layer's set-up --------------------------------------------------------------------

Settings AdSettings(const std::string& extra = "") {
    return Settings::Parse("settings.json", R"({
      "ads_sdk_key": ")" + std::string(86, 'k') +
                                                R"(",
      "ads_banner_unit": "0a1b2c3d4e5f6071",
      "ads_interstitial_unit": "1b2c3d4e5f607182",
      "ads_rewarded_unit": "2c3d4e5f60718293",
      "ads_test_network": true,
      "ads_test_fill_rate": 1.0,
      "ads_test_rewarded_fill": "",
      "ads_test_load_seconds": 0.5,
      "ads_test_consent_state": 2)" + extra + "}");
}

TEST(AdSetup, AMalformedKeyOrUnitTurnsAdsOffNamingTheSettingButNeverTheKey) {
    struct Case {
        const char* setting;
        std::string value;
    };
    // Each value breaks one rule: a key one character short of 86, a key of full length with a
    // forbidden character, a unit in capitals, a unit of 15 digits instead of 16, and a unit
    // ending in a letter that is no hex digit.
    const Case cases[] = {
        {"ads_sdk_key", std::string(85, 'k')},     {"ads_sdk_key", std::string(85, 'k') + "!"},
        {"ads_banner_unit", "0A1B2C3D4E5F6071"},   {"ads_interstitial_unit", "1b2c3d4e5f60718"},
        {"ads_rewarded_unit", "2c3d4e5f6071829g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        test::LogCapture log;
        Settings settings = AdSettings();
        settings.Override(c.setting, c.value, "test");
        Scene scene;
        InstallAds(scene, settings, 1);
        EXPECT_EQ(TestAdScreenOf(scene), nullptr) << "ads are off";
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.setting), std::string::npos);
        EXPECT_EQ(log.Lines()[0].find("kkkk"), std::string::npos) << "the key is a secret";
        // Every request does nothing; nothing is ever ready, no event ever comes.
        AdService& ads = *Ads(scene).service;
        int events = 0;
        ads.Events().sdkInitialized += [&](const SdkConfiguration&) { ++events; };
        ads.Events().rewardedLoaded += [&](const std::string&) { ++events; };
        ads.SetSdkKey(Ads(scene).units.sdkKey);
        ads.Initialize();
        ads.LoadRewardedAd(Ads(scene).units.rewarded);
        FixedClock clock(kFrame);
        // 600 frames are over nine seconds, far more than the half-second load needs.
        for (int i = 0; i < 600; ++i)
            scene.RunFrame(clock);
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(ads.IsRewardedAdReady(Ads(scene).units.rewarded));
    }
}

TEST(AdSetup, ValidSettingsInstallTheTestNetworkWithTheirBehaviour) {
    test::LogCapture log;
    Settings settings = AdSettings();
    // Differs from the 2 in the base settings, so the check below shows that the setting reaches
    // the network. Overrides are given as text, for numbers and switches alike.
    settings.Override("ads_test_consent_state", "1", "test");
    Scene scene;
    InstallAds(scene, settings, 1);
    EXPECT_NE(TestAdScreenOf(scene), nullptr);
    EXPECT_EQ(Ads(scene).units.interstitial, "1b2c3d4e5f607182");
    EXPECT_EQ(Ads(scene).service->GetConsentDialogState(), ConsentDialogState::Applies);
    // Has to come before the second installation, which writes to the same log.
    EXPECT_TRUE(log.Lines().empty());

    Settings off = AdSettings();
    off.Override("ads_test_network", "false", "test");
    Scene other;
    InstallAds(other, off, 1);
    EXPECT_EQ(TestAdScreenOf(other), nullptr);
    EXPECT_TRUE(log.Has("ads are off"));
}

TEST(AdSetup, AMalformedTestNetworkSettingIsAUsageErrorNamingIt) {
    Settings settings = AdSettings();
    // Unlike a bad key or unit, which only turns ads off with a log line, a bad test network
    // setting makes the installation throw.
    settings.Override("ads_test_rewarded_fill", "sometimes", "test");
    Scene scene;
    try {
        InstallAds(scene, settings, 1);
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ads_test_rewarded_fill"), std::string::npos);
    }
    Settings consent = AdSettings();
    // One past the states 1 and 2 that the other set-up tests use; an unknown number is refused,
    // not replaced by a default.
    consent.Override("ads_test_consent_state", "3", "test");
    EXPECT_ANY_THROW(InstallAds(scene, consent, 1));
}

} // namespace
} // namespace engine
