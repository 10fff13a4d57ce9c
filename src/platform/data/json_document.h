#pragma once
// Reads JSON text for the data loaders, refusing what would cost too much before it parses:
// text over `kMaxBytes`, nesting deeper than `kMaxDepth` (a cheap scan, no recursion). It also
// refuses an object that repeats a key, which a plain parse would silently collapse to the last
// one, hiding a pasted duplicate.
//
// Every failure is a `LoadError` whose message starts with the file name given.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class JsonDocument {
public:
    static constexpr size_t kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    // Parses `text`; `name` names it in messages.
    static nlohmann::json Parse(std::string_view name, std::string_view text);
    // Reads `file` (refusing one over kMaxBytes before reading it) and parses it.
    static nlohmann::json Load(const std::filesystem::path& file, std::string_view name);
    // Reads a whole text file of at most kMaxBytes.
    static std::string ReadText(const std::filesystem::path& file, std::string_view name);

    // JSON pointer helpers: `base` + "/" + the escaped key or the index.
    static std::string Child(std::string_view base, std::string_view key);
    static std::string Child(std::string_view base, size_t index);
    // "a number", "a string", "an object", ... for "expected X, got Y" messages.
    static std::string_view Describe(const nlohmann::json& value);
    // One message in the loaders' format: "file: /json/path: message" (the root path reads "/").
    static std::string Message(std::string_view file, std::string_view path,
                               std::string_view message);
};

} // namespace engine
