// The query off the main thread: the frame keeps running, the answer lands at a frame boundary
// (a fixed frame with a fixed-step clock), one query at a time, nothing left behind.
#include "platform/net/network_time.h"

#include "support/ntp_responder.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

namespace engine {
namespace {

using namespace std::chrono_literals;
using test::NtpResponder;
using Reply = NtpResponder::Reply;

NetworkTime::Request Local(uint16_t port, double timeout = 2) {
    NetworkTime::Request request;
    request.server = {"127.0.0.1", port};
    request.timeoutSeconds = timeout;
    return request;
}

struct Answer {
    std::optional<ntp::QueryResult> result;
    uint64_t frame = 0;
    int calls = 0;
};

NetworkTime::Done Into(Scene& scene, Answer& answer) {
    return [&scene, &answer](const ntp::QueryResult& r) {
        answer.result = r;
        answer.frame = scene.Frame();
        ++answer.calls;
    };
}

size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST(NetworkTime, FramesKeepComingWhileTheServerTakes900Ms) {
    NtpResponder responder([](const ntp::Packet& r) {
        return Reply{NtpResponder::GoodReply(r, NtpResponder::kToday), 900ms};
    });
    Scene scene;
    SteadyClock clock;
    scene.RunFrame(clock);
    Answer answer;
    // A deadline well past the reply's time: a loaded machine may take long to deliver it.
    NetworkTime::Ask(scene, Local(responder.Port(), 10), Into(scene, answer));
    uint64_t asked = scene.Frame();
    while (!answer.result) {
        scene.RunFrame(clock);
        std::this_thread::sleep_for(2ms); // a paced frame
    }
    EXPECT_EQ(answer.result->milliseconds, uint64_t{NtpResponder::kToday} * 1000);
    // Some 300 paced frames on an idle machine, a few on a heavily loaded one; frames that
    // blocked would have seen the answer within a frame or two.
    EXPECT_GT(answer.frame - asked, 3u);
    EXPECT_EQ(answer.calls, 1);
}

TEST(NetworkTime, AFixedStepRunTakesTheAnswerAtAFixedFrame) {
    for (auto delay : {0ms, 300ms}) {
        NtpResponder responder([delay](const ntp::Packet& r) {
            return Reply{NtpResponder::GoodReply(r, NtpResponder::kToday), delay};
        });
        Scene scene;
        FixedClock clock(1.0 / 60);
        for (int i = 0; i < 5; ++i)
            scene.RunFrame(clock);
        Answer answer;
        NetworkTime::Ask(scene, Local(responder.Port()), Into(scene, answer));
        for (int i = 0; i < 40; ++i)
            scene.RunFrame(clock);
        ASSERT_TRUE(answer.result) << delay.count();
        EXPECT_EQ(answer.result->milliseconds, uint64_t{NtpResponder::kToday} * 1000);
        EXPECT_EQ(answer.frame, 5 + NetworkTime::kFixedStepFrames) << delay.count();
        EXPECT_EQ(answer.calls, 1);
    }
}

TEST(NetworkTime, AFixedStepRunWaitsNoLongerThanTheDeadline) {
    NtpResponder responder([](const ntp::Packet&) { return Reply{}; });
    Scene scene;
    FixedClock clock(1.0 / 60);
    scene.RunFrame(clock);
    Answer answer;
    NetworkTime::Ask(scene, Local(responder.Port(), 0.3), Into(scene, answer));
    for (int i = 0; i < 30; ++i)
        scene.RunFrame(clock);
    ASSERT_TRUE(answer.result);
    EXPECT_EQ(answer.result->milliseconds, 0u);
    EXPECT_EQ(answer.frame, 1 + NetworkTime::kFixedStepFrames);
}

TEST(NetworkTime, TheAnswerNeverComesOnTheCallersStack) {
    Scene scene;
    FixedClock clock(1.0 / 60);
    scene.RunFrame(clock);
    Answer answer;
    NetworkTime::Ask(scene, Local(1, 0.5), Into(scene, answer)); // port 1: refused at once
    EXPECT_FALSE(answer.result);
    scene.RunFrame(clock);
    EXPECT_FALSE(answer.result) << "a fixed-step run takes even a quick answer at its frame";
}

template <class Done>
void FramesUntil(Scene& scene, Clock& clock, Done done) {
    while (!done()) {
        scene.RunFrame(clock);
        std::this_thread::yield();
    }
}

TEST(NetworkTime, TenThousandQueriesLeaveNoDescriptorAndOneWorkerAtATime) {
    // Every local answer counts as good: a loaded machine must not turn one into a timeout.
    constexpr double kLoadedDeadline = 10;
    NtpResponder responder(NtpResponder::At([] { return NtpResponder::kToday; }));
    // Holds its reply, so a second query is sure to come while the first still runs.
    NtpResponder holding([](const ntp::Packet& r) {
        return Reply{NtpResponder::GoodReply(r, NtpResponder::kToday), 20ms};
    });
    Scene scene;
    SteadyClock clock;
    const size_t before = OpenDescriptors();
    int good = 0, refused = 0;
    for (int i = 0; i < 10'000; ++i) {
        Answer answer;
        NetworkTime::Ask(scene, Local(responder.Port(), kLoadedDeadline), Into(scene, answer));
        FramesUntil(scene, clock, [&] { return answer.result.has_value(); });
        good += answer.result->milliseconds != 0 ? 1 : 0;
    }
    for (int i = 0; i < 50; ++i) {
        Answer first, second;
        NetworkTime::Ask(scene, Local(holding.Port(), kLoadedDeadline), Into(scene, first));
        NetworkTime::Ask(scene, Local(responder.Port(), kLoadedDeadline), Into(scene, second));
        FramesUntil(scene, clock, [&] { return first.result && second.result; });
        good += first.result->milliseconds != 0 ? 1 : 0;
        refused += second.result->error.find("still running") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(good, 10'050);
    EXPECT_EQ(refused, 50);
    EXPECT_EQ(NetworkTime::PeakWorkers(), 1);
    // Workers end on their own just after their answer; give the last one a moment.
    for (int i = 0; i < 100 && NetworkTime::RunningWorkers() > 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(NetworkTime, AReplyPastTheDeadlineIsNotWaitedFor) {
    // A responder that holds the reply longer than the whole query may take.
    NtpResponder responder([](const ntp::Packet& r) {
        return Reply{NtpResponder::GoodReply(r, NtpResponder::kToday), 600ms};
    });
    Scene scene;
    SteadyClock clock;
    Answer answer;
    NetworkTime::Ask(scene, Local(responder.Port(), 0.2), Into(scene, answer));
    while (!answer.result)
        scene.RunFrame(clock);
    EXPECT_EQ(answer.result->milliseconds, 0u) << "a reply after the deadline is not taken";
}

TEST(NetworkTime, ALookupPastTheDeadlineIsAbandonedAndOpensNoSocket) {
    NtpResponder responder(NtpResponder::At([] { return NtpResponder::kToday; }));
    std::atomic<bool> lookupEnded{false};
    NetworkTime::Request slow = Local(responder.Port(), 0.1);
    slow.resolve = [&lookupEnded](const ntp::Server& server, std::string& error) {
        std::this_thread::sleep_for(400ms); // a DNS answer long after the deadline
        auto address = ntp::SystemResolve(server, error);
        lookupEnded = true;
        return address;
    };
    Scene scene;
    SteadyClock clock;
    const size_t before = OpenDescriptors();
    Answer late, meanwhile, after;
    NetworkTime::Ask(scene, slow, Into(scene, late));
    while (!late.result)
        scene.RunFrame(clock);
    EXPECT_FALSE(lookupEnded) << "answered at the deadline, not at the end of the lookup";
    EXPECT_EQ(late.result->milliseconds, 0u);
    NetworkTime::Ask(scene, Local(responder.Port()), Into(scene, meanwhile));
    while (!meanwhile.result)
        scene.RunFrame(clock);
    EXPECT_NE(meanwhile.result->error.find("still running"), std::string::npos);
    while (NetworkTime::RunningWorkers() > 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(lookupEnded);
    EXPECT_EQ(responder.Requests(), 0) << "the late lookup sent nothing";
    EXPECT_EQ(OpenDescriptors(), before);
    NetworkTime::Ask(scene, Local(responder.Port()), Into(scene, after));
    while (!after.result)
        scene.RunFrame(clock);
    EXPECT_EQ(after.result->milliseconds, uint64_t{NtpResponder::kToday} * 1000);
}

} // namespace
} // namespace engine
