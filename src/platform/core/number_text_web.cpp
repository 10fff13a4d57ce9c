// The floating-point conversions through the C library, for a standard library without them.
#include "platform/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// Parses in T itself: reading a float through `strtod` would round twice and could land on a
// neighbouring value, spoiling the test in `Shortest`.
template <class T>
T ReadBack(const char* text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// The shortest digits that read back as `value` (finite), as the correctly rounded value with
// the fewest significant digits, laid out fixed or scientific like std::to_chars.
template <class T>
std::string Shortest(T value) {
    // 9 significant digits identify any float and 17 any double, so the loop need not test the
    // last count.
    constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
    char text[64];
    int digits = 1;
    for (; digits < kMaxDigits; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        if (ReadBack<T>(text) == value) break;
    }
    // Needed when the loop runs out, since the text for the full digit count has not been printed
    // yet. The precision counts digits after the point, hence the minus one.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    // text: [-]d[.ddd]e[+-]xx
    std::string s(text);
    // Taken from the text rather than by comparing with 0, so that -0 keeps its sign.
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') mantissa += s[i];
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa == "0") exponent = 0;

    std::string scientific = mantissa.substr(0, 1);
    if (mantissa.size() > 1) scientific += "." + mantissa.substr(1);
    scientific += exponent < 0 ? "e-" : "e+";
    int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits, as `std::to_chars` writes it: 1e+05.
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);

    std::string fixed;
    const int n = static_cast<int>(mantissa.size());
    if (exponent < 0) {
        // Digits 15 with exponent -3 give "0." + "00" + "15", that is 0.0015.
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    } else if (exponent + 1 >= n) {
        // Digits 12 with exponent 4 need 5 - 2 = 3 zeros: 12000. In the branch below, 12345 with
        // exponent 2 splits into 123.45.
        fixed = mantissa + std::string(static_cast<size_t>(exponent + 1 - n), '0');
    } else {
        fixed = mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                mantissa.substr(static_cast<size_t>(exponent + 1));
    }
    // 10000 and 1e+04 tie at five characters, so fixed wins; 100000 loses to 1e+05.
    std::string out = fixed.size() <= scientific.size() ? fixed : scientific;
    return negative ? "-" + out : out;
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    std::string text;
    if (std::isnan(value))
        text = std::signbit(value) ? "-nan" : "nan";
    else if (std::isinf(value))
        text = value < 0 ? "-inf" : "inf";
    else
        text = Shortest(value);
    // A text that does not fit leaves the buffer untouched. On success no terminating null is
    // written, so the returned pointer marks the end.
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    // std::from_chars takes no leading space, no '+' and no hexadecimal prefix.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // Turns away what the C functions would accept or skip, such as spaces and '+'. The letters
    // let inf and nan through.
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                       *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    // The C functions need a terminating null, which the caller's range may not have.
    std::string text(first, last);
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        text.resize(static_cast<size_t>(p + 1 - first)); // "0x..." reads as 0
    char* end = nullptr;
    // The C functions set `errno` on failure but do not clear it on success, so an old ERANGE
    // would be mistaken for a new one.
    errno = 0;
    T parsed;
    if constexpr (std::is_same_v<T, float>)
        parsed = std::strtof(text.c_str(), &end);
    else
        parsed = std::strtod(text.c_str(), &end);
    // Catches input that passes the first-character test but holds no number, such as a lone ".".
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // `value` stays as it was on failure, though the returned pointer still stands past the number
    // that was read.
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc{}};
}

} // namespace

std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return ToChars(first, last, value);
}

std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return ToChars(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return FromChars(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return FromChars(first, last, value);
}

} // namespace engine
