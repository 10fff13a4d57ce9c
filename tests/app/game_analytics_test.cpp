// The game binary's analytics from outside: launches on one data dir against a local time
// server whose clock moves on, a launch with no time server, and an exit that never waits for
// a pending query.
#include "game_process.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace app {
namespace {

using engine::test::NtpResponder;
using test::Result;
using test::RunGame;
using test::Scratch;
using json = nlohmann::json;

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

Result Launch(const Scratch& s, uint16_t port, const std::string& trace,
              const std::string& frames = "200", const std::string& timeout = "2") {
    return RunGame(s, {"--headless", "--seed", "5", "--frames", frames, "--data-dir", s / "data",
                       "--trace", s / trace, "--set", "time_server_port=" + std::to_string(port),
                       "--set", "time_server_timeout_seconds=" + timeout});
}

TEST(GameAnalytics, LaterLaunchesSendEachRetentionEventOnceIntoTheLog) {
    Scratch s;
    std::atomic<uint32_t> now{NtpResponder::kToday};
    NtpResponder server(NtpResponder::At([&now] { return now.load(); }));
    const uint32_t hours[] = {0, 25, 26, 80, 170};
    for (uint32_t h : hours) {
        now = NtpResponder::kToday + h * 3600;
        Result r = Launch(s, server.Port(), "trace.jsonl");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("Could not get NTP time"), std::string::npos) << h << r.err;
    }
    std::vector<std::string> events;
    for (const json& line : JsonLines(s.Read("data/analytics.jsonl"))) {
        EXPECT_TRUE(line.contains("time"));
        if (line["service"] == "social" && line["name"] != "start") events.push_back(line["name"]);
    }
    // The first launch's reminder sends "EnabledNotifications" once, a second after it starts.
    EXPECT_EQ(events, (std::vector<std::string>{"EnabledNotifications", "D1RetentionEvent",
                                                "D3RetentionEvent", "D7RetentionEvent"}));
    // The last launch's trace: its analytics lines, without wall-clock time.
    int analytics = 0;
    for (const json& line : JsonLines(s.Read("trace.jsonl"))) {
        if (line["ev"] != "analytics") continue;
        ++analytics;
        EXPECT_FALSE(line.contains("time"));
    }
    EXPECT_EQ(analytics, 3); // the two starts and D7
}

TEST(GameAnalytics, NoTimeServerPlaysOnAndLogsTheFailure) {
    Scratch s;
    Result r = RunGame(s, {"--headless", "--seed", "5", "--start", "--autoplay", "--frames", "600",
                           "--data-dir", s / "data", "--trace", s / "trace.jsonl", "--set",
                           "time_server_host=lanes-no-such-host.invalid"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("Could not get NTP time\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("lanes-no-such-host.invalid"), std::string::npos) << r.err;
    bool saved = false;
    for (const json& line : JsonLines(s.Read("trace.jsonl")))
        if (line["ev"] == "save" && line["key"] == "FirstPlayTime") saved = line["value"] == 0;
    EXPECT_TRUE(saved) << "0, so the next launch tries again";
}

TEST(GameAnalytics, ExitNeverWaitsForAPendingQuery) {
    Scratch s;
    // The reply is held 20 s, within a 30 s query deadline (the responder gives it up when the
    // test ends).
    NtpResponder slow([](const engine::ntp::Packet& request) {
        return NtpResponder::Reply{NtpResponder::GoodReply(request, NtpResponder::kToday),
                                   std::chrono::seconds(20)};
    });
    // 45 frames: the query is asked after 0.5 s and still out when the run ends. It runs on a
    // worker, and a headless run's last frames take microseconds: on a loaded machine the run
    // may end before the worker has even sent its request. Every launch must exit at once and
    // save nothing; at least one must have left its query waiting on the held reply, so that
    // the case is really met.
    int waiting = 0;
    for (int launch = 0; launch < 5 && waiting == 0; ++launch) {
        SCOPED_TRACE(launch);
        const int before = slow.Requests();
        auto start = std::chrono::steady_clock::now();
        Result r = Launch(s, slow.Port(), "trace.jsonl", "45", "30");
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_LT(took, std::chrono::seconds(10));
        EXPECT_EQ(s.Read("trace.jsonl").find("FirstPlayTime"), std::string::npos);
        // A request sent just before the exit may still be on its way to the responder.
        for (int i = 0; i < 100 && slow.Requests() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        waiting = slow.Requests() - before;
        std::filesystem::remove_all(s / "data");
    }
    EXPECT_EQ(waiting, 1);
}

} // namespace
} // namespace app
