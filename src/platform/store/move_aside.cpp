/*
 * Renames a database and its companion files to an unused, time-stamped name in the same
 * directory. The target name is settled first, then the main file moves, then each companion that
 * exists, keeping its suffix so the set still belongs together.
 */
#include "platform/store/move_aside.h"

#include <ctime>
#include <string>
#include <system_error>

namespace engine {
namespace {

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// A leftover companion also makes a name taken, since a rename onto it would overwrite it.
bool AnyExists(const std::filesystem::path& base) {
    std::error_code error;
    return std::filesystem::exists(base, error) ||
           std::filesystem::exists(base.string() + "-wal", error) ||
           std::filesystem::exists(base.string() + "-shm", error);
}

std::filesystem::path FreeName(const std::filesystem::path& database, std::string_view label) {
    const std::string prefix =
        database.stem().string() + "-" + std::string(label) + "-" + UtcStamp();
    const std::string extension = database.extension().string();
    std::filesystem::path candidate = database.parent_path() / (prefix + extension);
    // For game.db and label bad, a taken game-bad-20250102-030405.db is followed by
    // game-bad-20250102-030405-2.db, then -3.
    for (int n = 2; AnyExists(candidate); ++n) {
        candidate = database.parent_path() / (prefix + "-" + std::to_string(n) + extension);
    }
    return candidate;
}

} // namespace

std::filesystem::path MoveAside(const std::filesystem::path& database, std::string_view label) {
    const std::filesystem::path target = FreeName(database, label);
    std::error_code error;
    std::filesystem::rename(database, target, error);
    // Nothing has moved yet, so the database and its companions are still together.
    if (error) return {};
    for (const char* companion : {"-wal", "-shm"}) {
        const std::filesystem::path from = database.string() + companion;
        if (!std::filesystem::exists(from, error)) continue;
        // NOTE: a log left behind would be replayed into the new database.
        std::filesystem::rename(from, target.string() + companion, error);
        if (error) return {};
    }
    return target;
}

} // namespace engine
