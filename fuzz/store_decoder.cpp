// Fuzzes the decoding of stored values: the plain decoder and the whole record opener.
//
// Input: first byte = type tag, the rest = value bytes. Checks, beyond not crashing:
// - a decoded value encodes back to exactly the same bytes (the byte form is canonical);
// - a value sealed and opened under its key name comes back unchanged, and does not open under
//   another name;
// - the raw input, taken as a record, opens to nothing (it was not sealed with our key).
#include "platform/store/record_cipher.h"
#include "platform/store/value_codec.h"

#include <sodium.h>

#include <cstdlib>

namespace {

engine::RecordCipher& Cipher() {
    static engine::RecordCipher cipher = [] {
        if (sodium_init() < 0) std::abort();
        engine::RecordCipher::Key key{};
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<uint8_t>(i * 7 + 1);
        return engine::RecordCipher(key);
    }();
    return cipher;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    engine::RecordCipher& cipher = Cipher();
    Check(!cipher.Open("BestScore", std::span(data, size)).value);

    const auto type = engine::ValueTypeFromTag(data[0]);
    const engine::DecodeResult decoded =
        engine::DecodeValue(type ? *type : static_cast<engine::ValueType>(data[0]), bytes);
    Check(decoded.value.has_value() == decoded.error.empty());
    if (!decoded.value) return 0;
    Check(type && engine::TypeOf(*decoded.value) == *type);
    Check(engine::EncodeValue(*decoded.value) == std::vector<uint8_t>(bytes.begin(), bytes.end()));

    std::vector<uint8_t> record;
    cipher.Seal("ItemStatus", *decoded.value, record);
    const engine::DecodeResult opened = cipher.Open("ItemStatus", record);
    Check(opened.value &&
          engine::EncodeValue(*opened.value) == engine::EncodeValue(*decoded.value));
    Check(!cipher.Open("ItemStatus2", record).value);
    return 0;
}
