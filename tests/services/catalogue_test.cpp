// Every event of the analytics catalogue from its sender, on the shipped scene: retention by
// network time, play time, the level event, "EnabledNotifications", and the two service starts.
#include "launch.h"

#include "menus/menu_controller.h"
#include "platform/net/network_time.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "support/log_capture.h"
#include "support/ntp_responder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>

namespace game::servicestest {
namespace {

using engine::test::LogCapture;
using engine::test::NtpResponder;
using engine::test::TempDir;
using Names = std::vector<std::string>;

constexpr int64_t kHourMs = 3'600'000;
// The responder's day is in whole seconds while the saved first play time is in milliseconds, so
// it is widened to 64 bits before the scaling by 1000, a product that would not fit in 32 bits.
constexpr int64_t kFirstPlayMs = int64_t{NtpResponder::kToday} * 1000;

// A time server whose clock the test moves between launches.
struct MovableServer {
    // The responder's callback reads this through the captured this, so it stays declared before
    // the responder: it is then initialised first and destroyed last. Being atomic, it can be
    // moved by the test while the callback reads it.
    std::atomic<int64_t> nowMs{kFirstPlayMs};
    NtpResponder responder{
        NtpResponder::At([this] { return static_cast<uint32_t>(nowMs.load() / 1000); })};
};

TEST(Retention, LaunchesAfterTheFirstPlaySendEachDayOnceAtItsHour) {
    TempDir dir;
    MovableServer server;
    struct Case {
        int64_t sinceFirstPlayMs;
        Names sent; // this launch
    };
    // Each row is a launch of its own over the same directory, so the saved time and the sent
    // markers carry over. The 23 h 59 min row pins the D1 boundary from below, and the 30 h and
    // 400 h rows show that a marker stops a second send.
    const Case launches[] = {
        {0, {}}, // the first play: its time is saved
        {23 * kHourMs + 59 * 60'000, {}},
        {24 * kHourMs, {"D1RetentionEvent"}},
        {30 * kHourMs, {}},
        {72 * kHourMs, {"D3RetentionEvent"}},
        {200 * kHourMs, {"D7RetentionEvent"}},
        {400 * kHourMs, {}},
    };
    // The log file grows across launches, so only the names past this count belong to the current
    // one. At 72 h the file holds D1 and D3 with before at 1, which leaves just D3 to compare.
    size_t before = 0;
    for (const Case& c : launches) {
        // The clock has to move before the launch is constructed, because the launch makes its own
        // time query.
        server.nowMs = kFirstPlayMs + c.sinceFirstPlayMs;
        {
            // The inner scope ends this launch before the next one opens the same directory.
            Launch launch(dir.Path(), server.responder.Port());
            launch.UntilTimeAnswered();
            // Later launches must leave the first play time alone; if one overwrote it, the
            // offsets in the table would no longer be measured from the first play.
            EXPECT_EQ(launch.store().Get(keys::FirstPlayTime, int64_t{0}), kFirstPlayMs);
        }
        Names names = EventNames(dir.Path());
        EXPECT_EQ(Names(names.begin() + static_cast<long>(before), names.end()), c.sent)
            << c.sinceFirstPlayMs / kHourMs << " h";
        before = names.size();
    }
}

TEST(Retention, AFirstReturnAfterEightDaysSendsAllThreeInOrder) {
    TempDir dir;
    MovableServer server;
    // Eight days are 192 h, past all three thresholds, with no marker stored yet.
    server.nowMs = kFirstPlayMs + 8 * 24 * kHourMs;
    Launch launch(dir.Path(), server.responder.Port(),
                  [](engine::Store& s) { s.Set(keys::FirstPlayTime, kFirstPlayMs); });
    launch.UntilTimeAnswered();
    EXPECT_EQ(EventNames(dir.Path()),
              (Names{"D1RetentionEvent", "D3RetentionEvent", "D7RetentionEvent"}));
    // Each marker right after its event, value 0.
    std::vector<std::string> order;
    // The filter keeps both the event lines and the marker saves, since the marker keys contain
    // the same word. The seeded first play time was set before the write listener existed, so it
    // is not in the record at all.
    for (const std::string& line : launch.record.lines)
        if (line.find("Retention") != std::string::npos) order.push_back(line);
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "analytics social D1RetentionEvent value=0", "save DidSendD1RetentionEvent",
                  "analytics social D3RetentionEvent value=0", "save DidSendD3RetentionEvent",
                  "analytics social D7RetentionEvent value=0", "save DidSendD7RetentionEvent"}));
}

