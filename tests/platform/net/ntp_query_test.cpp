// The query over real DNS and UDP against a local responder: exact times, every rejected reply,
// the deadline, and an unresolvable host.
#include "platform/net/ntp_query.h"

#include "support/ntp_responder.h"

#include <gtest/gtest.h>

namespace engine::ntp {
namespace {

using namespace std::chrono_literals;
using test::NtpResponder;
using Reply = NtpResponder::Reply;

// The total sets the deadline for the whole query, counted from this call; receive limits the wait
// for a reply. Tests shorten one or the other to choose which ends the query.
QueryResult Ask(uint16_t port, std::chrono::milliseconds total = 2000ms,
                std::chrono::milliseconds receive = 1000ms) {
    return Query({"127.0.0.1", port}, std::chrono::steady_clock::now() + total, receive);
}

TEST(NtpQuery, GoodRepliesGiveTheirExactMilliseconds) {
    struct Case {
        uint32_t seconds;
        uint32_t fraction;
        uint64_t ms;
    };
    // The second case sends 123,010,304 s, whose top bit is clear, so 2^32 is added: 4,417,977,600
    // s. The fraction 0x40000000 is a quarter of a second, 250 ms.
    const Case cases[] = {
        {NtpResponder::kToday, 1U << 31, uint64_t{NtpResponder::kToday} * 1000 + 500},
        // 2040-01-01 00:00:00.250 UTC: 4,417,977,600 s since 1900, past the 2036 wrap.
        {123'010'304U, 0x4000'0000U, 4'417'977'600'250ULL},
    };
    for (Case c : cases) {
        const uint64_t want = c.ms;
        NtpResponder responder([c](const Packet& r) {
            return Reply{NtpResponder::GoodReply(r, c.seconds, c.fraction)};
        });
        QueryResult result = Ask(responder.Port());
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.milliseconds, want);
    }
}

TEST(NtpQuery, EachRequestCarriesFreshRandomBytes) {
    NtpResponder responder(NtpResponder::At([] { return NtpResponder::kToday; }));
    Ask(responder.Port());
    Ask(responder.Port());
    std::vector<Packet> received = responder.Received();
    // Stops the test here if a request is missing, since the lines below index both.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0][0], 0x1B);
    // Bytes 40 to 47 hold the random value. Two equal draws of 64 bits are too unlikely to make
    // this test flaky.
    EXPECT_NE(std::vector<uint8_t>(received[0].begin() + 40, received[0].end()),
              std::vector<uint8_t>(received[1].begin() + 40, received[1].end()));
}

// Each spoil function changes one thing in an otherwise good reply, so the reason shows that the
// intended check rejected it.
struct BadReply {
    const char* what;
    std::function<void(Reply&)> spoil;
    const char* reason; // part of the error
};

TEST(NtpQuery, EveryReplyThatIsNotAnAnswerIsRejected) {
    // The first byte packs leap indicator, version and mode in 2, 3 and 3 bits: 0xE4 is 11 100
    // 100, so 3, 4 and 4. Byte 31 ends the originate time, which must echo the request.
    // 3,944,678,399 is the last second of 2024. A zero transmit time needs its own check, because
    // a clear top bit would place it in 2036.
    const BadReply cases[] = {
        {"47 bytes", [](Reply& r) { r.bytes.resize(47); }, "47 bytes"},
        {"mode 3", [](Reply& r) { r.bytes[0] = 0x23; }, "mode 3"},
        {"version 2", [](Reply& r) { r.bytes[0] = 0x14; }, "version 2"},
        {"version 5", [](Reply& r) { r.bytes[0] = 0x2C; }, "version 5"},
        {"leap indicator 3", [](Reply& r) { r.bytes[0] = 0xE4; }, "leap indicator 3"},
        {"stratum 0", [](Reply& r) { r.bytes[1] = 0; }, "stratum 0"},
        {"stratum 16", [](Reply& r) { r.bytes[1] = 16; }, "stratum 16"},
        {"transmit 0", [](Reply& r) { std::fill(r.bytes.begin() + 40, r.bytes.end(), uint8_t{0}); },
         "without a transmit time"},
        {"wrong originate", [](Reply& r) { r.bytes[31] ^= 1; }, "originate"},
        {"before 2025", [](Reply& r) { NtpResponder::Put(r.bytes, 40, 3'944'678'399U); },
         "before 2025"},
        {"from another port", [](Reply& r) { r.fromOtherPort = true; }, "no reply within"},
    };
    for (const BadReply& c : cases) {
        NtpResponder responder([&c](const Packet& request) {
            Reply reply{NtpResponder::GoodReply(request, NtpResponder::kToday)};
            c.spoil(reply);
            return reply;
        });
        // A reply from another port is not taken as a reply, so that case has to run out of time;
        // the 200 ms wait keeps it short.
        QueryResult result = Ask(responder.Port(), 2000ms, 200ms);
        EXPECT_EQ(result.milliseconds, 0u) << c.what;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.what << ": " << result.error;
    }
}

TEST(NtpQuery, LongerRepliesAreReadForTheirFirst48Bytes) {
    NtpResponder responder([](const Packet& request) {
        Reply reply{NtpResponder::GoodReply(request, NtpResponder::kToday)};
        // Resizing keeps the good 48 bytes and adds 20 more. Together with the 47-byte case above,
        // this fixes 48 as a minimum, not an exact length.
        reply.bytes.resize(68, 0xAB); // an extension field or key id and digest
        return reply;
    });
    EXPECT_EQ(Ask(responder.Port()).milliseconds, uint64_t{NtpResponder::kToday} * 1000);
}

TEST(NtpQuery, NoReplyEndsAtTheDeadline) {
    NtpResponder responder([](const Packet&) { return Reply{}; });
    auto start = std::chrono::steady_clock::now();
    // The deadline comes before the receive limit, so the wait has to be cut to the time left.
    QueryResult result = Ask(responder.Port(), 300ms, 1000ms);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.milliseconds, 0u);
    EXPECT_NE(result.error.find("no reply within"), std::string::npos) << result.error;
    // Slightly under 300 ms, to allow for coarse timers.
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 900ms); // the deadline, not the 1000 ms receive timeout, ended it
    // The request is sent once and not repeated while waiting.
    EXPECT_EQ(responder.Requests(), 1);
}

TEST(NtpQuery, AnUnresolvableHostFailsWithItsName) {
    // The .invalid ending is reserved and never resolves, so this fails on any network.
    QueryResult result = Query({"lanes-no-such-host.invalid", 123},
                               std::chrono::steady_clock::now() + 2000ms, 1000ms);
    EXPECT_EQ(result.milliseconds, 0u);
    EXPECT_NE(result.error.find("lanes-no-such-host.invalid"), std::string::npos) << result.error;
}

TEST(NtpQuery, NoHostSetAsksNothing) {
    QueryResult result = Query({"", 123}, std::chrono::steady_clock::now() + 2000ms, 1000ms);
    EXPECT_EQ(result.milliseconds, 0u);
    // An empty host gets its own exact message instead of a lookup error.
    EXPECT_EQ(result.error, "no time server host set");
}

} // namespace
} // namespace engine::ntp
