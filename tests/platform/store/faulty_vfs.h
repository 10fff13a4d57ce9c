#pragma once
// A SQLite file system that passes everything to the real one, except that writes can be made
// to fail with a chosen code (disk full, I/O error...). While it lives it is SQLite's default,
// so a store opened meanwhile uses it without knowing.
#include <sqlite3.h>

namespace engine::test {

class FaultyVfs {
public:
    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Every later write fails with `code` (SQLITE_OK: none), `count` times (negative: always).
    void FailWrites(int code, int count = -1);
    // Writes that failed so far.
    int FailedWrites() const;
};

} // namespace engine::test
