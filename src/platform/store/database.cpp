#include "platform/store/database.h"

#include "platform/store/checkpointer.h"

#include <sqlite3.h>

#include <string>
#include <system_error>
#include <utility>

namespace engine {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

// Every this many new pages in the log ask the worker for a checkpoint.
constexpr int kCheckpointPages = 1000;
// The log restarts only at a write that finds it fully copied back, which writes coming faster
// than the worker's disk syncs never allow. At this size (16 MB) the writing thread copies it
// back itself, paying the syncs once: only sustained writing far faster than the game's ever
// gets here.
constexpr int kLogPagesLimit = 4000;

// Start-up may wait a little for a lock; a write during play never waits (it is retried later).
constexpr int kOpenBusyMs = 250;

DbStatus Classify(int code) {
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return DbStatus::Ok;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbStatus::Corrupt;
    default:
        return DbStatus::Transient;
    }
}

// Visits every row of the table; returns SQLITE_DONE, or the code of the failure that stopped it.
int ReadRows(sqlite3* db, const Database::Visitor& visit) {
    sqlite3_stmt* select = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT name, record FROM saved", -1, &select, nullptr);
    if (code == SQLITE_ERROR) code = SQLITE_NOTADB; // a foreign layout
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(select);
        if (code != SQLITE_ROW) break;
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const size_t nameSize = static_cast<size_t>(sqlite3_column_bytes(select, 0));
        const auto* record = static_cast<const uint8_t*>(sqlite3_column_blob(select, 1));
        const size_t recordSize = static_cast<size_t>(sqlite3_column_bytes(select, 1));
        visit(std::string_view(name ? name : "", name ? nameSize : 0),
              std::span(record, record ? recordSize : 0));
    }
    sqlite3_finalize(select);
    return code;
}

// A URI for `path` that SQLite reads as a file name whatever characters it holds.
std::string FileUri(const std::filesystem::path& path, bool immutable) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789abcdef";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + (immutable ? "?immutable=1" : "");
}

// Opens `path` for reading without creating anything beside it. Without a -wal file the
// database was closed cleanly (or never written in WAL mode) and is read as an immutable file,
// which needs no companions; with one, through the companions already there.
int OpenForReading(const std::filesystem::path& path, sqlite3** db, bool immutable = false) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        *db = nullptr;
        return SQLITE_CANTOPEN;
    }
    immutable = immutable || !std::filesystem::exists(path.string() + "-wal", error);
    return sqlite3_open_v2(FileUri(path, immutable).c_str(), db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
}

} // namespace

Database::Database(std::filesystem::path path) : path_(std::move(path)) {}

Database::~Database() {
    Close();
}

DbStatus Database::Open() {
    Close();
    const int code = sqlite3_open_v2(path_.c_str(), &db_, kOpenFlags, nullptr);
    DbStatus status = code == SQLITE_OK ? Configure() : Fail(code, "opening");
    if (status != DbStatus::Ok) Close();
    return status;
}

DbStatus Database::OpenReadOnly(bool fileOnly) {
    Close();
    const int code = OpenForReading(path_, &db_, fileOnly);
    DbStatus status = code == SQLITE_OK ? DbStatus::Ok : Fail(code, "opening for reading");
    if (status == DbStatus::Ok) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kOpenBusyMs);
    }
    if (status != DbStatus::Ok) Close();
    return status;
}

DbStatus Database::Configure() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kOpenBusyMs);
    DbStatus status = Exec("PRAGMA journal_mode=WAL", "setting WAL mode");
    if (status == DbStatus::Ok) status = Exec("PRAGMA synchronous=NORMAL", "setting sync mode");
    if (status == DbStatus::Ok) {
        status = Exec("CREATE TABLE IF NOT EXISTS saved(name TEXT PRIMARY KEY NOT NULL, "
                      "record BLOB NOT NULL) WITHOUT ROWID",
                      "creating the table");
    }
    if (status != DbStatus::Ok) return status;
    const int code =
        sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO saved(name, record) VALUES(?1, ?2)", -1,
                           SQLITE_PREPARE_PERSISTENT, &put_, nullptr);
    // A table of ours always takes this statement: an error means a foreign layout.
    if (code == SQLITE_ERROR) return Fail(SQLITE_NOTADB, "preparing the write");
    if (code != SQLITE_OK) return Fail(code, "preparing the write");
    sqlite3_busy_timeout(db_, 0);
    // Replaces SQLite's automatic checkpoint, which would run inside a write.
    checkpointer_ = std::make_unique<Checkpointer>(path_);
    sqlite3_wal_hook(db_, OnCommit, this);
    return DbStatus::Ok;
}

int Database::OnCommit(void* self, sqlite3* db, const char*, int logPages) {
    auto& database = *static_cast<Database*>(self);
    if (logPages < database.logPagesAtRequest_) database.logPagesAtRequest_ = 0; // restarted
    if (logPages >= kLogPagesLimit) {
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (logPages - database.logPagesAtRequest_ >= kCheckpointPages) {
        database.logPagesAtRequest_ = logPages;
        database.checkpointer_->Request();
    }
    return SQLITE_OK;
}

void Database::Close() {
    checkpointer_.reset(); // its connection closes first, so ours is the last and checkpoints
    sqlite3_finalize(put_);
    put_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

DbStatus Database::ForEachRecord(const Visitor& visit) {
    const int code = ReadRows(db_, visit);
    return code == SQLITE_DONE ? DbStatus::Ok : Fail(code, "reading the saved values");
}

void Database::Salvage(const Visitor& visit) const {
    sqlite3* db = nullptr;
    if (OpenForReading(path_, &db) == SQLITE_OK) {
        // Lets SQLite read a file shorter than its header says, instead of refusing it whole.
        sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        ReadRows(db, visit);
    }
    sqlite3_close_v2(db);
}

DbStatus Database::Put(std::string_view name, std::span<const uint8_t> record) {
    if (!put_) return Fail(SQLITE_MISUSE, "writing (database not open)");
    sqlite3_bind_text(put_, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(put_, 2, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    const int code = sqlite3_step(put_);
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);
    return code == SQLITE_DONE ? DbStatus::Ok : Fail(code, "writing");
}

DbStatus Database::DeleteAll() {
    if (!db_) return Fail(SQLITE_MISUSE, "deleting (database not open)");
    return Exec("DELETE FROM saved", "deleting every value");
}

DbStatus Database::Exec(const char* sql, std::string_view during) {
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? DbStatus::Ok : Fail(code, during);
}

DbStatus Database::CheckIntegrity() {
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(check);
    std::string verdict;
    if (code == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        verdict = text ? text : "";
    }
    sqlite3_finalize(check);
    if (code != SQLITE_ROW) return Fail(code, "checking integrity");
    if (verdict == "ok") return DbStatus::Ok;
    lastError_ = "integrity check failed: " + verdict;
    return DbStatus::Corrupt;
}

DbStatus Database::Fail(int code, std::string_view during) {
    const char* detail =
        db_ && sqlite3_errcode(db_) == code ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    lastError_ = std::string(during) + ": " + detail + " (code " + std::to_string(code) + ")";
    return Classify(code);
}

} // namespace engine
