/*
 * Registers a copy of SQLite's default file system under another name and makes it the default,
 * with only its open call replaced. Each file it opens is a small header with the real file's
 * state right behind it, and the header's method table forwards calls to that real file. Writes
 * first consult one fault record, which the class's methods set and read. That record is shared by
 * the whole process, so instances cannot hold separate faults.
 */
#include "faulty_vfs.h"

#include <cstring>

namespace engine::test {
namespace {

struct Faults {
    int code = SQLITE_OK;
    int remaining = 0;
    int failed = 0;
};
Faults faults;
sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs;

// Our file: the real file follows it in the same allocation.
struct File {
    sqlite3_file base;
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(file) + 1);
}
const sqlite3_io_methods* M(sqlite3_file* file) {
    return Real(file)->pMethods;
}

// With a count of 2, two writes return the code as `remaining` goes 2, 1, 0, and the third reaches
// the real file. A negative count is never lowered, so it doesn't run out.
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (faults.code != SQLITE_OK && faults.remaining != 0) {
        if (faults.remaining > 0) --faults.remaining;
        ++faults.failed;
        return faults.code;
    }
    return M(f)->xWrite(Real(f), data, amount, offset);
}

int Close(sqlite3_file* f) {
    const int code = M(f)->xClose(Real(f));
    f->pMethods = nullptr;
    return code;
}

const sqlite3_io_methods kMethods = {
    3,
    Close,
    [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return M(f)->xRead(Real(f), d, n, o); },
    Write,
    [](sqlite3_file* f, sqlite3_int64 size) { return M(f)->xTruncate(Real(f), size); },
    [](sqlite3_file* f, int flags) { return M(f)->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return M(f)->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int lock) { return M(f)->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return M(f)->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return M(f)->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return M(f)->xShmMap(Real(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return M(f)->xShmLock(Real(f), offset, n, flags);
    },
    [](sqlite3_file* f) { M(f)->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int deleteFlag) { return M(f)->xShmUnmap(Real(f), deleteFlag); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
        return M(f)->xFetch(Real(f), o, n, out);
    },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return M(f)->xUnfetch(Real(f), o, p); },
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // SQLite closes a file whose methods are set even if opening failed, so stale memory must not
    // pass for a method table.
    std::memset(Real(file), 0, static_cast<size_t>(real->szOsFile));
    const int code = real->xOpen(real, name, Real(file), flags, outFlags);
    file->pMethods = Real(file)->pMethods ? &kMethods : nullptr;
    return code;
}

} // namespace

FaultyVfs::FaultyVfs() {
    faults = {};
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.zName = "faulty";
    // SQLite allocates this many bytes per file, so it must cover the header and the real file
    // behind it.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = Open;
    vfs.pNext = nullptr;
    sqlite3_vfs_register(&vfs, 1);
}

FaultyVfs::~FaultyVfs() {
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(real, 1);
}

void FaultyVfs::FailWrites(int code, int count) {
    // The tally of failed writes runs on across calls; only constructing a new instance clears it.
    faults.code = code;
    faults.remaining = count;
}

int FaultyVfs::FailedWrites() const {
    return faults.failed;
}

} // namespace engine::test
