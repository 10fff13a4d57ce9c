// Fuzzes the check of a time server's reply.
//
// Input: 8 bytes of our request's nonce, then the datagram received. Checks, beyond not
// crashing: a reply believed is at least 48 bytes, a server's (mode 4, version 3 or 4, leap
// indicator not 3, stratum 1 to 15), echoes the nonce as its originate time, and tells a time
// from 2025 on that equals its transmit timestamp read in the right era.
#include "platform/net/ntp_packet.h"

#include <cstdlib>
#include <cstring>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ntp::Nonce nonce{};
    if (size < nonce.size()) return 0;
    std::memcpy(nonce.data(), data, nonce.size());
    std::span<const uint8_t> reply(data + nonce.size(), size - nonce.size());
    engine::ntp::ReplyCheck check = engine::ntp::CheckReply(reply, nonce);
    const auto* ms = std::get_if<uint64_t>(&check);
    if (!ms) {
        Check(!std::get<engine::ntp::Rejected>(check).reason.empty());
        return 0;
    }
    Check(reply.size() >= engine::ntp::kPacketSize);
    Check((reply[0] & 7) == 4);
    const int version = (reply[0] >> 3) & 7;
    Check(version == 3 || version == 4);
    Check((reply[0] >> 6) != 3);
    Check(reply[1] >= 1 && reply[1] <= 15);
    Check(std::memcmp(reply.data() + 24, nonce.data(), nonce.size()) == 0);
    Check(*ms >= engine::ntp::kEarliestBelievableMs);
    uint64_t seconds = 0;
    for (int i = 0; i < 4; ++i)
        seconds = seconds << 8 | reply[40 + i];
    uint64_t fraction = 0;
    for (int i = 0; i < 4; ++i)
        fraction = fraction << 8 | reply[44 + i];
    if (seconds < 0x8000'0000ULL) seconds += 1ULL << 32;
    Check(*ms / 1000 == seconds);
    Check(*ms % 1000 == fraction * 1000 / (1ULL << 32));
    return 0;
}
