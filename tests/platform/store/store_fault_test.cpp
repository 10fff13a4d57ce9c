// A write that fails for a passing reason (disk full, I/O error, busy) keeps the value in memory
// and lands with a later write once the fault is gone; nothing is deleted for it.
#include "platform/store/store.h"

#include "faulty_vfs.h"
#include "sql_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::FaultyVfs;
using test::LogCapture;
using test::SqlFile;
using test::TempDir;

std::filesystem::path DatabasePath(const TempDir& dir) {
    return dir.Path() / Store::kDatabaseFile;
}

struct Fault {
    const char* name;
    int code;
    const char* logged;
};

const Fault kFaults[] = {
    {"disk full", SQLITE_FULL, "database or disk is full"},
    {"I/O error", SQLITE_IOERR_WRITE, "disk I/O error"},
    {"read-only", SQLITE_READONLY, "readonly"},
};

TEST(StoreFault, FailedWritesStayInMemoryAndLandWithTheNextWrite) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        FaultyVfs vfs;
        LogCapture logs;
        {
            auto store = Store::Open(dir.Path());
            ASSERT_TRUE(store->IsPersistent());
            store->SetInt("BestScore", 10);

            vfs.FailWrites(fault.code);
            store->SetInt("BestScore", 20);
            EXPECT_FALSE(store->SetIntArray("ItemStatus", std::vector<int32_t>{2, 1}));
            store->SetFloat("TotalPlayTime", 30.0f);
            EXPECT_GT(vfs.FailedWrites(), 0);
            EXPECT_EQ(store->GetInt("BestScore", 0), 20);
            EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 100), (std::vector<int32_t>{2, 1}));
            EXPECT_EQ(logs.Count({"cannot write", fault.logged, "written again"}), 1);

            vfs.FailWrites(SQLITE_OK);
            store->SetInt("GemCount", 4); // carries every pending value with it
            EXPECT_EQ(logs.Count({"works again"}), 1);
        }
        auto store = Store::Open(dir.Path());
        EXPECT_EQ(store->GetInt("BestScore", 0), 20);
        EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 100), (std::vector<int32_t>{2, 1}));
        EXPECT_EQ(store->GetFloat("TotalPlayTime", 0), 30.0f);
        EXPECT_EQ(store->GetInt("GemCount", 0), 4);
        EXPECT_TRUE(logs.Count({"is damaged"}) == 0);
    }
}

// Another connection holds the write lock: the store never waits for it during play.
TEST(StoreFault, BusyDatabaseIsRetriedWithTheNextWrite) {
    TempDir dir;
    LogCapture logs;
    auto store = Store::Open(dir.Path());
    store->SetInt("RoundsPlayed", 1);
    {
        SqlFile other(DatabasePath(dir));
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("RoundsPlayed", 2);
        EXPECT_EQ(logs.Count({"cannot write", "locked"}), 1);
        other.Exec("ROLLBACK");
    }
    store->SetInt("AdCounter", 2);
    store.reset();
    auto reopened = Store::Open(dir.Path());
    EXPECT_EQ(reopened->GetInt("RoundsPlayed", 0), 2);
    EXPECT_EQ(reopened->GetInt("AdCounter", 0), 2);
}

// A delete-all that could not be written is still done first, before later writes.
TEST(StoreFault, PendingDeleteAllLandsBeforeLaterWrites) {
    TempDir dir;
    FaultyVfs vfs;
    LogCapture logs;
    {
        auto store = Store::Open(dir.Path());
        store->SetInt("BestScore", 50);
        store->SetInt("GemCount", 5);
        vfs.FailWrites(SQLITE_FULL);
        store->DeleteAll();
        store->SetInt("GemCount", 1);
        EXPECT_EQ(store->GetInt("BestScore", 0), 0);
        vfs.FailWrites(SQLITE_OK);
        store->SetInt("RoundsPlayed", 1);
    }
    auto store = Store::Open(dir.Path());
    EXPECT_FALSE(store->Contains("BestScore"));
    EXPECT_EQ(store->GetInt("GemCount", 0), 1);
    EXPECT_EQ(store->GetInt("RoundsPlayed", 0), 1);
}

// SQLite finding the file damaged while writing: the file is kept aside and a new one holds
// every value of this launch.
TEST(StoreFault, FileFoundDamagedWhileWritingIsKeptAsideAndRewritten) {
    TempDir dir;
    FaultyVfs vfs;
    LogCapture logs;
    {
        auto store = Store::Open(dir.Path());
        store->SetInt("BestScore", 50);
        vfs.FailWrites(SQLITE_CORRUPT, 1);
        store->SetInt("GemCount", 5);
        EXPECT_EQ(logs.Count({"is damaged", "kept as", "2 values"}), 1);
    }
    auto store = Store::Open(dir.Path());
    EXPECT_EQ(store->GetInt("BestScore", 0), 50);
    EXPECT_EQ(store->GetInt("GemCount", 0), 5);
}

} // namespace
} // namespace engine
