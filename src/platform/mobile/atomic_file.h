#pragma once
// Files the desktop services keep are replaced whole: the new contents go to a temporary file
// beside the old one, are flushed to the disk, and take its place in one rename. A reader (or a
// crash, or a full disk) sees the old file or the new one, never a part of either.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace engine {

// False (and `error` naming the path and the reason) when any step failed; the old file is then
// untouched and no temporary file is left behind.
bool ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 std::string& error);
bool ReplaceFile(const std::filesystem::path& path, const std::string& text, std::string& error);

// The whole file, or nothing when it does not exist or cannot be read (`error` says which:
// empty for a file that is not there).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string& error);

} // namespace engine
