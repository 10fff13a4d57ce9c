// The consent screen as a player meets it in the shipped scene: its pages, the two switches, the
// accept paths and what a close saves, the reminder mark, and the partners' privacy links.
#include "consent_fixture.h"
#include "platform/data/load_error.h"
#include "platform/data/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace game::consenttest {
namespace {

using engine::Vec3;

// Scene paths that Tap resolves to a point on the screen. They must follow the object names in the
// scene, or Tap returns false and the test stops at its assertion.
constexpr const char* kWelcomeAccept = "GDPRPopup/Welcome/AcceptBtn";
constexpr const char* kChoose = "GDPRPopup/Welcome/SettingsBtn";
constexpr const char* kAnalytics = "GDPRPopup/Settings/AnalyticsSwitch";
constexpr const char* kAdverts = "GDPRPopup/Settings/AdvertsSwitch";
constexpr const char* kSettingsAccept = "GDPRPopup/Settings/AcceptBtn";
constexpr const char* kPartners = "GDPRPopup/Settings/PartnersBtn";
constexpr const char* kAllowBoth = "GDPRPopup/BothNeeded/AwesomeBtn";
constexpr const char* kBack = "GDPRPopup/BothNeeded/BackBtn";
constexpr const char* kKeep = "GDPRPopup/BothNeeded/KeepBtn";

TEST(ConsentScreen, OpensByItselfOnItsFirstPageOnceTheInstanceIsSetByTheFirstActivation) {
    ConsentGame g;
    g.Launch();
    EXPECT_EQ(GDPR::gdprInstance, nullptr) << "not created before the screen first shows";
    // Captured only from here on, so the "showGDPR" line found below comes from this call and not
    // from the launch.
    engine::test::LogCapture log;
    g.menu().CheckAndShowGDPRPopup();
    ASSERT_NE(GDPR::gdprInstance, nullptr);
    EXPECT_TRUE(g.Open());
    EXPECT_EQ(g.PageShown(), 0);
    EXPECT_TRUE(log.Has("showGDPR"));
    EXPECT_TRUE(g.gdpr().analyticsConsent);
    EXPECT_TRUE(g.gdpr().advertsConsent);
    // Index 1 of the background colours is the on colour and index 0 the off colour; switch 0 is
    // analytics and switch 1 adverts.
    EXPECT_TRUE(Same(g.Track(0), g.gdpr().consentSwitchBGColors[1]))
        << "the scene's knobs start on";
    EXPECT_EQ(g.Knob(1), GDPR::kKnobOn);
}

TEST(ConsentScreen, OnceClosedItNeverOpensByItselfAgain) {
    ConsentGame g;
    g.Launch();
    g.menu().CheckAndShowGDPRPopup();
    ASSERT_TRUE(g.Tap(kWelcomeAccept));
    EXPECT_FALSE(g.Open());
    // A fresh capture, so the line logged by the first opening cannot be mistaken for a second
    // one.
    engine::test::LogCapture log;
    g.menu().CheckAndShowGDPRPopup();
    EXPECT_FALSE(g.Open());
    EXPECT_FALSE(log.Has("showGDPR"));
    // The privacy button's handler still opens it, on the settings page.
    g.menu().EnableGdpr();
    EXPECT_TRUE(g.Open());
    EXPECT_EQ(g.PageShown(), 1);
}

// One row per edge case: the taps a player makes from the settings page, then what shows and
// what is saved. -1 for a key means it was not written.
struct Case {
    const char* name;
    std::vector<const char*> taps;
    bool open;
    int page; // when open
    // The GDPR key is 0 when the screen closed with both consents on and 1 when it closed with one
    // off. While the screen is still open neither key has been written, and Saved returns its
    // default of -1.
    int gdprKey, didShow;
    bool analytics, adverts, mark;
};

// Accepting with a switch off doesn't close the screen but leads to page 3, where the player
// grants both, goes back or keeps the choice. In the last row adverts goes off, accept opens page
// 3, back returns to the settings, the second tap turns adverts on, and accept now closes with 0
// saved.
const Case kCases[] = {
    {"accept with both on", {kSettingsAccept}, false, -1, 0, 1, true, true, false},
    {"accept with analytics off",
     {kAnalytics, kSettingsAccept},
     true,
     3,
     -1,
     -1,
     false,
     true,
     false},
    {"accept with adverts off", {kAdverts, kSettingsAccept}, true, 3, -1, -1, true, false, false},
    {"adverts off, then close",
     {kAdverts, kSettingsAccept, kKeep},
     false,
     -1,
     1,
     1,
     true,
     false,
     true},
    {"analytics off, then close",
     {kAnalytics, kSettingsAccept, kKeep},
     false,
     -1,
     1,
     1,
     false,
     true,
     true},
    {"a switch off, then the one-tap grant",
     {kAdverts, kSettingsAccept, kAllowBoth},
     false,
     -1,
     0,
     1,
     true,
     true,
     false},
    {"two taps on a switch", {kAnalytics, kAnalytics}, true, 1, -1, -1, true, true, false},
    {"off, back, on again, accept",
     {kAdverts, kSettingsAccept, kBack, kAdverts, kSettingsAccept},
     false,
     -1,
     0,
     1,
     true,
     true,
     false},
};

class ConsentCases : public ::testing::TestWithParam<Case> {};

// Every row starts from a new game with both switches on and goes through the first page to the
// settings, so its taps are counted from page 1.
TEST_P(ConsentCases, TapsShowAndSave) {
    const Case& c = GetParam();
    ConsentGame g;
    g.Launch();
    g.menu().CheckAndShowGDPRPopup();
    ASSERT_TRUE(g.Tap(kChoose));
    ASSERT_EQ(g.PageShown(), 1);
    // A tap that cannot reach its control ends the test here; otherwise the later checks would
    // judge a state the row never meant.
    for (const char* tap : c.taps)
        ASSERT_TRUE(g.Tap(tap)) << "no way to tap " << tap;
    EXPECT_EQ(g.Open(), c.open);
    if (c.open) {
        EXPECT_EQ(g.PageShown(), c.page);
    }
    EXPECT_EQ(g.Saved(keys::GDPR), c.gdprKey);
    EXPECT_EQ(g.Saved(keys::DidShowGDPR), c.didShow);
    EXPECT_EQ(g.gdpr().analyticsConsent, c.analytics);
    EXPECT_EQ(g.gdpr().advertsConsent, c.adverts);
    EXPECT_EQ(g.MarkShows(), c.mark);
    // Each switch shows its consent: knob and colour.
    const bool on[2] = {c.analytics, c.adverts};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Knob and track are compared with the expected consent separately, so a switch that
        // changes its flag but redraws only one of the two is caught.
        EXPECT_EQ(g.Knob(i), on[i] ? GDPR::kKnobOn : GDPR::kKnobOff);
        EXPECT_TRUE(Same(g.Track(i), g.gdpr().consentSwitchBGColors[on[i] ? 1 : 0]));
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ConsentCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "accept with both on" becomes "accept_with_both_on".
                             // Names must stay unique after the replacement. The cast matters
                             // because isalnum is undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The mend: the one-tap grant draws both switches on, so the next tap on the switch that was off
// turns it off, as it looks.
TEST(ConsentScreen, AfterTheOneTapGrantASwitchLooksOnAndItsNextTapTurnsItOff) {
    ConsentGame g;
    g.Launch();
    g.menu().EnableGdpr();
    ASSERT_TRUE(g.Tap(kAdverts));
    ASSERT_TRUE(g.Tap(kSettingsAccept));
    ASSERT_TRUE(g.Tap(kAllowBoth));
    ASSERT_FALSE(g.Open());
    // The grant closed the screen, so it is opened again to see what the switches show on the next
    // visit.
    g.menu().EnableGdpr();
    EXPECT_EQ(g.Knob(1), GDPR::kKnobOn);
    EXPECT_TRUE(Same(g.Track(1), g.gdpr().consentSwitchBGColors[1]));
    ASSERT_TRUE(g.Tap(kAdverts));
    EXPECT_FALSE(g.gdpr().advertsConsent);
    EXPECT_EQ(g.Knob(1), GDPR::kKnobOff);
}

TEST(ConsentScreen, ANewLaunchStartsWithBothOnWhateverWasAnswered) {
    ConsentGame first;
    first.Launch();
    first.menu().EnableGdpr();
    ASSERT_TRUE(first.Tap(kAnalytics));
    ASSERT_TRUE(first.Tap(kAdverts));
    ASSERT_TRUE(first.Tap(kSettingsAccept));
    ASSERT_TRUE(first.Tap(kKeep));
    ASSERT_EQ(first.Saved(keys::GDPR), 1);
    // The store moves to the second game before the first is destroyed, so the saved flags outlive
    // it. The first scene goes before the second launches, since menu() and gdpr() read static
    // instance pointers and must find those of the second game.
    ConsentGame second(first.s->TakeStore());
    first.s.reset();
    second.Launch();
    EXPECT_TRUE(second.MarkShows()) << "the main menu shows the reminder: \"GDPR\" is 1";
    second.menu().EnableGdpr();
    EXPECT_TRUE(second.gdpr().analyticsConsent);
    EXPECT_TRUE(second.gdpr().advertsConsent);
    EXPECT_EQ(second.Knob(0), GDPR::kKnobOn);
    EXPECT_EQ(second.Knob(1), GDPR::kKnobOn);
}

TEST(ConsentScreen, TheReminderMarkFollowsTheSavedFlagAtEveryMainMenuShow) {
    // Only the value 1 shows the mark; 2 is here to prove that other non-zero values don't.
    for (int flag : {0, 1, 2}) {
        SCOPED_TRACE(flag);
        auto store = engine::Store::InMemory();
        store->Set(keys::GDPR, flag);
        ConsentGame g(std::move(store));
        g.Launch();
        EXPECT_EQ(g.MarkShows(), flag == 1);
        // Flips the expected answer: a flag of 1 becomes 0, and 0 or 2 becomes 1. The menu is then
        // hidden and shown again, because the mark is expected to follow the new value at the next
        // show.
        g.store().Set(keys::GDPR, flag == 1 ? 0 : 1);
        g.menu().ToggleMainMenu(false);
        EXPECT_FALSE(g.MarkShows()) << "hidden with the menu";
        g.menu().ToggleMainMenu(true);
        EXPECT_EQ(g.MarkShows(), flag != 1);
    }
}

TEST(ConsentScreen, APageOutsideTheListDoesNothing) {
    ConsentGame g;
    g.Launch();
    g.menu().EnableGdpr();
    // The pages are 0 to 3, so 4 is the first index past the end. Page 1, which EnableGdpr opened,
    // must stay, and the valid call after the loop shows that the refused ones left paging intact.
    for (int page : {4, -1, 100}) {
        g.gdpr().OpenPage(page);
        EXPECT_EQ(g.PageShown(), 1) << page;
    }
    g.gdpr().OpenPage(2);
    EXPECT_EQ(g.PageShown(), 2);
}

TEST(ConsentScreen, ABindingToAPageTheScreenLacksIsRefusedAtLoad) {
    for (const char* arg : {"4", "-1", "\"two\""}) {
        SCOPED_TRACE(arg);
        ConsentGame g;
        // Replaces the argument of one button's tap event before the scene loads: an index past
        // the end, a negative one, and a string where a number belongs.
        g.s->Override(std::string(R"({"objects": {"GDPRPopup/Welcome/SettingsBtn": {"CustomButton":
            {"myTapEvent": [{"target": "GDPRPopup", "handler": "OpenPage", "arg": )") +
                      arg + "}]}}}}");
        try {
            g.s->Load();
            // Reached only when Load returns without throwing, which is the failure. The message
            // must name both the file and the place of the argument in it.
            ADD_FAILURE() << "loaded";
        } catch (const engine::LoadError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("consent.json"), std::string::npos) << message;
            EXPECT_NE(message.find("myTapEvent/0/arg"), std::string::npos) << message;
        }
    }
}

// --- privacy links ----------------------------------------------------------------------------

TEST(PrivacyLinks, EachRowOpensItsSettingOrElseTheGamesOwnNotice) {
    ConsentGame g;
    g.Launch();
    // Only row 3 gets a setting. Row 14, the last one, has none and so falls back to the notice
    // shipped with the assets.
    g.scene().Service<engine::Settings>().Override("privacy_link_3", "https://example.com/ads",
                                                   "test");
    g.menu().EnableGdpr();
    ASSERT_TRUE(g.Tap(kPartners));
    ASSERT_EQ(g.PageShown(), 2);
    engine::test::LogCapture log;
    ASSERT_TRUE(g.Tap("GDPRPopup/Partners/Link3"));
    EXPECT_EQ(log.Count({"open address: https://example.com/ads"}), 1);
    // Cleared so that the second count sees only the address opened by the next tap.
    log.Clear();
    ASSERT_TRUE(g.Tap("GDPRPopup/Partners/Link14"));
    std::filesystem::path notice = test::ShippedAssets() / "privacy" / "notice.html";
    ASSERT_TRUE(std::filesystem::exists(notice));
    EXPECT_EQ(log.Count({"open address: file://", "privacy/notice.html"}), 1);
    for (int row = 0; row < GDPR::kPrivacyLinks; ++row)
        EXPECT_NE(g.gdpr().PrivacyLink(row), "") << row;
}

TEST(PrivacyLinks, RowsOutsideTheTableOpenNothing) {
    ConsentGame g;
    g.Launch();
    g.menu().EnableGdpr();
    engine::test::LogCapture log;
    // Row 15 is the first past the table and -1 lies before it. The handler is called directly, as
    // no control in the scene is needed for these rows.
    for (int row : {15, -1})
        g.gdpr().ClickedPrivacyLink(row);
    EXPECT_FALSE(log.Has("open address"));
    EXPECT_EQ(g.gdpr().PrivacyLink(15), "");
}

// The bots answer the screen by accepting, from whichever page shows.
TEST(ConsentScreen, TheBotsAcceptControlLeadsToAcceptingFromEveryPage) {
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        ConsentGame g;
        g.Launch();
        g.menu().EnableGdpr();
        g.gdpr().OpenPage(page);
        // The control is asked for again at each step, because a tap may lead to another page with
        // a different one. The limit of three taps makes a screen that never closes fail below
        // instead of looping forever.
        for (int step = 0; step < 3 && g.Open(); ++step)
            ASSERT_TRUE(g.Tap(g.gdpr().AcceptControl()));
        EXPECT_FALSE(g.Open());
        // Zero means both consents were granted, so the path must end in a full accept and not
        // merely in a closed screen.
        EXPECT_EQ(g.Saved(keys::GDPR), 0);
    }
}

} // namespace
} // namespace game::consenttest
