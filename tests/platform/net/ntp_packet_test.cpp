/*
 * Checks the NTP packet arithmetic without a network: timestamps become milliseconds since 1900, a
 * request carries its nonce, and the top bit of the seconds decides the era.
 */
#include "platform/net/ntp_packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::ntp {
namespace {

struct Conversion {
    uint64_t seconds;
    uint32_t fraction;
    uint64_t ms;
};

TEST(NtpPacket, MillisecondsTruncateTheFraction) {
    // The fraction counts 1/2^32 s, so 1 ms is 4,294,967.296 units: 4,294,967 truncates to 0 ms
    // and 4,294,968 to 1.
    const Conversion cases[] = {
        {1, 1U << 31, 1500},
        {0, 0xFFFF'FFFFU, 999},
        {0, 0, 0},
        {3, 4'294'968U, 3001}, // just over 1 ms of fraction
        {3, 4'294'967U, 3000}, // just under
        {0xFFFF'FFFFULL, 0xFFFF'FFFFU, 4'294'967'295'999ULL},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(Milliseconds(c.seconds, c.fraction), c.ms) << c.seconds << " " << c.fraction;
}

TEST(NtpPacket, RequestIsClientVersion3WithTheNonceAsTransmitTime) {
    Nonce nonce{1, 2, 3, 4, 5, 6, 7, 8};
    Packet request = Request(nonce);
    // In bits 00 011 011: leap indicator 0, version 3, mode 3 (client).
    EXPECT_EQ(request[0], 0x1B);
    for (size_t i = 1; i < 40; ++i)
        EXPECT_EQ(request[i], 0) << i;
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(request[40 + i], nonce[i]);
}

TEST(NtpPacket, SecondsWithTheTopBitClearAreInTheEraFrom2036) {
    std::vector<uint8_t> reply(48, 0);
    reply[40] = 0x00; // 2036-02-07 06:28:16 UTC plus 1 s
    reply[43] = 0x01;
    EXPECT_EQ(TransmitMilliseconds(std::span<const uint8_t, 48>(reply.data(), 48)),
              (4'294'967'296ULL + 1) * 1000);
    // Now the top bit is set, so no 2^32 is added.
    reply[40] = 0x80;
    EXPECT_EQ(TransmitMilliseconds(std::span<const uint8_t, 48>(reply.data(), 48)),
              (2'147'483'648ULL + 1) * 1000);
}

} // namespace
} // namespace engine::ntp
