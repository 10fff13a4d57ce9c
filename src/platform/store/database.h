#pragma once
// The SQLite file that holds the sealed records, one row per key.
//
// The file runs in WAL mode with synchronous=NORMAL: a commit is in the log once it returns,
// so it survives the process being killed at any moment; a power cut may lose the last commits
// but never leaves the file inconsistent. Commits do not wait for the disk, which keeps a write
// to tens of microseconds; the log is copied back into the file by a Checkpointer off the main
// thread, never inside a write.
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Checkpointer;

// What a failed operation means for the store.
enum class DbStatus {
    Ok,
    Corrupt,   // the file is damaged or not our database: keep it aside and start a new one
    Transient, // busy, read-only, disk full, I/O error...: nothing is wrong with the data
};

class Database {
public:
    explicit Database(std::filesystem::path path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file (creating it if absent), sets WAL mode and creates the table. On failure
    // the connection is closed again.
    DbStatus Open();
    // Opens the file for reading only: nothing in the dir is created or changed (a file closed
    // cleanly is read as it stands; the log of one still in use or left by a kill is read through
    // its existing companions). A missing file is an error. Put and DeleteAll then fail.
    // `fileOnly` reads the file as it stands even beside a log: for a log that cannot be read
    // (its index cannot be made on a full disk or a read-only one).
    DbStatus OpenReadOnly(bool fileOnly = false);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // Calls `visit` for every row. The views are valid only during the call.
    using Visitor = std::function<void(std::string_view name, std::span<const uint8_t> record)>;
    DbStatus ForEachRecord(const Visitor& visit);

    // Visits whatever rows can still be read from a file that failed to open or check, through a
    // read-only connection of its own (as OpenReadOnly). Never changes the file.
    void Salvage(const Visitor& visit) const;

    // Runs SQLite's quick integrity check over the whole file.
    DbStatus CheckIntegrity();

    // Inserts or replaces one row, as a transaction of its own.
    DbStatus Put(std::string_view name, std::span<const uint8_t> record);

    // Removes every row, as one transaction.
    DbStatus DeleteAll();

    // What went wrong in the last failed operation, for a log line.
    const std::string& LastError() const { return lastError_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    DbStatus Configure();
    DbStatus Exec(const char* sql, std::string_view during);
    DbStatus Fail(int code, std::string_view during);
    static int OnCommit(void* self, sqlite3* db, const char* name, int logPages);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    std::string lastError_;
    std::unique_ptr<Checkpointer> checkpointer_;
    int logPagesAtRequest_ = 0; // log length at the last checkpoint request
};

} // namespace engine
