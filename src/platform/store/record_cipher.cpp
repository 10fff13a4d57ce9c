/*
 * Turns a stored value into one self-contained encrypted record and back. Seal encodes the value,
 * puts the header and nonce at the front of the record and encrypts behind them; Open reads the
 * same layout, and decodes the value only after the tag has been checked. Both build their
 * associated data with one helper, so the two sides agree on what is authenticated.
 */
#include "platform/store/record_cipher.h"

#include <sodium.h>

namespace engine {
namespace {

constexpr uint8_t kFormat = 1;
constexpr size_t kHeaderSize = 2;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// 2 + 24 + 16 = 42 bytes: the size of a record whose value encodes to nothing, and so the shortest
// one Open accepts.
constexpr size_t kOverhead = kHeaderSize + kNonceSize + kTagSize;

static_assert(RecordCipher::kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// Header bytes followed by the key name: what the tag authenticates besides the value.
void AssociatedData(const uint8_t* header, std::string_view name, std::vector<uint8_t>& data) {
    data.assign(header, header + kHeaderSize);
    data.insert(data.end(), name.begin(), name.end());
}

} // namespace

RecordCipher::RecordCipher(const Key& key) : key_(key) {}

RecordCipher::~RecordCipher() {
    // A plain fill of an object about to die may be optimised away; sodium_memzero is not.
    sodium_memzero(key_.data(), key_.size());
}

void RecordCipher::Seal(std::string_view name, const StoredValue& value,
                        std::vector<uint8_t>& record) {
    EncodeValue(value, plain_);
    record.resize(kOverhead + plain_.size());
    record[0] = kFormat;
    record[1] = static_cast<uint8_t>(TypeOf(value));
    uint8_t* nonce = record.data() + kHeaderSize;
    randombytes_buf(nonce, kNonceSize);
    // The two header bytes must be in the record by now, since they are copied from there.
    AssociatedData(record.data(), name, associated_);
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceSize, &sealedSize, plain_.data(),
                                               plain_.size(), associated_.data(),
                                               associated_.size(), nullptr, nonce, key_.data());
}

DecodeResult RecordCipher::Open(std::string_view name, std::span<const uint8_t> record) const {
    // Keeps the unsigned subtractions below from wrapping. A 50-byte record gives 50 - 26 = 24
    // sealed bytes and 24 - 16 = 8 plain ones.
    if (record.size() < kOverhead) return {std::nullopt, "record too short"};
    if (record[0] != kFormat) return {std::nullopt, "unknown record format"};
    const auto type = ValueTypeFromTag(record[1]);
    if (!type) return {std::nullopt, "unknown value type"};
    const uint8_t* nonce = record.data() + kHeaderSize;
    const size_t sealedSize = record.size() - kHeaderSize - kNonceSize;
    std::vector<uint8_t> plain(sealedSize - kTagSize);
    std::vector<uint8_t> ad;
    AssociatedData(record.data(), name, ad);
    unsigned long long plainSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainSize, nullptr,
                                                   nonce + kNonceSize, sealedSize, ad.data(),
                                                   ad.size(), nonce, key_.data()) != 0) {
        return {std::nullopt,
                "does not decrypt (edited, moved from another key, or another key file)"};
    }
    return DecodeValue(*type, std::span(plain.data(), plainSize));
}

} // namespace engine
