/*
 * Forwards float and double conversions to the standard library's `std::to_chars` and
 * `std::from_chars`, so end pointers and error codes reach the caller just as those functions
 * return them.
 */
#include "platform/core/number_text.h"

namespace engine {

std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

} // namespace engine
