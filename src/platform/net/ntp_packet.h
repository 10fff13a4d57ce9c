#pragma once
// The one request and reply of the network-time query (48-byte NTP packets over UDP), and the
// checks a reply must pass before its time is believed.
//
// Times are whole milliseconds since 1900-01-01 00:00 UTC, in unsigned 64-bit arithmetic.
// A reply is believed only when it answers our request: at least 48 bytes, server mode,
// version 3 or 4, a synchronised clock (leap indicator not 3), stratum 1 to 15, a transmit
// time that is set and not before `kEarliestBelievableMs`, and an originate time equal to the
// transmit time of our request (which carries 8 random bytes, so a reply cannot be guessed).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace engine::ntp {

inline constexpr size_t kPacketSize = 48;
using Packet = std::array<uint8_t, kPacketSize>;
// The 8 bytes our request sends as its transmit time; a true reply echoes them as originate.
using Nonce = std::array<uint8_t, 8>;

// 2025-01-01 00:00 UTC in milliseconds since 1900: no server tells a true time before it.
inline constexpr uint64_t kEarliestBelievableMs = 3'944'678'400'000ULL;

// Byte 0 is 0x1B (leap indicator 0, version 3, client mode); bytes 40 to 47 carry the nonce;
// every other byte is 0.
Packet Request(const Nonce& nonce);

// s seconds and f / 2^32 of a second, as whole milliseconds: s * 1000 + (f * 1000) / 2^32,
// the fraction truncated (0 to 999 ms).
uint64_t Milliseconds(uint64_t seconds, uint32_t fraction);

// The transmit time of a reply in milliseconds since 1900. NTP seconds wrap in 2036: a value
// with the top bit clear is read in the era that starts then (seconds + 2^32).
uint64_t TransmitMilliseconds(std::span<const uint8_t, kPacketSize> reply);

// Why a reply is not believed, one line for the log.
struct Rejected {
    std::string reason;
};
using ReplyCheck = std::variant<uint64_t, Rejected>;

// The reply's transmit time, or why it is rejected. `reply` is the whole datagram received.
ReplyCheck CheckReply(std::span<const uint8_t> reply, const Nonce& nonce);

} // namespace engine::ntp
