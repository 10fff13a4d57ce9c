// The store that writes nothing by design, the lock that keeps one process per data dir, and the
// count of values a launch could not write.
#include "platform/store/store.h"

#include "faulty_vfs.h"
#include "file_bytes.h"
#include "sql_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace engine {
namespace {

using test::FaultyVfs;
using test::LogCapture;
using test::ReadBytes;
using test::SqlFile;
using test::TempDir;
using test::WriteBytes;

std::filesystem::path DatabasePath(const TempDir& dir) {
    return dir.Path() / Store::kDatabaseFile;
}
std::filesystem::path KeyPath(const TempDir& dir) {
    return dir.Path() / Store::kKeyFile;
}

// Every file in the dir with its bytes and mode. The -shm index is left out: readers of a
// database in use mark in it which part of the log they read.
std::map<std::string, std::pair<std::vector<uint8_t>, unsigned>>
Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::pair<std::vector<uint8_t>, unsigned>> files;
    std::error_code error;
    if (!std::filesystem::exists(dir, error)) return {{"(no dir)", {}}};
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        stat(entry.path().c_str(), &st);
        files[name] = {name.ends_with("-shm") ? std::vector<uint8_t>{} : ReadBytes(entry.path()),
                       st.st_mode & 07777};
    }
    return files;
}

void WriteSample(const TempDir& dir) {
    auto store = Store::Open(dir.Path());
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("SavedScore", 480);
    store->SetInt("CurrentLevel", 12);
    store->SetIntArray("ItemStatus", std::vector<int32_t>(100, 1));
}

// Reads, writes and deletes through a store that writes nothing: the values are there in memory,
// nothing reaches the dir, and it is no failure.
void PlayWithoutWriting(Store& store) {
    EXPECT_TRUE(store.WritesNothing());
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("SavedScore", 0);
    store.SetInt("RoundsPlayed", 3);
    EXPECT_EQ(store.GetInt("SavedScore", -1), 0);
    EXPECT_EQ(store.GetInt("RoundsPlayed", 0), 3);
    store.DeleteAll();
    EXPECT_EQ(store.GetInt("CurrentLevel", 1), 1);
    store.SetInt("CurrentLevel", 40);
    EXPECT_FALSE(store.Unwritten().Any());
}

TEST(StoreWritesNothing, LoadsTheSavedValuesAndChangesNoFile) {
    TempDir dir;
    WriteSample(dir);
    const auto before = Snapshot(dir.Path());
    {
        auto store = Store::Open(dir.Path(), StoreWrites::Nothing);
        EXPECT_EQ(store->GetInt("SavedScore", 0), 480);
        EXPECT_EQ(store->GetInt("CurrentLevel", 1), 12);
        EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 100), std::vector<int32_t>(100, 1));
        PlayWithoutWriting(*store);
    }
    EXPECT_EQ(Snapshot(dir.Path()), before);
    EXPECT_EQ(Store::Open(dir.Path())->GetInt("SavedScore", 0), 480);
}

