// The engagement services as the game drives them over the shipped scene: the daily reminder at
// launch and at every return, "EnabledNotifications" once, the share of the level-mode best
// score captured at the end of the frame, the reports to the boards by mode, the rating at the
// finishes of levels 2 and 9, and the settings column's rate, share and leaderboard buttons.
#include "menus/menu_controller.h"
#include "platform/mobile/desktop_game_services.h"
#include "platform/mobile/desktop_notifications.h"
#include "platform/mobile/leaderboard_screen.h"
#include "platform/mobile/rating_card.h"
#include "platform/mobile/service_overlay.h"
#include "platform/view/label.h"
#include "run/run_fixture.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

namespace game::menutest {
namespace {

using runtest::LogCapture;
using Lines = std::vector<std::string>;

constexpr int64_t kLaunchMs = 1'798'200'000'000;
// 1,435 minutes, or 86,100,000 ms: five minutes short of a day, and the same span as the 86,100
// seconds in kSchedule.
constexpr int64_t kReminderMs = (23 * 60 + 55) * 60'000;

// A screen share that records when it was asked to capture: after this frame's draw or not.
struct CountingDrawer : engine::FrameDrawer {
    void Draw(engine::Scene& scene) override { drawnFrame = scene.Frame(); }
    uint64_t drawnFrame = 0;
};
struct RecordingShare : engine::ScreenShare {
    explicit RecordingShare(engine::Scene& s, CountingDrawer& d) : scene(s), drawer(d) {}
    std::optional<engine::Image> CaptureScreen() override {
        // Frame numbers are compared, so a capture made before this frame's draw still sees the
        // previous frame's number and records false.
        capturedAfterDraw = drawer.drawnFrame == scene.Frame();
        return engine::Image(2, 2);
    }
    // Keeps a copy of the content but only the fact that a picture came, so nothing here depends
    // on how long the picture lives.
    void Share(const engine::Image* picture, const engine::ShareContent& content) override {
        shared.push_back(content);
        hadPicture = picture != nullptr;
    }
    engine::Scene& scene;
    CountingDrawer& drawer;
    // Empty until a capture happens, which lets a test tell "never captured" from "captured too
    // early".
    std::optional<bool> capturedAfterDraw;
    bool hadPicture = false;
    std::vector<engine::ShareContent> shared;
};

// The shipped game with the desktop services in memory on a clock of the test's, recorded.
struct Game : runtest::RunScene {
    // Builds the scene first, then puts the desktop backends in place, with the share backend
    // swapped for the recording one. Passing a store from an earlier game stands for a relaunch
    // with its saved data.
    explicit Game(std::unique_ptr<engine::Store> saved = nullptr, bool notificationsAllowed = true)
        : RunScene(1, std::move(saved)) {
        engine::DesktopServicesConfig config;
        config.notificationsAllowed = notificationsAllowed;
        // No waiting time between rating requests, so a test can open the card twice in one run.
        config.ratingCoolingOffDays = 0;
        // Reads nowMs at every call, so a test moves the wall clock by assigning to it. Running
        // frames leaves it where it is.
        config.wallClock = [this] { return nowMs; };
        engine::MobileServices::Backends backends = engine::DesktopServices(scene, config);
        backends.share = std::make_unique<RecordingShare>(scene, drawer);
        // Taken before the backends are moved away. The move hands over ownership but leaves the
        // object where it is, so the pointer stays good while the services keep this backend.
        share = static_cast<RecordingShare*>(backends.share.get());
        engine::Mobile(scene).Install(scene, std::move(backends));
        scene.SetDrawer(&drawer);
    }
    // The drawer is a member of Game and is destroyed before the RunScene base, so the scene must
    // let go of it first.
    ~Game() { scene.SetDrawer(nullptr); }

