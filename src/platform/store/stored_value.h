#pragma once
// The values the saved-state store keeps, and their on-disk type tags.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One stored value: int, long, float or int array.
using StoredValue = std::variant<int32_t, int64_t, float, std::vector<int32_t>>;

// The type tag written beside every value. NOTE: the numbers are part of the file format;
// never renumber them.
enum class ValueType : uint8_t { Int = 1, Long = 2, Float = 3, IntArray = 4 };

inline ValueType TypeOf(const StoredValue& value) {
    static constexpr ValueType byIndex[] = {ValueType::Int, ValueType::Long, ValueType::Float,
                                            ValueType::IntArray};
    return byIndex[value.index()];
}

// "int", "long", "float" or "int array", for log lines.
inline std::string_view TypeName(ValueType type) {
    switch (type) {
    case ValueType::Int:
        return "int";
    case ValueType::Long:
        return "long";
    case ValueType::Float:
        return "float";
    case ValueType::IntArray:
        return "int array";
    }
    return "unknown type";
}

} // namespace engine
