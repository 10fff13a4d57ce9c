// Damaged or foreign files never crash the store, never cost more values than they must, and are
// kept aside rather than deleted.
#include "platform/store/store.h"

#include "file_bytes.h"
#include "sql_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sys/stat.h>

namespace engine {
namespace {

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

// A closed store holding two ints and a long array (the file spans several pages).
void WriteSample(const TempDir& dir) {
    // The store closes when this function returns, so a caller can read or replace the raw bytes
    // of the file straight away.
    auto store = Store::Open(dir.Path());
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("BestScore", 120);
    store->SetInt("GemCount", 7);
    store->SetIntArray("ItemStatus", std::vector<int32_t>(3000, 1));
}

// Database files (not their -wal and -shm) in the data dir whose name starts with `prefix`.
std::vector<std::filesystem::path> KeptFiles(const TempDir& dir, const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".db")) found.push_back(entry.path());
    }
    // directory_iterator gives no fixed order, so sorting keeps the result the same from run to
    // run.
    std::sort(found.begin(), found.end());
    return found;
}

// Permission bits alone: the mask drops the file type, so a regular file with st_mode 0100600
// gives 0600.
unsigned Mode(const std::filesystem::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// After damage the store still works: new values are written and read back after a reopen.
void ExpectWorksAfterwards(const TempDir& dir) {
    {
        // The inner scope closes this store before the next open, so the 3 read below has to come
        // from the file and not from memory.
        auto store = Store::Open(dir.Path());
        EXPECT_TRUE(store->IsPersistent());
        store->SetInt("RoundsPlayed", 3);
    }
    EXPECT_EQ(Store::Open(dir.Path())->GetInt("RoundsPlayed", 0), 3);
}

// A record is bound to the name it was written under. Without that, the copied record would
// decrypt and BestScore would read 7, the value of GemCount. The default 0 differs from both 7 and
// the saved 120, so either of them showing up fails the test.
TEST(StoreDamage, ValueCopiedOntoAnotherKeyReadsAsDefault) {
    TempDir dir;
    WriteSample(dir);
    {
        SqlFile sql(DatabasePath(dir));
        sql.SetRecord("BestScore", sql.Record("GemCount"));
    }
    LogCapture logs;
    auto store = Store::Open(dir.Path());
    EXPECT_EQ(store->GetInt("BestScore", 0), 0);
    EXPECT_EQ(store->GetInt("GemCount", 0), 7);
    EXPECT_EQ(logs.Count({"\"BestScore\"", "does not decrypt", "reads as the default"}), 1);
    // One bad record does not make the file a damaged one: it stays in place and the other values
    // are still served from it.
    EXPECT_TRUE(KeptFiles(dir, "saved_state-corrupt").empty());
}

// A byte flipped anywhere in a record: format, type tag, nonce, ciphertext or tag.
TEST(StoreDamage, EditedRecordReadsAsDefault) {
    LogCapture quiet;
    TempDir dir;
    WriteSample(dir);
    const std::vector<uint8_t> original = SqlFile(DatabasePath(dir)).Record("BestScore");
    // An int record is 46 bytes: format at 0, type tag at 1, nonce at 2 to 25, ciphertext at 26 to
    // 29 and tag at 30 to 45. The offsets tried below, 0, 1, 10, 27 and 45, touch each part once.
    ASSERT_EQ(original.size(), 2u + 24u + 4u + 16u);
    for (size_t at : {size_t{0}, size_t{1}, size_t{10}, size_t{27}, original.size() - 1}) {
        std::vector<uint8_t> edited = original;
        // Each round starts from the original record, so exactly one bit is wrong at a time.
        edited[at] ^= 0x01;
        // The temporary SqlFile closes at the end of this statement, before the store opens the
        // same file.
        SqlFile(DatabasePath(dir)).SetRecord("BestScore", edited);
        LogCapture logs;
        auto store = Store::Open(dir.Path());
        EXPECT_EQ(store->GetInt("BestScore", -1), -1) << "byte " << at;
        EXPECT_EQ(store->GetInt("GemCount", 0), 7) << "byte " << at;
        EXPECT_EQ(logs.Count({"\"BestScore\"", "reads as the default"}), 1) << "byte " << at;
    }
    // Twenty bytes end inside the nonce, so the record is too short to hold a ciphertext or tag at
    // all. The store has to notice the length before it splits the record into parts.
    std::vector<uint8_t> cut(original.begin(), original.begin() + 20);
    SqlFile(DatabasePath(dir)).SetRecord("BestScore", cut);
    EXPECT_EQ(Store::Open(dir.Path())->GetInt("BestScore", -1), -1);
}

// Here the damage goes into the raw file, past SQLite. The flipped byte lies inside a stored blob,
// so the database structure stays valid and only the record's own check can notice it.
TEST(StoreDamage, ByteFlippedInTheFileCostsOnlyThatValue) {
    TempDir dir;
    WriteSample(dir);
    const std::vector<uint8_t> record = SqlFile(DatabasePath(dir)).Record("BestScore");
    std::vector<uint8_t> file = ReadBytes(DatabasePath(dir));
    const auto at = std::search(file.begin(), file.end(), record.begin(), record.end());
    ASSERT_NE(at, file.end());
    // Offset 30 is the first byte of the tag: 2 + 24 + 4 bytes come before it.
    at[30] ^= 0x80;
    WriteBytes(DatabasePath(dir), file);

    LogCapture logs;
    auto store = Store::Open(dir.Path());
    EXPECT_EQ(store->GetInt("BestScore", 0), 0);
    EXPECT_EQ(store->GetInt("GemCount", 0), 7);
    EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 1).size(), 3000u);
    EXPECT_EQ(logs.Count({"\"BestScore\"", "does not decrypt"}), 1);
}