    MenuController& menu() { return *MenuController::menuCInstance; }
    engine::MobileServices& mobile() { return engine::Mobile(scene); }
    const std::vector<engine::PendingReminder>& Pending() {
        return static_cast<engine::DesktopNotifications&>(*mobile().backends().notifications)
            .Pending();
    }
    // Returns the traced service calls in order, narrowed by `what` if given. The " dist=" tail is
    // cut off so that tests can compare whole lines without knowing how far the run has gone; a
    // line without that tail is kept entire.
    Lines Service(std::string_view what = {}) {
        Lines out;
        for (const std::string& line : trace.Of("service", what))
            out.push_back(line.substr(0, line.find(" dist=")));
        return out;
    }
    // A tap where a player would press the button; then half a second. False when nothing
    // could be tapped there.
    bool Press(std::string_view button) {
        std::optional<engine::Vec2> at = menu().ScreenPointOf(button);
        // Tests rely on this false result to show that a button is covered, as the rating card
        // covers the menu.
        if (!at) return false;
        scene.input().FeedPointerDown(*at);
        Frames(32);
        return true;
    }

    LogCapture log;
    int64_t nowMs = kLaunchMs;
    CountingDrawer drawer;
    RecordingShare* share = nullptr;
};

// The empty subtitle and category are part of the expected line, so filling either of them in
// would fail the comparison.
const char* kSchedule = "service what=schedule_notification title=Dashoo is on fire! subtitle= "
                        "body=Can you reach the next level? category= delay=86100 repeat=daily";

TEST(Reminder, OneSecondOfGameTimeAfterTheMenusFirstRunItIsPushedBackADay) {
    Game g;
    g.Launch();
    double firstRun = g.scene.time().ScaledTime();
    ASSERT_TRUE(g.FrameUntil([&] { return !g.Service().empty(); }, 200));
    // The tolerance is one and a half frames of 1/64 s, as the call can only be noticed at the end
    // of a frame.
    EXPECT_NEAR(g.scene.time().ScaledTime() - firstRun, 1.0, 1.5 / 64);
    // The loop stopped at the first frame with any service line, so the cancel and the new
    // schedule must come in that same frame, in this order.
    EXPECT_EQ(g.Service(), (Lines{"service what=cancel_notifications", kSchedule}));
    ASSERT_EQ(g.Pending().size(), 1u);
    // Counted from the launch time although a second of game time has passed, because the test's
    // wall clock stands still.
    EXPECT_EQ(g.Pending()[0].fireAtMs, kLaunchMs + kReminderMs);
}

TEST(Reminder, ComingBackTwiceWithinAMinuteSchedulesTwiceAndLeavesOnePending) {
    Game g;
    g.Launch();
    g.Seconds(2);
    for (int64_t at : {kLaunchMs + 30'000, kLaunchMs + 70'000}) {
        g.scene.SetFocus(false);
        g.Seconds(2);
        // The clock moves while the game is out of focus, so the reminder set after the return
        // must count from the new time.
        g.nowMs = at;
        g.scene.SetFocus(true);
        g.Seconds(0.5);
        // Half a second after each return only the earlier schedules exist: the launch's one at
        // first, then two. The further 0.75 s passes the one-second mark and adds the next.
        EXPECT_EQ(g.Service("schedule").size(), at == kLaunchMs + 30'000 ? 1u : 2u)
            << "not before a second of game time";
        g.Seconds(0.75);
    }
    EXPECT_EQ(g.Service("schedule").size(), 3u) << "the launch and two returns";
    EXPECT_EQ(g.Service("cancel").size(), 3u);
    // Three schedules leave one reminder because each is preceded by a cancel, and the survivor
    // counts from the last return, 70 s after launch.
    ASSERT_EQ(g.Pending().size(), 1u);
    EXPECT_EQ(g.Pending()[0].fireAtMs, kLaunchMs + 70'000 + kReminderMs);
}

TEST(Reminder, WithTheServiceUninitialisedItOnlyCancels) {
    // The refusal must also leave the saved key and the menu's flag unset, so that the event can
    // still be sent once notifications are allowed.
    Game g(nullptr, false);
    g.Launch();
    g.Seconds(2);
    EXPECT_EQ(g.Service(), (Lines{"service what=cancel_notifications"}));
    EXPECT_TRUE(g.Pending().empty());
    EXPECT_TRUE(g.trace.Of("analytics", "EnabledNotifications").empty()) << "no event";
    EXPECT_EQ(g.store().Get(keys::NotificationsEnabledEventSent, 0), 0);
    EXPECT_FALSE(g.menu().didSendNotificationsEvent);
}

TEST(Reminder, EnabledNotificationsIsSentOnceAcrossTwoLaunches) {
    auto saved = engine::Store::InMemory();
    {
        Game first(std::move(saved));
        first.Launch();
        first.Seconds(2);
        // Focus is lost and regained with no frame in between, and this still counts as a return:
        // two schedules are expected below.
        first.scene.SetFocus(false);
        first.scene.SetFocus(true);
        first.Seconds(2);
        EXPECT_EQ(first.Service("schedule").size(), 2u);
        EXPECT_EQ(first.trace.Of("analytics", "name=EnabledNotifications").size(), 1u);
        EXPECT_EQ(first.trace.Of("analytics", "name=EnabledNotifications value=").size(), 0u)
            << "sent without a value";
        EXPECT_EQ(first.store().Get(keys::NotificationsEnabledEventSent, 0), 1);
        // Handing the store on carries the "already sent" key into the next launch. The block then
        // ends the first game before the second is built, as both reach their menu through the one
        // static instance.
        saved = first.TakeStore();
    }
    Game second(std::move(saved));
    second.Launch();
    // Checked straight after launch, before the reminder's second has passed: the flag comes from
    // the saved key, not from sending again.
    EXPECT_TRUE(second.menu().didSendNotificationsEvent);
    second.Seconds(2);
    EXPECT_EQ(second.Service("schedule").size(), 1u);
    EXPECT_TRUE(second.trace.Of("analytics", "EnabledNotifications").empty());
}

TEST(Share, InEndlessModeTheLevelModeBestIsSharedFromTheFinishedFrame) {
    auto saved = engine::Store::InMemory();
    saved->Set(keys::BestScore, 4321);
    // The two best scores differ so that the message reveals which was used: it must carry 4321
    // although endless mode is active.
    saved->Set(keys::BestScore_Endless, 999);
    Game g(std::move(saved));
    g.Launch();
    g.menu().ToggleGameMode();
    g.Frames(2);
    ASSERT_EQ(g.menu().activeGameModeNumber, 1);
    g.menu().ShareBtnPressed();
    EXPECT_TRUE(g.share->shared.empty()) << "not before the frame is drawn";
    g.Frames(1);
    ASSERT_EQ(g.share->shared.size(), 1u);
    EXPECT_EQ(g.share->shared[0].fileName, "screenShot");
    EXPECT_EQ(g.share->shared[0].message,
              "Nice! I scored 4321 in #Dashoo ! https://example.com/lanes/store");
    EXPECT_EQ(g.share->shared[0].subject, "");
    EXPECT_TRUE(g.share->hadPicture);
    // Also fails if no capture took place, since an empty optional never equals true.
    EXPECT_EQ(g.share->capturedAfterDraw, true);
}

TEST(Share, TheShareButtonSharesFromTheSettingsColumn) {
    Game g;
    g.Launch();
    g.Seconds(1);
    ASSERT_TRUE(g.Press("SettingsBtn"));
    ASSERT_TRUE(g.Press("ShareBtn"));
    // No extra frame is needed here, because Press runs 32 frames after the tap and the share
    // completes within them.
    ASSERT_EQ(g.share->shared.size(), 1u);
    EXPECT_EQ(g.share->capturedAfterDraw, true);
}

struct Report {
    int mode;
    const char* board;
};

TEST(Boards, AGameOverReportsTheScoreToTheBoardOfItsMode) {
    for (Report r : {Report{0, "Highest Scores"}, Report{1, "Endless Mode Highscores"}}) {
        SCOPED_TRACE(r.board);
        Game g;
        g.Launch();
        if (r.mode == 1) g.menu().ToggleGameMode();
        g.Frames(2);
        g.gc().StartNewGame();
        g.Frames(2);
        g.gc().AddScore(37);
        // Read back instead of assuming 37, and taken before the crash, so the report is compared
        // with what the run really held.
        int score = g.gc().score;
        g.gc().HitObstacle();
        g.Seconds(1.5);
        g.gc().GameOver();
        // The list must hold exactly one line, so the crash and the game over together may report
        // the score only once and to one board.
        EXPECT_EQ(g.Service("report_score"),
                  (Lines{"service what=report_score board=" + std::string(r.board) +
                         " score=" + std::to_string(score)}));
        const auto& tops =
            static_cast<engine::DesktopGameServices&>(*g.mobile().backends().games).Tops();
        EXPECT_EQ(tops.at(r.board).front().score, score);
    }
}

TEST(Boards, AFinishReportsTheLevelReachedThenTheScore) {
    auto saved = engine::Store::InMemory();
    saved->Set(keys::CurrentLevel, 5);
    // Higher than the level about to be reached, which shows what is reported: finishing level 5
    // sends 6, not the saved highest of 7.
    saved->Set(keys::MaxLevelReached, 7);
    Game g(std::move(saved));
    g.Launch();
    g.gc().StartNewGame();
    g.Frames(2);
    g.gc().AddScore(20);
    int score = g.gc().score;
    g.gc().HitFinish();
    // Compares all service lines. Only two frames have run since launch, too few for the
    // reminder's one second, so no notification lines are mixed in.
    EXPECT_EQ(g.Service(), (Lines{"service what=report_score board=Levels Unlocked score=6",
                                  "service what=report_score board=Highest Scores score=" +
                                      std::to_string(score)}));
}

TEST(Rating, AFinishAsksForARatingAtLevelsThreeAndTenReachedForTheFirstTime) {
    struct Case {
        int current, highest; // before the finish
        bool asks;
    };
    // A request is expected when the next level, current + 1, is 3 or 10 and the highest level is
    // not beyond it. Finishing 2 with highest 3 gives 3 and asks; with highest 4 it does not.
    // Finishing 3 gives 4, which never asks.
    const Case cases[] = {
        {2, 2, true},  {3, 3, false},  {2, 3, true},  {2, 4, false},   {9, 9, true},
        {9, 10, true}, {9, 11, false}, {1, 1, false}, {10, 10, false}, {4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.highest));
        auto saved = engine::Store::InMemory();
        saved->Set(keys::CurrentLevel, c.current);
        saved->Set(keys::MaxLevelReached, c.highest);
        Game g(std::move(saved));
        g.Launch();
        g.gc().StartNewGame();
        g.Frames(2);
        g.gc().HitFinish();
        Lines asked = g.Service("request_rating");
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            // The very first service line of the run, so the request must precede both score
            // reports.
            EXPECT_EQ(g.Service().front(), "service what=request_rating") << "before the reports";
            EXPECT_TRUE(g.log.Has("rating: card shown"));
        }
    }
}

TEST(Rating, TheRateButtonOpensTheCardWhichTakesTheTapsUntilAnswered) {
    Game g;
    g.Launch();
    g.Seconds(1);
    ASSERT_TRUE(g.Press("SettingsBtn"));
    ASSERT_TRUE(g.Press("RateBtn"));
    // The filter would match an answer line too, so this also shows that opening the card did not
    // count as choosing a star.
    EXPECT_EQ(g.Service("rating"), (Lines{"service what=request_rating"}));
    engine::RatingCard* card = g.scene.Service<engine::MobileViews>().ratingCard;
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->IsOpen());
    EXPECT_FALSE(g.Press("StartGameCollider")) << "covered by the card";
    EXPECT_FALSE(g.Press("ShareBtn"));
    // A tap where the start area shows through still starts nothing.
    g.scene.input().FeedPointerDown({270, 120});
    g.Frames(2);
    // A started run would have cleared gameOver, so true means the tap never reached the start
    // area.
    EXPECT_TRUE(g.gc().gameOver);
    ASSERT_TRUE(g.Press("RatingCard/Card/Star4"));
    EXPECT_TRUE(card->IsOpen()) << "the chosen stars show a moment";
    // Press has already run half a second with the card open; it gets at most 64 more frames to
    // close by itself.
    EXPECT_TRUE(g.FrameUntil([&] { return !card->IsOpen(); }, 64));
    EXPECT_EQ(g.Service("rating_answer"), (Lines{"service what=rating_answer stars=4"}));
    EXPECT_TRUE(g.log.Has("rating: 4 of 5 stars"));
    EXPECT_TRUE(g.Press("ShareBtn")) << "the column takes taps again";
    // Asked again (no cooling-off here): the tap on the rate button, which lies where the
    // card's first star comes up, is not also read as a star.
    ASSERT_TRUE(g.Press("RateBtn"));
    EXPECT_TRUE(card->IsOpen());
    g.Seconds(1);
    EXPECT_TRUE(card->IsOpen());
    // Still the single answer from the fourth star, a full second after the card came up again.
    EXPECT_EQ(g.Service("rating_answer").size(), 1u);
}

TEST(Boards, TheFirstLeaderboardTapInitialisesAndTheSecondShowsTheBoards) {
    auto saved = engine::Store::InMemory();
    saved->Set(keys::CurrentLevel, 4);
    saved->Set(keys::MaxLevelReached, 4);
    Game g(std::move(saved));
    g.Launch();
    g.gc().StartNewGame();
    g.Frames(2);
    g.gc().AddScore(33);
    // Reports to the boards before the game services are initialised; the checks below expect
    // these scores on the screen all the same.
    g.gc().HitFinish();
    g.Seconds(4); // the reset brings the menu back
    ASSERT_TRUE(g.Press("SettingsBtn"));
    ASSERT_TRUE(g.Press("LeaderboardsBtn"));
    engine::LeaderboardScreen* screen = g.scene.Service<engine::MobileViews>().leaderboards;
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsOpen());
    // The first tap only initialises: one such call, no request to show the boards, and the screen
    // stays closed.
    EXPECT_EQ(g.Service("game_services").size(), 1u);
    EXPECT_TRUE(g.Service("show_leaderboards").empty());
    ASSERT_TRUE(g.Press("LeaderboardsBtn"));
    EXPECT_TRUE(screen->IsOpen());
    EXPECT_EQ(g.Service("show_leaderboards").size(), 1u);
    EXPECT_EQ(g.Service("game_services").size(), 1u) << "initialised once";
    auto text = [&](const char* path) { return g.scene.Find(path)->Get<engine::Label>()->Text(); };
    // Three characters cover a two-digit score and its line break, so the points added above must
    // keep the score between 10 and 99.
    EXPECT_EQ(text("LeaderboardScreen/Board1/Scores").substr(0, 3),
              std::to_string(g.gc().score) + "\n");
    // Level 4 was finished, so level 5 was reported as reached.
    EXPECT_EQ(text("LeaderboardScreen/Board3/Scores").substr(0, 2), "5\n");
    // No endless run was played, and a board without scores fills its ten places with dashes.
    EXPECT_EQ(text("LeaderboardScreen/Board2/Scores"), "-\n-\n-\n-\n-\n-\n-\n-\n-\n-");
    EXPECT_EQ(text("LeaderboardScreen/Board1/Ranks").substr(0, 7), "1.\n2.\n3");
    ASSERT_TRUE(g.Press("LeaderboardScreen/CloseBtn"));
    EXPECT_FALSE(screen->IsOpen());
    // Once initialised, a single tap is enough to open the boards again.
    EXPECT_TRUE(g.Press("LeaderboardsBtn")) << "the column takes taps again";
    EXPECT_TRUE(screen->IsOpen());
}

} // namespace
} // namespace game::menutest
