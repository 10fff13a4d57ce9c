/*
 * Builds one JSON line piece by piece in a string owned by the caller. The constructor opens the
 * object, Add appends a field according to the type held in the TraceValue, and Finish closes it,
 * so Add has to come between the two. The static Append functions do the formatting and touch no
 * line state.
 */
#include "platform/data/trace_line.h"
#include "platform/core/number_text.h"

#include <charconv>
#include <cmath>

namespace engine {

// The brace stays open until Finish. The buffer is held by reference and must outlive the line.
TraceLine::TraceLine(std::string& buffer, uint64_t frame, std::string_view ev) : buffer_(buffer) {
    buffer_.clear();
    buffer_ += "{\"f\":";
    buffer_ += std::to_string(frame);
    buffer_ += ",\"ev\":";
    AppendString(buffer_, ev);
}

void TraceLine::Add(std::string_view name, const TraceValue& value) {
    // The comma needs no first-field check, because the constructor has already written "f" and
    // "ev".
    buffer_ += ',';
    AppendString(buffer_, name);
    buffer_ += ':';
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                buffer_ += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                buffer_ += std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                AppendNumber(buffer_, v);
            } else if constexpr (std::is_same_v<T, std::string_view>) {
                AppendString(buffer_, v);
            } else if constexpr (std::is_same_v<T, Vec3>) {
                buffer_ += '[';
                AppendFloat(buffer_, v.x);
                buffer_ += ',';
                AppendFloat(buffer_, v.y);
                buffer_ += ',';
                AppendFloat(buffer_, v.z);
                buffer_ += ']';
            } else {
                // The remaining alternative is a pointer to an int array; a null one is written as
                // null, an empty array as [].
                if (!v) {
                    buffer_ += "null";
                    return;
                }
                buffer_ += '[';
                for (size_t i = 0; i < v->size(); ++i) {
                    if (i) buffer_ += ',';
                    buffer_ += std::to_string((*v)[i]);
                }
                buffer_ += ']';
            }
        },
        value);
}

void TraceLine::AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // A widened 0.1f equals its float again and prints as 0.1 instead of 0.10000000149011612. The
    // double 0.1 differs from its nearest float, so it keeps the double path.
    float narrow = static_cast<float>(value);
    if (static_cast<double>(narrow) == value) {
        AppendFloat(out, narrow);
        return;
    }
    char text[32];
    auto result = FloatToChars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void TraceLine::AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    auto result = FloatToChars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void TraceLine::AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and fall into the
        // control-character branch; they are copied unchanged.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace engine
