// The consent screen with the ad layer and the test ad network, over a saved state on disk: the
// first launch where consent applies opens the screen by itself and the first loads wait for its
// answer; the next launch on the same data dir does not open it; the adverts decision reaches the
// ad service; the settings column's privacy button shows exactly where consent applies; the
// cross-promotion bridge comes last in the ad loading sequence, after the launch's own try.
#include "ad_game.h"
#include "ads/cross_promo_view.h"
#include "ads/gdpr.h"
#include "platform/device/devices.h"
#include "services/saved_keys.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace game::adtest {
namespace {

// The consent decisions handed to the ad service, from its `ad` lines; passes every line on.
class ConsentLines final : public engine::TraceSink {
public:
    explicit ConsentLines(AdGame& g) : next_(g.trace), scene_(g.s.scene) { scene_.SetTrace(this); }
    ~ConsentLines() override { scene_.SetTrace(&next_); }
    void Event(std::string_view ev, std::initializer_list<engine::TraceField> fields) override {
        bool isConsent = false;
        for (const engine::TraceField& f : fields) {
            if (auto* text = std::get_if<std::string_view>(&f.value);
                text && *text == "set_consent")
                isConsent = true;
            if (auto* value = std::get_if<bool>(&f.value);
                value && isConsent && f.name == "consent")
                given.push_back(*value);
        }
        next_.Event(ev, fields);
    }
    std::vector<bool> given;

private:
    engine::TraceSink& next_;
    engine::Scene& scene_;
};

bool Open(AdGame& g) {
    engine::Object* popup = g.menu().gdprPopup.Get();
    return popup && popup->ActiveSelf();
}

// A tap where a player would press the control.
bool Press(AdGame& g, std::string_view path) {
    std::optional<engine::Vec2> at = g.menu().ScreenPointOf(path);
    if (!at) return false;
    g.TapAt(*at);
    g.s.Frames(3);
    return true;
}

game::test::GameSceneOptions OnDisk(const engine::test::TempDir& dir) {
    game::test::GameSceneOptions options;
    options.store = engine::Store::Open(dir.Path());
    return options;
}

TEST(ConsentWithAds, TheFirstLaunchWhereConsentAppliesAsksAndTheAdsWaitForTheAnswer) {
    engine::test::TempDir dir;
    {
        AdGame g({{"ads_test_consent_state", "1"}}, OnDisk(dir));
        ConsentLines consent(g);
        g.s.Seconds(3);
        ASSERT_TRUE(Open(g)) << "opened by itself";
        EXPECT_EQ(g.log.Count({"showGDPR"}), 1);
        EXPECT_TRUE(GDPR::gdprInstance->pages[0]->IsLive()) << "on its first page";
        EXPECT_EQ(g.trace.Count("load interstitial"), 0) << "the loads wait";
        EXPECT_FALSE(g.network().BannerVisible());
        EXPECT_EQ(CrossPromoView::Instance(), nullptr) << "so does the bridge";
        uint64_t answered = g.Frame();
        ASSERT_TRUE(Press(g, "GDPRPopup/Welcome/AcceptBtn"));
        EXPECT_FALSE(Open(g));
        EXPECT_EQ(g.s.store().Get(keys::DidShowGDPR, 0), 1);
        EXPECT_EQ(g.s.store().Get(keys::GDPR, -1), 0);
        g.s.Seconds(2.5);
        uint64_t loads = g.trace.First("load interstitial");
        EXPECT_GT(loads, answered);
        EXPECT_TRUE(g.network().BannerVisible());
        EXPECT_EQ(consent.given, std::vector<bool>{true}) << "the adverts decision";
        ASSERT_NE(CrossPromoView::Instance(), nullptr) << "the sequence's last step";
    }
    {
        engine::test::LogCapture log;
        AdGame g({{"ads_test_consent_state", "1"}}, OnDisk(dir));
        g.s.Seconds(3);
        EXPECT_FALSE(Open(g)) << "closed once: never again by itself";
        EXPECT_FALSE(log.Has("showGDPR"));
        EXPECT_GT(g.trace.Count("load interstitial"), 0);
    }
}

// The ad service ready only once a round is under way: the screen waits for the main menu (a
// round's taps belong to the run, so it could not be answered over it), and so do the ads.
TEST(ConsentWithAds, AServiceReadyMidRoundOpensTheScreenOnlyWithTheMainMenu) {
    AdGame g({{"ads_test_consent_state", "1"}, {"ads_test_init_seconds", "2"}});
    g.s.Seconds(0.5);
    g.gc().StartNewGame();
    ASSERT_TRUE(g.s.FramesUntil([&] { return g.trace.Count("initialized") > 0; }))
        << "the service gets ready mid-round";
    g.s.Seconds(1.5); // past the ad controller's ask
    EXPECT_FALSE(g.gc().gameOver);
    EXPECT_FALSE(Open(g));
    EXPECT_EQ(g.log.Count({"showGDPR"}), 0);
    g.gc().HitObstacle();
    g.UntilGameOverScreen();
    EXPECT_FALSE(Open(g)) << "not over the game-over screen either";
    EXPECT_EQ(g.trace.Count("load interstitial"), 0) << "the loads still wait for the answer";
    g.gc().GameOver(); // given up: the main menu comes back
    g.s.Frames(2);
    ASSERT_TRUE(Open(g));
    EXPECT_TRUE(GDPR::gdprInstance->pages[0]->IsLive()) << "on its first page";
    EXPECT_EQ(g.log.Count({"showGDPR"}), 1);
    ASSERT_TRUE(Press(g, "GDPRPopup/Welcome/AcceptBtn"));
    EXPECT_FALSE(Open(g));
    g.s.Seconds(2.5);
    EXPECT_GT(g.trace.Count("load interstitial"), 0);
    // The next round and the next menu do not bring it back.
    g.FailedRound(1);
    g.UntilGameOverScreen();
    g.gc().GameOver();
    g.s.Frames(2);
    EXPECT_FALSE(Open(g));
    EXPECT_EQ(g.log.Count({"showGDPR"}), 1);
}

TEST(ConsentWithAds, AdvertsOffReachTheAdServiceAndTheMarkShows) {
    AdGame g(SettingList{{"ads_test_consent_state", "1"}});
    ConsentLines consent(g);
    g.s.Seconds(3);
    ASSERT_TRUE(Open(g));
    ASSERT_TRUE(Press(g, "GDPRPopup/Welcome/SettingsBtn"));
    ASSERT_TRUE(Press(g, "GDPRPopup/Settings/AdvertsSwitch"));
    ASSERT_TRUE(Press(g, "GDPRPopup/Settings/AcceptBtn"));
    ASSERT_TRUE(Press(g, "GDPRPopup/BothNeeded/KeepBtn"));
    EXPECT_FALSE(Open(g));
    EXPECT_EQ(consent.given, std::vector<bool>{false});
    EXPECT_EQ(g.s.store().Get(keys::GDPR, -1), 1);
    // The settings column's privacy button, with its mark, opens the screen again.
    ASSERT_TRUE(Press(g, "StartMenu/SettingsColumn/SettingsBtn"));
    g.s.Seconds(0.5);
    EXPECT_TRUE(g.menu().gdprExclamation->ActiveSelf());
    ASSERT_TRUE(Press(g, "StartMenu/SettingsColumn/PrivacyBtn"));
    EXPECT_TRUE(Open(g));
    EXPECT_TRUE(GDPR::gdprInstance->pages[1]->IsLive()) << "on its settings page";
}

TEST(ConsentWithAds, ThePrivacyButtonShowsOnlyWhereConsentApplies) {
    for (const char* state : {"0", "1", "2"}) {
        SCOPED_TRACE(state);
        auto store = engine::Store::InMemory();
        store->Set(keys::DidShowGDPR, 1);
        game::test::GameSceneOptions options;
        options.store = std::move(store);
        AdGame g({{"ads_test_consent_state", state}}, std::move(options));
        g.s.Seconds(2);
        g.menu().ToggleSettings();
        g.s.Seconds(0.5);
        EXPECT_EQ(g.menu().menuBtns[3]->ActiveSelf(), std::string(state) == "1");
        EXPECT_TRUE(g.menu().menuBtns[2]->ActiveSelf()) << "the others slide out regardless";
        g.menu().ToggleSettings();
        EXPECT_FALSE(g.menu().menuBtns[3]->ActiveSelf());
    }
}

// On a launch that reads 1 the run controller's try comes one frame after its first run, long
// before the ad service is ready and the loading sequence makes the bridge: nothing is asked.
TEST(ConsentWithAds, LoadCrossPromoFindsNoBridgeInItsFrameAndAsksNothing) {
    auto store = engine::Store::InMemory();
    store->Set(keys::OpenedGameCounter, 1);
    game::test::GameSceneOptions options;
    options.store = std::move(store);
    AdGame g({{"ads_test_consent_state", "2"}}, std::move(options));
    g.s.Seconds(3);
    ASSERT_NE(CrossPromoView::Instance(), nullptr) << "the bridge came, later";
    EXPECT_TRUE(CrossPromoView::Instance()->HasImplementation());
    auto& bridge = dynamic_cast<engine::DesktopBridge&>(engine::Bridge(g.s.scene));
    EXPECT_FALSE(bridge.InterstitialShowing());
    EXPECT_EQ(g.log.Count({"loadAndShowInterstitialAd"}), 0);
    EXPECT_TRUE(bridge.SquareShowing() == false) << "the menu showed before the bridge was there";
    g.menu().ToggleMainMenu(true);
    EXPECT_TRUE(bridge.SquareShowing()) << "later shows of the main menu have it";
}

} // namespace
} // namespace game::adtest
