/*
 * Parses JSON text by recursive descent in one forward pass, and compares two parsed documents
 * strictly. The methods of the reader share one cursor, `at_`, which never moves back: each leaves
 * it just past what it took, so its caller can check what follows. `Value` picks a method by the
 * next character, and `Object` and `Array` call `Value` again for their contents, writing each
 * result straight into its slot in the document. A mismatch at any depth throws `Declined`, which
 * `ReadPlainJson` turns into an empty result.
 */
#include "platform/data/plain_json.h"

#include "platform/core/math.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

using nlohmann::json;

// Thrown inside the reader only, and caught at its top: the text is declined.
struct Declined {};

// A recursive descent over the text, at most `maxDepth` levels deep. Every rule it applies is the
// general parser's (RFC 8259, strict): where the two could differ, it declines.
class Reader {
public:
    // The text is not copied: both pointers lead into it, so it must outlive the reader. It need
    // not end in a zero, hence the checks against `end_` before each read.
    Reader(std::string_view text, int maxDepth)
        : at_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    json Document() {
        json value;
        SkipSpace();
        Value(value, 0);
        SkipSpace();
        if (at_ != end_) throw Declined{}; // something after the document
        return value;
    }

private:
    // Just the four space characters JSON allows; `isspace` would also take a vertical tab or form
    // feed.
    void SkipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    char Next() {
        if (at_ == end_) throw Declined{};
        return *at_++;
    }

    // `depth` counts the containers already open around this value. With `maxDepth` 2, "[[1]]" is
    // taken, while the third bracket of "[[[1]]]" arrives at depth 3 and is declined.
    void Value(json& out, int depth) {
        if (at_ == end_) throw Declined{};
        switch (*at_) {
        case '{':
            return Object(out, depth + 1);
        case '[':
            return Array(out, depth + 1);
        case '"':
            ++at_;
            out = json::string_t();
            return String(out.get_ref<json::string_t&>());
        case 't':
            return Literal("true", out, true);
        case 'f':
            return Literal("false", out, false);
        case 'n':
            return Literal("null", out, nullptr);
        default:
            return Number(out);
        }
    }

    template <typename T>
    void Literal(std::string_view word, json& out, T value) {
        // The length is checked first so that the comparison cannot read past the end. Only the
        // word itself is taken: in "truex" the "x" is left for the caller, which declines it.
        if (static_cast<size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word)
            throw Declined{};
        at_ += word.size();
        out = value;
    }

