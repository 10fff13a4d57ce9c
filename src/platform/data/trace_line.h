#pragma once
// Writes one trace line: {"f":<frame>,"ev":"<event>",<fields in the order added>}.
//
// Numbers are printed so that equal runs give equal bytes and a reader gets the value back
// exactly: integers as integers; a double that a float holds exactly as the shortest text
// that reads back as that float (0.1f -> 0.1), any other double as the shortest text that reads
// back as that double; NaN and infinities as null (JSON has no such numbers). A Vec3 is
// [x,y,z], an int array a JSON array, strings are JSON-escaped.
#include "platform/core/trace.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class TraceLine {
public:
    // Starts a line in `buffer` (cleared first).
    TraceLine(std::string& buffer, uint64_t frame, std::string_view ev);

    void Add(std::string_view name, const TraceValue& value);
    // Ends the line with "}\n"; the buffer then holds the whole line.
    void Finish() { buffer_ += "}\n"; }

    static void AppendNumber(std::string& out, double value);
    static void AppendFloat(std::string& out, float value);
    static void AppendString(std::string& out, std::string_view text);

private:
    std::string& buffer_;
};

} // namespace engine
