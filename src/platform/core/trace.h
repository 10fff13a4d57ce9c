#pragma once
// The trace: one line per notable event, for checking the game's rules from outside and for
// replaying bug reports. The core only speaks this interface; the JSON-lines writer lives in
// platform/data. With no sink installed every call is a cheap no-op.
#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using TraceValue =
    std::variant<bool, int64_t, double, std::string_view, Vec3, const std::vector<int32_t>*>;

struct TraceField {
    std::string_view name;
    TraceValue value;
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // Writes one event of the current frame: `ev` plus the fields, in the order given.
    virtual void Event(std::string_view ev, std::initializer_list<TraceField> fields) = 0;
};

} // namespace engine
