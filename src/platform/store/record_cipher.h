#pragma once
// Seals stored values for the database and opens them again.
//
// A record is: format byte (1), type tag (1), a random 24-byte nonce, then the value's bytes
// encrypted with XChaCha20-Poly1305 (IETF) and its 16-byte tag. The format byte, the type tag
// and the key name are authenticated as associated data, so a record edited in any byte, given
// another type, or copied under another key name no longer opens.
#include "platform/store/value_codec.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class RecordCipher {
public:
    static constexpr size_t kKeySize = 32;
    using Key = std::array<uint8_t, kKeySize>;

    // NOTE: libsodium must be initialised (sodium_init) before the first Seal.
    explicit RecordCipher(const Key& key);
    ~RecordCipher();
    RecordCipher(const RecordCipher&) = delete;
    RecordCipher& operator=(const RecordCipher&) = delete;

    // A new record for `value` under `name`, with a fresh random nonce.
    std::vector<uint8_t> Seal(std::string_view name, const StoredValue& value) const;

    // The value sealed under `name`, or why `record` does not hold one. Safe on any bytes.
    DecodeResult Open(std::string_view name, std::span<const uint8_t> record) const;

private:
    Key key_;
};

} // namespace engine