// One way to damage a file: `damage` takes the bytes of a good database and returns those to write
// in its place. It is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct FileDamage {
    const char* name;
    std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
    bool movedAside; // SQLite reports the file as damaged or foreign
};

std::vector<uint8_t> Garbage(size_t size) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// A zero-length file is the one case not moved aside, because SQLite takes an empty file for a
// new, empty database. The cut to 50 bytes ends inside SQLite's 100-byte file header.
const FileDamage kFileDamage[] = {
    {"zero length", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }, false},
    {"random garbage", [](std::vector<uint8_t>) { return Garbage(8192); }, true},
    {"truncated inside the header",
     [](std::vector<uint8_t> f) { return std::vector<uint8_t>(f.begin(), f.begin() + 50); }, true},
    {"truncated to half",
     [](std::vector<uint8_t> f) {
         return std::vector<uint8_t>(f.begin(), f.begin() + f.size() / 2);
     },
     true},
    {"header overwritten",
     [](std::vector<uint8_t> f) {
         // The first 16 bytes of a database hold SQLite's format string; without it the file is
         // not recognised as a database.
         std::fill(f.begin(), f.begin() + 16, uint8_t{0x5a});
         return f;
     },
     true},
    {"pages zeroed",
     [](std::vector<uint8_t> f) {
         // The header in the first 4096 bytes stays intact, so the file still looks like a
         // database until later pages are read.
         std::fill(f.begin() + 4096, f.end(), uint8_t{0});
         return f;
     },
     true},
};

TEST(StoreDamage, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
    for (const FileDamage& c : kFileDamage) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteSample(dir);
        const std::vector<uint8_t> damaged = c.damage(ReadBytes(DatabasePath(dir)));
        WriteBytes(DatabasePath(dir), damaged);

        LogCapture logs;
        {
            auto store = Store::Open(dir.Path());
            EXPECT_TRUE(store->IsPersistent());
            EXPECT_GE(store->GetInt("RoundsPlayed", -1), -1); // reads work, whatever survived
        }
        const auto kept = KeptFiles(dir, "saved_state-corrupt-");
        if (c.movedAside) {
            ASSERT_EQ(kept.size(), 1u);
            // The kept file must match the damaged one byte for byte: nothing is repaired or
            // written in it on the way.
            EXPECT_EQ(ReadBytes(kept[0]), damaged);
            EXPECT_EQ(logs.Count({"is damaged", kept[0].string()}), 1);
        } else {
            EXPECT_TRUE(kept.empty());
        }
        ExpectWorksAfterwards(dir);
        // ExpectWorksAfterwards opens the store twice more. The count must not grow, which shows
        // that the fresh file is not itself taken for a damaged one.
        EXPECT_EQ(KeptFiles(dir, "saved_state-corrupt-").size(), kept.size());
    }
}

