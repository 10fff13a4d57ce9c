/*
 * Turns a stored value into bytes and back through one pair of little-endian 32-bit helpers.
 * Encoding picks the layout from the variant's alternative and writes no type tag, so the caller
 * has to keep the tag and hand it to DecodeValue. Decoding checks the type and the byte count
 * before it reads anything, and reports a mismatch in the result's error text.
 */
#include "platform/store/value_codec.h"
#include "platform/core/number_text.h"

#include <bit>

namespace engine {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Shifting the number instead of copying its memory fixes the order on any host: 0x01020304
    // goes out as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

DecodeResult DecodeArray(std::span<const uint8_t> bytes) {
    // 6 bytes are refused, while 0 bytes pass and give an empty array.
    if (bytes.size() % 4 != 0) return {std::nullopt, "int array size is not a multiple of 4"};
    std::vector<int32_t> values(bytes.size() / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<int32_t>(GetU32(bytes.data() + 4 * i));
    }
    return {std::move(values), {}};
}

} // namespace

std::vector<uint8_t> EncodeValue(const StoredValue& value) {
    std::vector<uint8_t> out;
    EncodeValue(value, out);
    return out;
}

void EncodeValue(const StoredValue& value, std::vector<uint8_t>& out) {
    out.clear();
    if (auto* i = std::get_if<int32_t>(&value)) {
        PutU32(out, static_cast<uint32_t>(*i));
    } else if (auto* l = std::get_if<int64_t>(&value)) {
        // Low half first, so the two words together read as one little-endian 64-bit number.
        PutU32(out, static_cast<uint32_t>(static_cast<uint64_t>(*l)));
        PutU32(out, static_cast<uint32_t>(static_cast<uint64_t>(*l) >> 32));
    } else if (auto* f = std::get_if<float>(&value)) {
        PutU32(out, BitCast<uint32_t>(*f));
    } else {
        const auto& array = std::get<std::vector<int32_t>>(value);
        out.reserve(array.size() * 4);
        for (int32_t element : array)
            PutU32(out, static_cast<uint32_t>(element));
    }
}

DecodeResult DecodeValue(ValueType type, std::span<const uint8_t> bytes) {
    // An enum can hold a number outside its enumerators; such a type would pass the 4-byte size
    // check below and then be read as a long, past the end of the bytes.
    if (!ValueTypeFromTag(static_cast<uint8_t>(type))) return {std::nullopt, "unknown value type"};
    if (type == ValueType::IntArray) return DecodeArray(bytes);
    const size_t size = type == ValueType::Long ? 8 : 4;
    if (bytes.size() != size) return {std::nullopt, "wrong value size"};
    const uint32_t low = GetU32(bytes.data());
    if (type == ValueType::Int) return {static_cast<int32_t>(low), {}};
    if (type == ValueType::Float) return {BitCast<float>(low), {}};
    const uint64_t high = GetU32(bytes.data() + 4);
    return {static_cast<int64_t>(high << 32 | low), {}};
}

std::optional<ValueType> ValueTypeFromTag(uint8_t tag) {
    if (tag < 1 || tag > 4) return std::nullopt;
    return static_cast<ValueType>(tag);
}

} // namespace engine
