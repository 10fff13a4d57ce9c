#pragma once
// The local leaderboards: one SQLite database (`leaderboards.db` in the data dir) holding every
// reported score with its board name and the time it was reported. A board's order is best
// score first, and among equal scores the earlier one first.
//
// Every statement binds its values as parameters. One connection per thread: the game reads
// the top tens at start-up, the disk worker keeps its own connection for the writes.
#include "platform/data/data_dir_files.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct BoardEntry {
    int64_t score = 0;
    int64_t atMs = 0; // when it was reported, ms since 1970-01-01 00:00 UTC
};

struct ScoreReport {
    std::string board;
    BoardEntry entry;
};

inline constexpr std::string_view kLeaderboardsFile = data_dir_files::kLeaderboards;
inline constexpr int kTopCount = 10;

class LeaderboardDb {
public:
    LeaderboardDb() = default;
    ~LeaderboardDb();
    LeaderboardDb(const LeaderboardDb&) = delete;
    LeaderboardDb& operator=(const LeaderboardDb&) = delete;

    // Opens (`readOnly`: never creates or changes) the database; false and `error` on failure.
    bool Open(const std::filesystem::path& file, bool readOnly, std::string& error);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();
    // The names of the boards that hold scores.
    std::vector<std::string> Boards(std::string& error);
    // The best `kTopCount` entries of `board`, best first.
    std::vector<BoardEntry> Top(const std::string& board, std::string& error);
    // All of `reports` in one transaction: every one is kept, or (false) none is.
    bool Write(const std::vector<ScoreReport>& reports, std::string& error);

private:
    bool Exec(const char* sql, std::string& error);
    std::string Error() const;

    sqlite3* db_ = nullptr;
};

} // namespace engine
