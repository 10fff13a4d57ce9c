/*
 * Loads a file's bytes into a string; a missing file gives nothing with `error` left empty, while
 * one that cannot be opened gives nothing with `error` set.
 */
#include "platform/mobile/read_whole_file.h"

#include <fstream>
#include <sstream>

namespace engine {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
    error.clear();
    std::error_code exists;
    if (!std::filesystem::exists(path, exists)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return text.str();
}

} // namespace engine
