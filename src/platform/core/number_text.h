#pragma once
// Numbers to and from text, as std::to_chars and std::from_chars do for floating point: the
// shortest text that reads back as the same value, fixed or scientific (whichever is shorter,
// fixed on a tie); parsing in the "C" locale with no leading space or '+'. A standard library
// that lacks the floating-point overloads (the web toolchain's) gets the same results from the
// C library's conversions.
#include <charconv>
#include <cstring>
#include <type_traits>

namespace engine {

std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

// std::bit_cast, for libraries without it.
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                  std::is_trivially_copyable_v<To>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

} // namespace engine