    void Object(json& out, int depth) {
        if (depth > maxDepth_) throw Declined{};
        ++at_; // '{'
        out = json::object();
        json::object_t& object = out.get_ref<json::object_t&>();
        SkipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return;
        }
        // One buffer serves all keys of this object, so it is cleared before each, as `String`
        // appends.
        std::string key;
        for (;;) {
            // This also declines a trailing comma: after the comma in {"a":1,} the next character
            // is "}", not a quote.
            if (Next() != '"') throw Declined{};
            key.clear();
            String(key);
            SkipSpace();
            if (Next() != ':') throw Declined{};
            SkipSpace();
            // The slot exists before its value is read, so the value is built in place. The
            // reference stays good because nested values go into the child, not into this map.
            auto [slot, added] = object.try_emplace(key);
            // A repeated key is refused by the general parse's own check, which names it.
            if (!added) throw Declined{};
            Value(slot->second, depth);
            SkipSpace();
            char c = Next();
            if (c == '}') return;
            if (c != ',') throw Declined{};
            SkipSpace();
        }
    }

    void Array(json& out, int depth) {
        if (depth > maxDepth_) throw Declined{};
        ++at_; // '['
        out = json::array();
        json::array_t& array = out.get_ref<json::array_t&>();
        SkipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return;
        }
        for (;;) {
            // The new element's reference holds until the next `emplace_back`, and parsing the
            // element does not add to this array. After a trailing comma `Value` meets "]", which
            // falls to `Number` and is declined.
            Value(array.emplace_back(), depth);
            SkipSpace();
            char c = Next();
            if (c == ']') return;
            if (c != ',') throw Declined{};
            SkipSpace();
        }
    }

    // The rest of a string after its opening quote, appended to `out`. Runs of plain characters
    // are copied whole; escapes are decoded, and other bytes must be well-formed UTF-8.
    void String(std::string& out) {
        // `run` marks the first character not yet copied. For ab\ncd the escape first flushes
        // "ab", then adds a line break, and `run` restarts at "c"; the closing quote flushes "cd".
        const char* run = at_;
        for (;;) {
            if (at_ == end_) throw Declined{};
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                out.append(run, at_);
                ++at_;
                return;
            }
            if (c == '\\') {
                out.append(run, at_);
                ++at_;
                Escape(out);
                run = at_;
            } else if (c < 0x20) {
                throw Declined{}; // a control character must be escaped
            } else if (c < 0x80) {
                ++at_;
            } else {
                // The sequence is only checked and stepped over; its bytes stay in the run and are
                // copied with it.
                Utf8Sequence(c);
            }
        }
    }

    // One multi-byte UTF-8 sequence starting with `lead` (at at_), as strict as the general
    // parser: no overlong forms, no surrogates, nothing past U+10FFFF.
    void Utf8Sequence(unsigned char lead) {
        struct Range {
            unsigned char low, high;
        };
        std::array<Range, 3> next{};
        int count = 0;
        // The lead byte sets the length, and four leads narrow the second byte. After E0 it starts
        // at A0, as less would encode a code point below U+0800 that fits two bytes; after F0 it
        // starts at 90 for the same reason, at U+10000. After ED it stops at 9F, before the
        // surrogates at U+D800, and after F4 at 8F, the end of Unicode. Other leads, such as a
        // stray continuation byte or C0, are declined.
        if (lead >= 0xC2 && lead <= 0xDF) {
            next = {{{0x80, 0xBF}}};
            count = 1;
        } else if (lead == 0xE0) {
            next = {{{0xA0, 0xBF}, {0x80, 0xBF}}};
            count = 2;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            next = {{{0x80, 0xBF}, {0x80, 0xBF}}};
            count = 2;
        } else if (lead == 0xED) {
            next = {{{0x80, 0x9F}, {0x80, 0xBF}}};
            count = 2;
        } else if (lead == 0xF0) {
            next = {{{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}};
            count = 3;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            next = {{{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}};
            count = 3;
        } else if (lead == 0xF4) {
            next = {{{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}};
            count = 3;
        } else {
            throw Declined{};
        }
        ++at_;
        for (int i = 0; i < count; ++i) {
            // `Next` declines a sequence cut short by the end of the text.
            const auto b = static_cast<unsigned char>(Next());
            if (b < next[i].low || b > next[i].high) throw Declined{};
        }
    }

    void Escape(std::string& out) {
        switch (Next()) {
        case '"':
            out += '"';
            return;
        case '\\':
            out += '\\';
            return;
        case '/':
            out += '/';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            return CodePoint(out);
        default:
            throw Declined{};
        }
    }

    // Exactly four digits in either case, most significant first: "00e9" gives 14 * 16 + 9 = 233.
    unsigned Hex4() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Next();
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                throw Declined{};
            value = value * 16 + digit;
        }
        return value;
    }

    // After "\u": one code point, a surrogate pair taken whole, written as UTF-8.
    void CodePoint(std::string& out) {
        unsigned code = Hex4();
        if (code >= 0xDC00 && code <= 0xDFFF) throw Declined{}; // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (Next() != '\\' || Next() != 'u') throw Declined{};
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) throw Declined{};
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        auto put = [&out](unsigned byte) { out += static_cast<char>(byte); };
        // The shortest form that holds the code point is chosen, six bits to each continuation
        // byte: U+00E9 becomes C3 A9.
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // A number in JSON's grammar, converted as the general parser converts it: a whole number
    // that fits is unsigned (or signed, when negative); any other number is a double, and one
    // too large for a double is declined (the general parser refuses it).
    void Number(json& out) {
        const char* start = at_;
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || !Digit(*at_)) throw Declined{};
        // A leading zero stands alone. In "01" the number ends after "0", and the caller declines
        // the "1" it finds where a separator or the end should be.
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && Digit(*at_))
                ++at_;
        }
        // A fraction or an exponent makes the number a double even when its value is whole, so
        // "1.0" and "1e2" are not integers.
        bool whole = true;
        if (at_ != end_ && *at_ == '.') {
            whole = false;
            ++at_;
            if (at_ == end_ || !Digit(*at_)) throw Declined{};
            while (at_ != end_ && Digit(*at_))
                ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            whole = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !Digit(*at_)) throw Declined{};
            while (at_ != end_ && Digit(*at_))
                ++at_;
        }
        // The conversions need a terminated copy; a longer number than fits is left to the
        // general parser.
        std::array<char, 64> token{};
        // A length equal to the array's size is refused too, since the zero-filled array must keep
        // a terminator: 63 characters fit, 64 do not.
        const auto length = static_cast<size_t>(at_ - start);
        if (length >= token.size()) throw Declined{};
        std::copy(start, at_, token.begin());
        char* stop = nullptr;
        if (whole) {
            // The integer conversions set `errno` on overflow but do not reset it on success, so
            // an old error would be mistaken for one here.
            errno = 0;
            if (negative) {
                const long long value = std::strtoll(token.data(), &stop, 10);
                if (errno == 0 && stop == token.data() + length) {
                    out = static_cast<json::number_integer_t>(value);
                    return;
                }
            } else {
                // 18446744073709551615 still fits in 64 bits; one more sets `errno`, and the
                // number falls through to become a double.
                const unsigned long long value = std::strtoull(token.data(), &stop, 10);
                if (errno == 0 && stop == token.data() + length) {
                    out = static_cast<json::number_unsigned_t>(value);
                    return;
                }
            }
        }
        // `strtod` follows the C locale's decimal point. Where that is a comma it stops at the
        // ".", and the `stop` check declines the number instead of cutting it short. A value too
        // small for a double is not an error: it comes out as zero or nearly so.
        const double value = std::strtod(token.data(), &stop);
        if (stop != token.data() + length || !std::isfinite(value)) throw Declined{};
        out = static_cast<json::number_float_t>(value);
    }

    const char* at_;
    const char* end_;
    int maxDepth_;
};

} // namespace

// Types are compared first, so the integer 1 and the double 1.0 differ here, although the
// library's == calls them equal.
bool SameDocument(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case json::value_t::number_float:
        return SameBits(a.get<double>(), b.get<double>());
    case json::value_t::array:
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameDocument(a[i], b[i])) return false;
        return true;
    case json::value_t::object:
        if (a.size() != b.size()) return false;
        // The library keeps object keys sorted, so equal objects can be walked in step whatever
        // order their texts had.
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
            if (it.key() != jt.key() || !SameDocument(*it, *jt)) return false;
        return true;
    default:
        return a == b;
    }
}

// Only `Declined` becomes an empty result; other exceptions, such as running out of memory, pass
// through.
std::optional<json> ReadPlainJson(std::string_view text, int maxDepth) {
    try {
        return Reader(text, maxDepth).Document();
    } catch (const Declined&) {
        return std::nullopt;
    }
}

} // namespace engine
