/*
 * Turns text or a file into a JSON value, or throws a `LoadError` that says where the text is
 * wrong. The size limit is tested first, then a quick reader gets a try; text it declines goes
 * through the depth scan and then the general parser, with a callback that watches for repeated
 * keys. The path and message helpers are shared with the other loaders, so their errors read
 * alike.
 */
#include "platform/data/json_document.h"

#include "platform/data/load_error.h"
#include "platform/data/plain_json.h"

#include <fstream>
#include <set>
#include <vector>

namespace engine {
namespace {

using nlohmann::json;

std::string Position(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Deepest nesting of arrays and objects, counting brackets outside strings. Stops at the first
// bracket past the limit and reports where it is.
void CheckDepth(std::string_view name, std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Brackets in a string are not nesting. A backslash skips the next character too, so an
        // escaped quote does not end the string.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 64th open level passes and the 65th throws. Mismatched brackets are not judged
            // here; the parser reports them.
            if (++depth > JsonDocument::kMaxDepth)
                throw LoadError(std::string(name) + ": " + Position(text, i) +
                                ": nested deeper than " + std::to_string(JsonDocument::kMaxDepth) +
                                " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// Follows the parse to know the JSON path of every key, so a repeated key can be named.
class DuplicateKeyCheck {
public:
    explicit DuplicateKeyCheck(std::string_view name) : name_(name) {}

    // Keeps one frame per open array or object. In [{"a":1},{"b":1,"b":2}] the end of the first
    // object moves the array's index to 1, so the second "b" is reported at /1/b. Returning true
    // makes the parser keep the value.
    bool operator()(int /*depth*/, json::parse_event_t event, const json& parsed) {
        using E = json::parse_event_t;
        switch (event) {
        case E::object_start:
        case E::array_start:
            frames_.push_back({event == E::array_start, 0, {}, {}});
            break;
        case E::key:
            Key(parsed.get_ref<const std::string&>());
            break;
        case E::object_end:
        case E::array_end:
            // The pop comes first because the closed container is itself an element of its parent,
            // and it is the parent's index that must advance.
            frames_.pop_back();
            ValueDone();
            break;
        case E::value:
            ValueDone();
            break;
        }
        return true;
    }

private:
    // `index` is used for arrays, `key` and `keys` for objects. Each object has its own set, so
    // the same key in two objects is no repeat.
    struct Frame {
        bool array;
        size_t index;
        std::string key;
        std::set<std::string> keys;
    };

    // `f.key` is set before the test so that `Path` ends in the repeated key.
    void Key(const std::string& key) {
        Frame& f = frames_.back();
        f.key = key;
        if (f.keys.insert(key).second) return;
        throw LoadError(JsonDocument::Message(name_, Path(), "repeated key"));
    }
    // A value at the root has no frame around it, hence the empty test.
    void ValueDone() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    std::string Path() const {
        std::string path;
        for (const Frame& f : frames_)
            path = f.array ? JsonDocument::Child(path, f.index) : JsonDocument::Child(path, f.key);
        return path;
    }

    std::string_view name_;
    std::vector<Frame> frames_;
};

// Cuts the library's own prefix so that the message goes on from the file name with the line and
// column; without the expected wording the full text is kept.
std::string ParseErrorText(const json::parse_error& e) {
    std::string what = e.what();
    static constexpr std::string_view kPrefix = "parse error at ";
    size_t at = what.find(kPrefix);
    if (at == std::string::npos) return "invalid JSON: " + what;
    return what.substr(at + kPrefix.size()); // "line 3, column 5: syntax error ..."
}

} // namespace

json JsonDocument::Parse(std::string_view name, std::string_view text) {
    // Exactly 8 MiB still passes. Text handed in directly has not been through the file size test,
    // so the limit is applied here as well.
    if (text.size() > kMaxBytes)
        throw LoadError(std::string(name) + ": larger than 8 MiB (" + std::to_string(text.size()) +
                        " bytes)");
    // Plain text, as the game ships and writes it, takes the quick reader; anything it declines
    // gets the general parse and its checks, whose messages name what is wrong.
    if (std::optional<json> plain = ReadPlainJson(text, kMaxDepth)) return std::move(*plain);
    CheckDepth(name, text);
    DuplicateKeyCheck check(name);
    try {
        // `std::ref` lets the parser call this object instead of a copy. `parse_error` is caught
        // first because it derives from `json::exception`.
        return json::parse(text.begin(), text.end(), std::ref(check));
    } catch (const json::parse_error& e) {
        throw LoadError(std::string(name) + ": " + ParseErrorText(e));
    } catch (const json::exception& e) {
        // A number too large for a double (1e999) is reported as out of range, not as a parse
        // error: it is just as much a broken file.
        std::string what = e.what();
        // This `text` is a position and hides the parameter. The cut drops the library's bracketed
        // error id and the two characters "] " that end it.
        size_t text = what.find("] ");
        throw LoadError(std::string(name) + ": invalid JSON: " +
                        (text == std::string::npos ? what : what.substr(text + 2)));
    }
}

std::string JsonDocument::ReadText(const std::filesystem::path& file, std::string_view name) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error) throw LoadError(std::string(name) + ": cannot read: " + error.message());
    if (size > kMaxBytes)
        throw LoadError(std::string(name) + ": larger than 8 MiB (" + std::to_string(size) +
                        " bytes)");
    // Binary mode keeps the byte count equal to `size`, with no newline translation. A file that
    // cannot be opened, or has become shorter than `size`, fails the read below.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size)))
        throw LoadError(std::string(name) + ": cannot read");
    return text;
}

json JsonDocument::Load(const std::filesystem::path& file, std::string_view name) {
    return Parse(name, ReadText(file, name));
}

// Escapes in one pass, so the "~" of a new "~1" is not escaped again: the key "a/b~c" under "/x"
// gives "/x/a~1b~0c".
std::string JsonDocument::Child(std::string_view base, std::string_view key) {
    std::string path;
    path.reserve(base.size() + 1 + key.size());
    path += base;
    path += '/';
    for (char c : key) {
        if (c == '~')
            path += "~0";
        else if (c == '/')
            path += "~1";
        else
            path += c;
    }
    return path;
}

std::string JsonDocument::Child(std::string_view base, size_t index) {
    return std::string(base) + "/" + std::to_string(index);
}

// The views point at literals, so they outlive `value`. The three number types share one name, so
// a message does not tell a whole number from a fraction.
std::string_view JsonDocument::Describe(const json& value) {
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

std::string JsonDocument::Message(std::string_view file, std::string_view path,
                                  std::string_view message) {
    std::string text(file);
    text += ": ";
    text += path.empty() ? "/" : path;
    text += ": ";
    text += message;
    return text;
}

} // namespace engine
