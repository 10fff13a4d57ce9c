#pragma once
// The byte form of a stored value, before encryption.
//
// Int and float are 4 bytes, long 8 bytes, an int array 4 bytes per element (its length is the
// byte count / 4, so an empty array is zero bytes); all little-endian, floats by bit pattern
// (NaN payloads and the sign of zero survive). The form is canonical: decoding then encoding
// gives back the same bytes.
#include "platform/store/stored_value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// A decoded value, or why the bytes are not one. `error` is a static text, empty on success.
struct DecodeResult {
    std::optional<StoredValue> value;
    std::string_view error;
};

std::vector<uint8_t> EncodeValue(const StoredValue& value);
// The same into `out` (its contents replaced, its capacity kept): no allocation once `out` has
// room for the value.
void EncodeValue(const StoredValue& value, std::vector<uint8_t>& out);

// Never throws and never reads outside `bytes`, whatever they hold.
DecodeResult DecodeValue(ValueType type, std::span<const uint8_t> bytes);

// The type for a tag byte read from disk, or nothing for an unknown tag.
std::optional<ValueType> ValueTypeFromTag(uint8_t tag);

} // namespace engine
