#pragma once
// Writes a file whole or not at all, and reads one whole.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace engine {

// Writes `bytes` as the file at `path`. A regular file (or a new one) is written to a temporary
// file beside it, every write and the close checked, and renamed into place: a failure (disk
// full, no permission) leaves no partial file and any old file as it was. A path that is not a
// regular file (a device, a pipe) is written in place, every write checked. False with `error`
// set to one line naming the path and the cause.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    std::string& error);

// The whole file, or nothing when it does not exist or cannot be read (`error` says which:
// empty for a file that is not there).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string& error);

} // namespace engine
