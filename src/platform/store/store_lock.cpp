#include "platform/store/store_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr int kCannotOpen = -1;
constexpr int kBusy = -2;

int OpenFile(const std::filesystem::path& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

} // namespace

int StoreLock::LockName() const {
    const int fd = OpenFile(database_);
    if (fd < 0) return kCannotOpen;
    int locked = 0;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return fd;
    close(fd);
    // A file system without flock() protects nothing, but must not stop the game either.
    return errno == EWOULDBLOCK ? kBusy : kCannotOpen;
}

std::unique_ptr<StoreLock> StoreLock::Acquire(const std::filesystem::path& database,
                                              std::string& error) {
    std::unique_ptr<StoreLock> lock(new StoreLock(database));
    const int fd = lock->LockName();
    if (fd == kBusy) {
        error = "data dir " + database.parent_path().string() +
                " is in use by another running game (" + database.filename().string() +
                " is locked); one data dir serves one game at a time";
        return nullptr;
    }
    lock->fd_ = fd;
    return lock;
}

bool StoreLock::Follow() {
    const int fd = LockName();
    if (fd == kBusy) return false;
    // NOTE: closing the old descriptor would also drop POSIX locks SQLite holds on that file;
    // the store closes its connection to the old file before it is renamed, so none are left.
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return true;
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) close(fd_);
}

} // namespace engine