TEST(Retention, AFailedQuerySendsNothingAndAFreshInstallTriesAgainNextLaunch) {
    TempDir dir;
    // 0 stands for a fresh install, and the other value for a player 200 h in, for whom a
    // successful query would have sent events.
    for (int64_t firstPlay : {int64_t{0}, kFirstPlayMs - 200 * kHourMs}) {
        LogCapture log;
        // Port 1 of 127.0.0.1: nobody answers, the request is refused at once.
        Launch launch(dir.Path(), 1,
                      [firstPlay](engine::Store& s) { s.Set(keys::FirstPlayTime, firstPlay); });
        launch.UntilTimeAnswered();
        // The fallback of -1 tells a missing key from a stored 0, so the fresh case really checks
        // that 0 was left in place for the next try.
        EXPECT_EQ(launch.store().Get(keys::FirstPlayTime, int64_t{-1}), firstPlay);
        EXPECT_EQ(log.Count({"Could not get NTP time"}), 1);
        EXPECT_TRUE(log.Has("refused")) << firstPlay;
        EXPECT_TRUE(EventNames(dir.Path()).empty());
    }
}

// Filters the launch's recorded writes by key, keeping their order; the result is empty if the key
// was never written.
std::vector<Launch::Write> WritesOf(const Launch& launch, std::string_view key) {
    std::vector<Launch::Write> out;
    for (const Launch::Write& w : launch.writes)
        if (w.key == key) out.push_back(w);
    return out;
}

TEST(Retention, TheAnswerArrivesAtTheSameFrameHoweverLongTheServerTakes) {
    std::vector<uint64_t> frames;
    // The two delays are far more than a frame apart, so an answer applied on arrival would give
    // different frame numbers.
    for (auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(400)}) {
        TempDir dir;
        NtpResponder server([delay](const engine::ntp::Packet& r) {
            return NtpResponder::Reply{NtpResponder::GoodReply(r, NtpResponder::kToday), delay};
        });
        Launch launch(dir.Path(), server.Port());
        launch.Seconds(5);
        std::vector<Launch::Write> saved = WritesOf(launch, "FirstPlayTime");
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(std::get<int64_t>(saved[0].value), kFirstPlayMs);
        frames.push_back(saved[0].frame);
        EXPECT_EQ(server.Requests(), 1) << "once per launch";
    }
    EXPECT_EQ(frames[0], frames[1]);
}

TEST(PlayTime, TheFirstPassAddsTheRealTimeSinceStartUp) {
    TempDir dir;
    Launch launch(dir.Path(), 1);
    launch.Frames(1);
    // The wait for the first pass runs on game time, which sees about 0.33 s of this stall. The
    // pass therefore comes some 9.67 s of normal frames later, at a real time of about 5 + 9.67 =
    // 14.67 s, just above the 14.5 checked below.
    launch.game.clock.step = 5; // a stall: 5 s of real time, a third of a second of game time
    launch.Frames(1);
    launch.game.clock.step = 1.0 / 64;
    launch.Seconds(10.2);
    std::vector<Launch::Write> saved = WritesOf(launch, "TotalPlayTime");
    ASSERT_EQ(saved.size(), 1u);
    // Nothing was stored beforehand, so the first total must equal the real time at the moment of
    // the write.
    EXPECT_FLOAT_EQ(std::get<float>(saved[0].value), static_cast<float>(saved[0].realTime));
    EXPECT_GT(saved[0].realTime, 14.5); // the stall counts whole, though the wait saw a third of it
}