// Another process still has the database open (or was killed with it open): the latest values
// are in its log, and they are read through the companions already there.
TEST(StoreWritesNothing, ReadsTheLogOfADatabaseInUse) {
    TempDir dir;
    WriteSample(dir);
    auto writer = Store::Open(dir.Path());
    writer->SetInt("SavedScore", 900);
    ASSERT_TRUE(std::filesystem::exists(DatabasePath(dir).string() + "-wal"));
    const auto before = Snapshot(dir.Path());
    {
        auto store = Store::Open(dir.Path(), StoreWrites::Nothing);
        EXPECT_EQ(store->GetInt("SavedScore", 0), 900);
        PlayWithoutWriting(*store);
    }
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

struct Staging {
    const char* name;
    void (*stage)(const TempDir& dir);
    int32_t savedScore; // what the store that writes nothing reads
};

const Staging kStagings[] = {
    {"no data dir", [](const TempDir& dir) { std::filesystem::remove(dir.Path()); }, 0},
    {"empty data dir", [](const TempDir&) {}, 0},
    {"no key file",
     [](const TempDir& dir) {
         WriteSample(dir);
         std::filesystem::remove(KeyPath(dir));
     },
     0},
    {"key file of another key",
     [](const TempDir& dir) {
         WriteSample(dir);
         WriteBytes(KeyPath(dir), std::vector<uint8_t>(32, 0x5a));
     },
     0},
    {"key file open to others",
     [](const TempDir& dir) {
         WriteSample(dir);
         chmod(KeyPath(dir).c_str(), 0644);
     },
     480},
    {"damaged database",
     [](const TempDir& dir) {
         WriteSample(dir);
         std::vector<uint8_t> bytes = ReadBytes(DatabasePath(dir));
         bytes.resize(bytes.size() / 2);
         WriteBytes(DatabasePath(dir), bytes);
     },
     -1},
    {"foreign database",
     [](const TempDir& dir) {
         WriteSample(dir);
         std::filesystem::remove(DatabasePath(dir));
         SqlFile(DatabasePath(dir)).Exec("CREATE TABLE other(x)");
     },
     0},
};

// Whatever the dir holds, the store that writes nothing reads what it can and leaves every file
// as it found it: nothing moved aside, no key made, no mode set.
TEST(StoreWritesNothing, LeavesEveryFileAsItIsWhateverTheDirHolds) {
    for (const Staging& staging : kStagings) {
        SCOPED_TRACE(staging.name);
        TempDir dir;
        LogCapture quiet;
        staging.stage(dir);
        const auto before = Snapshot(dir.Path());
        {
            auto store = Store::Open(dir.Path(), StoreWrites::Nothing);
            if (staging.savedScore >= 0) {
                EXPECT_EQ(store->GetInt("SavedScore", 0), staging.savedScore);
            }
            PlayWithoutWriting(*store);
        }
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}

TEST(StoreWritesNothing, InMemoryIsTheSameByDesign) {
    auto store = Store::InMemory();
    PlayWithoutWriting(*store);
}

TEST(StoreLock, ASecondLockOnTheDatabaseIsRefusedUntilTheFirstGoes) {
    TempDir dir;
    std::string error;
    auto first = StoreLock::Acquire(DatabasePath(dir), error);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Held());
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(StoreLock::Acquire(DatabasePath(dir), error), nullptr);
    EXPECT_NE(error.find(dir.Path().string()), std::string::npos);
    EXPECT_NE(error.find("in use by another running game"), std::string::npos);
    first.reset();
    EXPECT_TRUE(StoreLock::Acquire(DatabasePath(dir), error));
}

TEST(StoreLock, AStoreThatSetsItsFileAsideKeepsTheNewFileLocked) {
    TempDir dir;
    WriteSample(dir);
    std::filesystem::remove(KeyPath(dir)); // the database is set aside at the next open
    std::string error;
    LogCapture quiet;
    auto store = Store::Open(dir.Path(), StoreWrites::ToDataDir,
                             StoreLock::Acquire(DatabasePath(dir), error));
    ASSERT_TRUE(store->IsPersistent());
    ASSERT_TRUE(std::filesystem::exists(DatabasePath(dir)));
    EXPECT_EQ(StoreLock::Acquire(DatabasePath(dir), error), nullptr);
    store->SetInt("GemCount", 2);
    store.reset();
    EXPECT_EQ(Store::Open(dir.Path())->GetInt("GemCount", 0), 2);
}

TEST(StoreUnwritten, CountsTheValuesADiskThatStaysFullNeverTook) {
    TempDir dir;
    FaultyVfs vfs;
    LogCapture quiet;
    auto store = Store::Open(dir.Path());
    store->SetInt("BestScore", 10);
    EXPECT_FALSE(store->Unwritten().Any());
    vfs.FailWrites(SQLITE_FULL);
    store->SetInt("BestScore", 20);
    store->SetInt("GemCount", 3);
    store->SetInt("GemCount", 4);
    UnwrittenValues unwritten = store->Unwritten();
    EXPECT_EQ(unwritten.values, 2u);
    EXPECT_FALSE(unwritten.deleteAll);
    EXPECT_NE(unwritten.why.find("disk is full"), std::string::npos);
    EXPECT_NE(unwritten.why.find(DatabasePath(dir).string()), std::string::npos);
    vfs.FailWrites(SQLITE_OK); // room again: the report's own retry takes them
    EXPECT_FALSE(store->Unwritten().Any());
    store.reset();
    EXPECT_EQ(Store::Open(dir.Path())->GetInt("GemCount", 0), 4);
}

TEST(StoreUnwritten, AStoreInMemoryByFailureCountsEveryWrite) {
    TempDir dir;
    WriteBytes(KeyPath(dir), {1, 2, 3});
    LogCapture quiet;
    auto store = Store::Open(dir.Path());
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_FALSE(store->WritesNothing());
    store->SetInt("BestScore", 10);
    store->DeleteAll();
    store->SetInt("GemCount", 1);
    UnwrittenValues unwritten = store->Unwritten();
    EXPECT_EQ(unwritten.values, 1u);
    EXPECT_TRUE(unwritten.deleteAll);
    EXPECT_NE(unwritten.why.find(KeyPath(dir).string()), std::string::npos);
}

} // namespace
} // namespace engine
