/*
 * Stores scores in SQLite and reads back each board's best. Open must succeed before the queries;
 * a writable open also creates the table and index. Statements are finalized by a small guard, and
 * failures come back as text in the caller's error string.
 */
#include "platform/mobile/leaderboard_db.h"

namespace engine {

namespace {
// Finalizes its statement on every way out.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Finalizing null does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt); }
};

// The index has the filter and order that Top uses, so its rows can be read without a separate
// sort.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS scores ("
                                " board TEXT NOT NULL, score INTEGER NOT NULL,"
                                " at_ms INTEGER NOT NULL);"
                                "CREATE INDEX IF NOT EXISTS scores_by_board"
                                " ON scores (board, score DESC, at_ms);";
} // namespace

LeaderboardDb::~LeaderboardDb() {
    Close();
}

void LeaderboardDb::Close() {
    // Closing null is harmless, so Close may be called more than once.
    sqlite3_close(db_);
    db_ = nullptr;
}

std::vector<std::string> LeaderboardDb::Boards(std::string& error) {
    std::vector<std::string> out;
    Statement s;
    if (sqlite3_prepare_v2(db_, "SELECT DISTINCT board FROM scores", -1, &s.stmt, nullptr) !=
        SQLITE_OK) {
        error = Error();
        return out;
    }
    int rc;
    // SQLite's text pointer lasts only until the next step, so the name is copied at once.
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0)));
    // Rows read before an error are still returned, so callers must check the error as well.
    if (rc != SQLITE_DONE) error = Error();
    return out;
}

std::string LeaderboardDb::Error() const {
    return db_ ? sqlite3_errmsg(db_) : "no database";
}

bool LeaderboardDb::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : Error();
    sqlite3_free(message);
    return false;
}

bool LeaderboardDb::Open(const std::filesystem::path& file, bool readOnly, std::string& error) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX turns off SQLite's own locking, so two threads must not use this connection at the
    // same time.
    if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is read before Close.
        error = file.string() + ": " + Error();
        Close();
        return false;
    }
    // Waits up to 200 ms for another connection's lock before giving up.
    sqlite3_busy_timeout(db_, 200);
    // A read-only connection cannot create the table; if it is absent, the queries report that.
    if (readOnly) return true;
    if (!Exec(kSchema, error)) {
        error = file.string() + ": " + error;
        Close();
        return false;
    }
    return true;
}

std::vector<BoardEntry> LeaderboardDb::Top(const std::string& board, std::string& error) {
    std::vector<BoardEntry> out;
    Statement s;
    const char* sql = "SELECT score, at_ms FROM scores WHERE board = ?1"
                      " ORDER BY score DESC, at_ms ASC LIMIT ?2";
    if (sqlite3_prepare_v2(db_, sql, -1, &s.stmt, nullptr) != SQLITE_OK) {
        error = Error();
        return out;
    }
    sqlite3_bind_text(s.stmt, 1, board.data(), static_cast<int>(board.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s.stmt, 2, kTopCount);
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(s.stmt, 0), sqlite3_column_int64(s.stmt, 1)});
    if (rc != SQLITE_DONE) error = Error();
    return out;
}

bool LeaderboardDb::Write(const std::vector<ScoreReport>& reports, std::string& error) {
    // IMMEDIATE takes the write lock up front, so a busy database fails here and not halfway
    // through the inserts.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    Statement s;
    const char* sql = "INSERT INTO scores (board, score, at_ms) VALUES (?1, ?2, ?3)";
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &s.stmt, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < reports.size(); ++i) {
        const ScoreReport& r = reports[i];
        // A stepped statement must be reset before it takes new values.
        sqlite3_reset(s.stmt);
        sqlite3_bind_text(s.stmt, 1, r.board.data(), static_cast<int>(r.board.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(s.stmt, 2, r.entry.score);
        sqlite3_bind_int64(s.stmt, 3, r.entry.atMs);
        ok = sqlite3_step(s.stmt) == SQLITE_DONE;
    }
    if (ok) ok = Exec("COMMIT", error);
    if (ok) return true;
    // A failed prepare or step has set no text yet; it is fetched before ROLLBACK can replace it.
    if (error.empty()) error = Error();
    std::string ignored;
    Exec("ROLLBACK", ignored);
    return false;
}

} // namespace engine
