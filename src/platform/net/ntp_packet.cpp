/*
 * Builds the request datagram and turns a reply into either a time or a one-line reason for
 * refusing it. The nonce ties the two halves together: Request writes it at the transmit offset
 * and CheckReply looks for it at the originate offset. CheckReply reads the header fields first
 * and converts the time last, through TransmitMilliseconds and Milliseconds.
 */
#include "platform/net/ntp_packet.h"

#include <algorithm>

namespace engine::ntp {
namespace {

constexpr size_t kOriginateAt = 24;
constexpr size_t kTransmitAt = 40;
constexpr uint64_t kEraSeconds = 1ULL << 32;

// Big-endian read; the caller guarantees that at + 3 lies inside the span.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
}

} // namespace

Packet Request(const Nonce& nonce) {
    Packet packet{};
    packet[0] = 0x1B;
    std::copy(nonce.begin(), nonce.end(), packet.begin() + kTransmitAt);
    return packet;
}

uint64_t Milliseconds(uint64_t seconds, uint32_t fraction) {
    // The fraction is widened before the multiplication, which would wrap in 32 bits. A fraction
    // of 0x80000000 gives 500 ms.
    return seconds * 1000 + (static_cast<uint64_t>(fraction) * 1000) / kEraSeconds;
}

uint64_t TransmitMilliseconds(std::span<const uint8_t, kPacketSize> reply) {
    uint64_t seconds = ReadU32(reply, kTransmitAt);
    // Seconds of 10 become 4294967306, while a 2025 value near 3.94 billion has the top bit set
    // and stays as it is.
    if ((seconds & 0x8000'0000U) == 0) seconds += kEraSeconds;
    return Milliseconds(seconds, ReadU32(reply, kTransmitAt + 4));
}

ReplyCheck CheckReply(std::span<const uint8_t> reply, const Nonce& nonce) {
    // This comes first because the fixed offsets read below rely on 48 bytes being there.
    if (reply.size() < kPacketSize)
        return Rejected{"reply of " + std::to_string(reply.size()) + " bytes, less than 48"};
    const int leap = reply[0] >> 6;
    const int version = (reply[0] >> 3) & 7;
    const int mode = reply[0] & 7;
    const int stratum = reply[1];
    if (mode != 4) return Rejected{"reply in mode " + std::to_string(mode) + ", not 4 (server)"};
    if (version != 3 && version != 4)
        return Rejected{"reply of NTP version " + std::to_string(version)};
    if (leap == 3) return Rejected{"server clock not synchronised (leap indicator 3)"};
    if (stratum == 0) return Rejected{"server refused the request (stratum 0)"};
    if (stratum > 15) return Rejected{"reply of stratum " + std::to_string(stratum)};
    if (!std::equal(nonce.begin(), nonce.end(), reply.begin() + kOriginateAt))
        return Rejected{"reply does not answer our request (originate time differs)"};
    // Zero seconds would be read as the start of the 2036 era and pass the earliest-time check
    // below, so an unset time has to be caught here.
    if (std::all_of(reply.begin() + kTransmitAt, reply.begin() + kPacketSize,
                    [](uint8_t b) { return b == 0; }))
        return Rejected{"reply without a transmit time"};
    uint64_t ms = TransmitMilliseconds(reply.first<kPacketSize>());
    if (ms < kEarliestBelievableMs) return Rejected{"reply time before 2025"};
    return ms;
}

} // namespace engine::ntp
