#pragma once
// Typed names of saved-state keys.
//
// A key constant carries its value type, so a read or write through it cannot pick the wrong
// overload: `store.Get(keys::BestScore, 0)` reads an int, `store.Get(keys::FirstPlayTime, 0)` a
// long. The key is only a name; the default belongs to the read site.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

template <typename Value>
struct TypedKey {
    // The exact key string, letter case included. Must outlive every use (a literal does).
    std::string_view name;
};

using IntKey = TypedKey<int32_t>;
using LongKey = TypedKey<int64_t>;
using FloatKey = TypedKey<float>;
using IntArrayKey = TypedKey<std::vector<int32_t>>;

} // namespace engine
