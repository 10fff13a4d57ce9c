#pragma once
// One process per data dir: an advisory lock on the saved-state database file.
//
// Two processes on one data dir would each keep the values in memory and the last writer would
// win, taking progress back. The lock is an flock() on the database file, held while this object
// lives (the game holds it for the life of the process); the kernel drops it when the process
// dies, so a killed game never blocks the next launch. It needs only read access to the file, so
// a read-only data dir is locked too. Launches that write nothing need no lock.
//
// The lock follows the file's name, not its bytes: when the store sets a damaged database aside
// and starts a new one under the same name, it calls Follow() so that the new file is the locked
// one.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class StoreLock {
public:
    // Locks `database` (created empty if absent and the dir allows it; an empty file is a new
    // database to SQLite). Null with `error` set to one line when another process holds it. A
    // file that can be neither opened nor created (a read-only dir without a database) holds no
    // progress to protect: the lock is then held on nothing and Held() is false.
    static std::unique_ptr<StoreLock> Acquire(const std::filesystem::path& database,
                                              std::string& error);

    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Locks the file now under the name (after the old one was renamed) and lets the old one go.
    // False (the old lock kept) when another process got the new file first.
    bool Follow();

    bool Held() const { return fd_ >= 0; }

private:
    explicit StoreLock(std::filesystem::path database) : database_(std::move(database)) {}
    // Opens and locks the file at the name: the fd, -1 when it cannot be opened, -2 when busy.
    int LockName() const;

    std::filesystem::path database_;
    int fd_ = -1;
};

} // namespace engine
