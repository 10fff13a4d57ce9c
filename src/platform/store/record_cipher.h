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

    // Seals `value` under `name`, with a fresh random nonce, into `record` (its contents
    // replaced, its capacity kept). NOTE: not const: the value's bytes and the associated data
    // are put together in buffers the cipher keeps, so a write of a scalar allocates nothing.
    void Seal(std::string_view name, const StoredValue& value, std::vector<uint8_t>& record);

    // The value sealed under `name`, or why `record` does not hold one. Safe on any bytes.
    DecodeResult Open(std::string_view name, std::span<const uint8_t> record) const;

private:
    Key key_;
    std::vector<uint8_t> plain_;      // the value's bytes, before sealing
    std::vector<uint8_t> associated_; // the header and the name
};

} // namespace engine