TEST(PlayTime, ThresholdsFireOnceEachAsTheMinutesPass) {
    TempDir dir;
    {
        // The total starts at 295 s, 5 s short of the threshold, so the first pass at 10 s takes
        // it to about 305.
        Launch launch(dir.Path(), 1,
                      [](engine::Store& s) { s.Set(keys::TotalPlayTime, 4 * 60 + 55.0f); });
        launch.Seconds(9.9);
        EXPECT_TRUE(EventNames(dir.Path()).empty()) << "no pass before 10 s";
        launch.Seconds(0.2);
        EXPECT_EQ(EventNames(dir.Path()), Names{"Played5Minutes"});
        launch.Seconds(10);
        // About 20.1 s have run by now, enough for two passes; the second brings the total to
        // about 315 s and finds the marker set.
        EXPECT_EQ(WritesOf(launch, "TotalPlayTime").size(), 2u);
        EXPECT_EQ(EventNames(dir.Path()), Names{"Played5Minutes"});
        EXPECT_EQ(launch.store().Get(keys::DidSend5MinPlayTime, 0), 1);
    }
    // The next launch goes on from the saved total, and keeps the marker.
    Launch again(dir.Path(), 1);
    again.Seconds(10.1);
    EXPECT_EQ(EventNames(dir.Path()), Names{"Played5Minutes"});
    EXPECT_GT(again.store().Get(keys::TotalPlayTime, 0.0f), 5 * 60 + 15.0f);
}

TEST(PlayTime, ATotalAbove180MinutesSendsAllFourInOnePassThenStops) {
    TempDir dir;
    // 181 minutes are 10860 s, over the last threshold of 10800, so a single pass finds all four
    // due.
    Launch launch(dir.Path(), 1, [](engine::Store& s) { s.Set(keys::TotalPlayTime, 181 * 60.0f); });
    launch.Seconds(10.1);
    EXPECT_EQ(EventNames(dir.Path()),
              (Names{"Played5Minutes", "Played30Minutes", "Played60Minutes", "Played180Minutes"}));
    for (const nlohmann::json& line : AnalyticsFile(dir.Path()))
        if (IsCounterEvent(line)) {
            EXPECT_EQ(line["value"], 0);
        }
    // Thirty seconds would hold three more passes, so a write count still at 1 shows that the loop
    // ended.
    launch.Seconds(30);
    EXPECT_EQ(WritesOf(launch, "TotalPlayTime").size(), 1u) << "the counter ends after 180";
}

TEST(PlayTime, AFrozenTimeScaleHoldsThePassAndTheNextCountsTheRealTime) {
    TempDir dir;
    Launch launch(dir.Path(), 1);
    launch.Seconds(5);
    launch.scene().time().SetTimeScale(0);
    // Real time is at 25 s by the end of this, yet game time stands at 5 s, so the 10 s wait is
    // not over.
    launch.Seconds(20);
    EXPECT_TRUE(WritesOf(launch, "TotalPlayTime").empty());
    launch.scene().time().SetTimeScale(1);
    launch.Seconds(5.1);
    std::vector<Launch::Write> saved = WritesOf(launch, "TotalPlayTime");
    ASSERT_EQ(saved.size(), 1u);
    // The pass comes after 5 + 5 s of game time, and the total also takes in the 20 frozen
    // seconds, about 30 s in all.
    EXPECT_GT(std::get<float>(saved[0].value), 29.9f);
}

TEST(LevelEvent, FinishingLevel7TheFirstTimeSendsItAndAReplayNothing) {
    struct Case {
        int current, max;
        Names sent;
    };
    // Only finishing the highest level reached counts. Finishing 6 with a maximum of 7 leads on to
    // level 7 but raises nothing, so it sends nothing.
    const Case cases[] = {{7, 7, {"level_achieved"}}, {3, 7, {}}, {6, 7, {}}};
    for (const Case& c : cases) {
        TempDir dir;
        Launch launch(dir.Path(), 1, [&c](engine::Store& s) {
            s.Set(keys::CurrentLevel, c.current);
            s.Set(keys::MaxLevelReached, c.max);
        });
        launch.Frames(2);
        // Fetched anew for each case, since every launch loads its own scene.
        GameController& g = *GameController::gameCInstance;
        g.StartNewGame();
        launch.Frames(2);
        g.HitFinish();
        EXPECT_EQ(EventNames(dir.Path()), c.sent) << c.current;
        if (c.sent.empty()) continue;
        nlohmann::json line = AnalyticsFile(dir.Path()).back();
        EXPECT_EQ(line["value"], 0);
        EXPECT_EQ(line["parameters"], (nlohmann::json{{"level", "7"}}));
        const std::vector<std::string>& lines = launch.record.lines;
        // Saves and analytics share one list, so the neighbouring line proves that the new maximum
        // is saved directly before the event goes out.
        auto max = std::find(lines.begin(), lines.end(), "save MaxLevelReached");
        ASSERT_NE(max, lines.end());
        ASSERT_NE(max + 1, lines.end());
        EXPECT_EQ(*(max + 1), "analytics social level_achieved value=0 params=level=7");
    }
}

