#include "platform/store/checkpointer.h"

#include <sqlite3.h>

#include <utility>

namespace engine {
namespace {

sqlite3* OpenConnection(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    // NOTE: a new connection learns that the file is in WAL mode only from its first read; until
    // then a checkpoint through it silently does nothing.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// Passes of a checkpoint until one finds no new commit: the log restarts only at a write that
// finds it wholly copied back, so a commit that lands during a pass must be copied too. Writes
// that keep arriving faster than a pass are left to the next request after a few passes.
void CopyBack(sqlite3* db) {
    constexpr int kMaxPasses = 8;
    int copiedBefore = -1;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        int logFrames = 0;
        int copied = 0;
        // A failed checkpoint costs nothing but log length; the next request tries again.
        if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                      &copied) != SQLITE_OK) {
            return;
        }
        if (copied == logFrames && copied == copiedBefore) return;
        copiedBefore = copied;
    }
}

} // namespace

Checkpointer::Checkpointer(std::filesystem::path database) : database_(std::move(database)) {}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void Checkpointer::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    wake_.notify_one();
}

void Checkpointer::Run() {
    sqlite3* db = nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_) break;
        requested_ = false;
        lock.unlock();
        if (!db) db = OpenConnection(database_);
        if (db) CopyBack(db);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(db);
}

} // namespace engine