// Pages of another table lost at the end of the file: the values still readable are carried
// into the new file.
TEST(StoreDamage, ReadableValuesOfADamagedFileAreKept) {
    LogCapture logs;
    TempDir dir;
    WriteSample(dir);
    {
        SqlFile sql(DatabasePath(dir));
        sql.Exec("CREATE TABLE padding(x BLOB)");
        // Twenty rows of 3000 random bytes add about 60000 bytes after the saved values. The cut
        // below takes 5 * 4096 = 20480 bytes off the end, so it falls within the padding and
        // leaves the pages of `saved` whole.
        sql.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                 "INSERT INTO padding SELECT randomblob(3000) FROM n");
    }
    std::vector<uint8_t> file = ReadBytes(DatabasePath(dir));
    file.resize(file.size() - 5 * 4096);
    WriteBytes(DatabasePath(dir), file);

    {
        auto store = Store::Open(dir.Path());
        EXPECT_EQ(store->GetInt("BestScore", 0), 120);
    }
    EXPECT_EQ(KeptFiles(dir, "saved_state-corrupt-").size(), 1u);
    // The three values are BestScore, GemCount and ItemStatus, all that WriteSample stores.
    EXPECT_EQ(logs.Count({"is damaged", "3 values still readable"}), 1);
    // The second open reads the new file, which shows that the rescued values were written there
    // and not just held in memory by the first store.
    auto store = Store::Open(dir.Path());
    EXPECT_EQ(store->GetInt("BestScore", 0), 120);
    EXPECT_EQ(store->GetInt("GemCount", 0), 7);
    EXPECT_EQ(store->GetIntArray("ItemStatus", 0, 1), std::vector<int32_t>(3000, 1));
}

TEST(StoreDamage, ForeignDatabaseIsKeptAside) {
    TempDir dir;
    WriteSample(dir);
    {
        SqlFile sql(DatabasePath(dir));
        sql.Exec("DROP TABLE saved");
        // The file is a sound SQLite database with a table of the expected name, but without the
        // `name` and `record` columns. Finding a table called `saved` is therefore not enough to
        // accept the file.
        sql.Exec("CREATE TABLE saved(id INTEGER PRIMARY KEY, other TEXT)");
    }
    LogCapture logs;
    ExpectWorksAfterwards(dir);
    EXPECT_EQ(KeptFiles(dir, "saved_state-corrupt-").size(), 1u);
}

// No record opens with the key: the database is another key's, so it is kept aside whole (not
// written over) and opens again once its own key is back.
TEST(StoreDamage, DatabaseOfAnotherKeyIsKeptAsideAndOpensWithItsOwnKeyAgain) {
    TempDir dir;
    WriteSample(dir);
    const std::vector<uint8_t> key = ReadBytes(KeyPath(dir));
    const std::vector<uint8_t> database = ReadBytes(DatabasePath(dir));
    // The replacement has the right length of 32 bytes, so it is accepted as a key and the
    // mismatch shows only when records fail to decrypt.
    WriteBytes(KeyPath(dir), std::vector<uint8_t>(32, 0x11));
    {
        LogCapture logs;
        auto store = Store::Open(dir.Path());
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->GetInt("BestScore", 0), 0);
        // One line for each of the three sample values, then a single line for the file as a
        // whole.
        EXPECT_EQ(logs.Count({"does not decrypt"}), 3);
        EXPECT_EQ(logs.Count({"written with another key", "saved_state-wrongkey-"}), 1);
        store->SetInt("BestScore", 5); // a fresh start under the key at hand
    }
    const auto kept = KeptFiles(dir, "saved_state-wrongkey-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), database);
    EXPECT_EQ(Store::Open(dir.Path())->GetInt("BestScore", 0), 5);

    WriteBytes(KeyPath(dir), key);
    // The rename replaces the fresh database that holds 5. Key and database must both be back
    // before the next open, or the pair would not match again. Reading 120 shows that the old file
    // was restored.
    std::filesystem::rename(kept[0], DatabasePath(dir));
    EXPECT_EQ(Store::Open(dir.Path())->GetInt("BestScore", 0), 120);
}