TEST(NotificationsEvent, SentOnceWithoutAValueAcrossLaunches) {
    TempDir dir;
    for (int launchNo = 0; launchNo < 2; ++launchNo) {
        Launch launch(dir.Path(), 1);
        // Two frames keep each launch well short of the daily reminder, which sends the same event
        // a second after a first launch.
        launch.Frames(2);
        MenuController::menuCInstance->SendNotificationsEnabledEvent();
        MenuController::menuCInstance->SendNotificationsEnabledEvent();
        EXPECT_EQ(launch.store().Get(keys::NotificationsEnabledEventSent, 0), 1);
    }
    // Counted from the raw file because EventNames leaves this event out; the empty EventNames
    // below then shows that no other counter event was sent.
    int sent = 0;
    for (const nlohmann::json& l : AnalyticsFile(dir.Path()))
        sent += l["service"] == "social" && l["name"] == "EnabledNotifications" ? 1 : 0;
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(EventNames(dir.Path()).empty());
    nlohmann::json line;
    for (const nlohmann::json& l : AnalyticsFile(dir.Path()))
        if (l["name"] == "EnabledNotifications") line = l;
    // Indexing a non-const json object yields null for an absent key, so this holds whether the
    // file omits the field or writes null.
    EXPECT_TRUE(line["value"].is_null());
    EXPECT_TRUE(line["parameters"].is_null());
}

TEST(ServiceStarts, SocialFirstInTheRunsFirstRunAndAttributionOnItsOwnObject) {
    TempDir dir;
    Launch launch(dir.Path(), 1);
    launch.Frames(1);
    const std::vector<std::string>& lines = launch.record.lines;
    auto social = std::find(lines.begin(), lines.end(), "analytics social start");
    auto counter = std::find(lines.begin(), lines.end(), "save OpenedGameCounter");
    ASSERT_NE(social, lines.end());
    ASSERT_NE(counter, lines.end());
    // Being direct neighbours in the shared record means no save or analytics line came between
    // the two.
    EXPECT_EQ(social + 1, counter) << "the first step of the run's first run";
    std::vector<std::string> attribution = launch.record.Analytics();
    EXPECT_EQ(attribution.back(),
              "analytics attribution start params=allow_suppress_log_level=true,"
              "environment=production,log_level=info,send_in_background=true,token=la...");
    engine::Object* host = launch.scene().Find("AttributionService");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Behaviours().size(), 1u);
    EXPECT_TRUE(host->Children().empty());
}

TEST(ServiceStarts, AnInvalidTokenLeavesAttributionOffAndIsNeverShown) {
    const std::string tokens[] = {"lanes-test-attribution-token", "short", "lanes0dev00!", ""};
    for (const std::string& token : tokens) {
        TempDir dir;
        // Created before the launch so that messages logged while the scene loads are captured
        // too.
        LogCapture log;
        Launch launch(dir.Path(), 1, {}, token);
        launch.Frames(2);
        EXPECT_EQ(log.Count({"Attribution off"}), 1) << token;
        // An empty text is found in any line, so the search means something only for a token with
        // characters in it.
        if (!token.empty()) {
            EXPECT_FALSE(log.Has(token));
        }
        EXPECT_EQ(launch.scene().Find("AttributionService"), nullptr);
        for (const nlohmann::json& line : AnalyticsFile(dir.Path()))
            EXPECT_NE(line["service"], "attribution");
    }
}

} // namespace
} // namespace game::servicestest
