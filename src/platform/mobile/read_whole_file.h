#pragma once
// The desktop services' files are replaced whole and read whole (see platform/core/whole_file.h):
// a reader, a crash or a full disk sees the old file or the new one, never a part of either.
#include "platform/core/whole_file.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

inline bool ReplaceFile(const std::filesystem::path& path, const std::string& text,
                        std::string& error) {
    auto* data = reinterpret_cast<const uint8_t*>(text.data());
    return WriteWholeFile(path, std::span<const uint8_t>(data, text.size()), error);
}

} // namespace engine
