#pragma once
// The player's data dir: saved state and its key, analytics log, shares, pending notifications,
// local leaderboard. Tests and tools pass one explicitly so they never touch a real profile.
#include "platform/data/environment.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// `chosen` if not empty (made absolute), else $XDG_DATA_HOME/`game` (when it is an absolute
// path), else $HOME/.local/share/`game`. A LoadError if none of them can be had.
std::filesystem::path ChooseDataDir(std::string_view game, const std::string& chosen,
                                    const Environment& environment);

// Whether writing to `path` would write over one of the files the game keeps in `dataDir` (see
// data_dir_files.h): by its name there, through a symbolic link, or as another hard link to it.
// Never throws; a path that cannot be examined is judged by its name alone.
bool IsDataDirFile(const std::filesystem::path& dataDir, const std::filesystem::path& path);

// Creates `dir` and any missing parents with mode 0700; a dir that exists is left as it is.
// A LoadError naming the dir when it cannot be made or is not a directory.
void MakeDataDir(const std::filesystem::path& dir);

} // namespace engine
