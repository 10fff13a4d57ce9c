/*
 * Makes control characters visible as text, so that a message quoting file contents cannot drive a
 * terminal; newlines are kept.
 */
#include "platform/data/load_error.h"

#include <cstdio>

namespace engine {

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so bytes from 0x80 up do not compare as negative.
        const auto c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if ((c < 0x20 && c != '\n') || c == 0x7f) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080..U+009F, the controls a terminal may read as escape sequences too.
            std::snprintf(escaped, sizeof escaped, "\\u%04x",
                          static_cast<unsigned char>(text[++i]));
            out += escaped;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace engine
