#pragma once
// Keeps a damaged database file out of the way without deleting it.
#include <filesystem>
#include <string_view>

namespace engine {

// Renames `database` and its -wal and -shm companions to "<stem>-<label>-<UTC time><ext>"
// (plus "-wal"/"-shm"), with a counter added if that name is taken, so the file can still be
// inspected or recovered by hand. Returns the new path of the database file, or an empty path
// if it or a companion could not be renamed (then no new database may be started). The database
// must be closed.
std::filesystem::path MoveAside(const std::filesystem::path& database, std::string_view label);

} // namespace engine