TEST(StoreDamage, KeyFileOfTheWrongSizeIsKeptAndTheDatabaseUntouched) {
    // Empty, too short, and one byte over the 32 a key has.
    for (size_t size : {size_t{0}, size_t{16}, size_t{33}}) {
        SCOPED_TRACE(size);
        TempDir dir;
        WriteSample(dir);
        const std::vector<uint8_t> key = ReadBytes(KeyPath(dir));
        const std::vector<uint8_t> badKey(size, 0x22);
        WriteBytes(KeyPath(dir), badKey);
        const std::vector<uint8_t> database = ReadBytes(DatabasePath(dir));
        {
            LogCapture logs;
            auto store = Store::Open(dir.Path());
            EXPECT_FALSE(store->IsPersistent());
            EXPECT_EQ(logs.Count({KeyPath(dir).string(), std::to_string(size) + " bytes",
                                  "in memory for this launch"}),
                      1);
            store->SetInt("BestScore", 999); // this launch only
            EXPECT_EQ(store->GetInt("BestScore", 0), 999);
            // Neither the write of 999 nor this delete may reach the disk. The checks below
            // compare both files byte for byte, and with the right key back the saved 120 is read
            // again.
            store->DeleteAll();
        }
        EXPECT_EQ(ReadBytes(KeyPath(dir)), badKey);
        EXPECT_EQ(ReadBytes(DatabasePath(dir)), database);
        WriteBytes(KeyPath(dir), key);
        EXPECT_EQ(Store::Open(dir.Path())->GetInt("BestScore", 0), 120);
    }
}

TEST(StoreDamage, KeyFileOpenToOthersIsSetTo0600AndKept) {
    TempDir dir;
    WriteSample(dir);
    EXPECT_EQ(Mode(KeyPath(dir)), 0600u);
    const std::vector<uint8_t> key = ReadBytes(KeyPath(dir));
    // 0644 lets group and others read the key. The store is expected to narrow the mode and go on
    // with the same key, so the saved 120 still decrypts.
    ASSERT_EQ(chmod(KeyPath(dir).c_str(), 0644), 0);

    LogCapture logs;
    auto store = Store::Open(dir.Path());
    EXPECT_EQ(store->GetInt("BestScore", 0), 120);
    EXPECT_EQ(Mode(KeyPath(dir)), 0600u);
    EXPECT_EQ(ReadBytes(KeyPath(dir)), key);
    EXPECT_EQ(logs.Count({KeyPath(dir).string(), "mode 0644", "set to 0600"}), 1);
}

TEST(StoreDamage, DatabaseWithoutItsKeyIsKeptAside) {
    TempDir dir;
    WriteSample(dir);
    const std::vector<uint8_t> database = ReadBytes(DatabasePath(dir));
    std::filesystem::remove(KeyPath(dir));

    LogCapture logs;
    // The first of the two opens inside sets the old database aside and starts with a new key. The
    // second finds that key, which is why one kept file and one log line are expected.
    ExpectWorksAfterwards(dir);
    const auto kept = KeptFiles(dir, "saved_state-nokey-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), database);
    EXPECT_EQ(logs.Count({"has no key file", kept[0].string()}), 1);
}

TEST(StoreDamage, UnusableDataDirRunsInMemory) {
    TempDir dir;
    WriteBytes(dir.Path() / "file", {1, 2, 3});
    // A path below a regular file cannot be made into a directory, whatever rights the user
    // running the test has.
    const std::filesystem::path inside = dir.Path() / "file" / "profile";
    LogCapture logs;
    auto store = Store::Open(inside);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(logs.Count({"cannot use data dir", inside.string(), "in memory"}), 1);
    store->SetLong("FirstPlayTime", 5);
    EXPECT_EQ(store->GetLong("FirstPlayTime", 0), 5);
}

TEST(StoreDamage, NewKeyFileIsPrivateAndComplete) {
    TempDir dir;
    // The returned store is dropped at once, so the database is closed before the files are
    // counted. With just two entries left, no -wal, -shm or temporary file remains behind.
    Store::Open(dir.Path());
    EXPECT_EQ(Mode(KeyPath(dir)), 0600u);
    EXPECT_EQ(ReadBytes(KeyPath(dir)).size(), 32u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2); // key, db
}

} // namespace
} // namespace engine
