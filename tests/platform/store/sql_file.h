/*
 * Holds one SQLite connection for the life of the object and works on the `saved` table, where
 * each name has a record blob. The methods that read or change rows take their statement from
 * Prepare and must finalize it themselves, because sqlite3_close refuses to close a connection
 * that still has statements. A test has to let the object go before it reads the file's raw bytes
 * or opens the store on it.
 */
#pragma once
// Direct access to a saved-state database file, to stage damage the way another program (or a
// player with a hex editor) would. Fails the test on any SQLite error.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::test {

class SqlFile {
public:
    explicit SqlFile(const std::filesystem::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path;
    }
    ~SqlFile() { sqlite3_close(db_); }
    SqlFile(const SqlFile&) = delete;
    SqlFile& operator=(const SqlFile&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        // On success `error` is still null, which sqlite3_free accepts.
        sqlite3_free(error);
    }

    int64_t Count() {
        sqlite3_stmt* s = Prepare("SELECT count(*) FROM saved");
        const int64_t count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return count;
    }

    // The blob is copied before the finalize, since SQLite's pointer to it does not outlive the
    // statement. A name with no row gives an empty vector.
    std::vector<uint8_t> Record(const std::string& name) {
        sqlite3_stmt* s = Prepare("SELECT record FROM saved WHERE name = ?1");
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<uint8_t> record;
        if (sqlite3_step(s) == SQLITE_ROW) {
            const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(s, 0));
            record.assign(data, data + sqlite3_column_bytes(s, 0));
        }
        sqlite3_finalize(s);
        return record;
    }

    // The name must already have a row: an UPDATE that matches nothing also ends in SQLITE_DONE
    // and passes the check.
    void SetRecord(const std::string& name, const std::vector<uint8_t>& record) {
        sqlite3_stmt* s = Prepare("UPDATE saved SET record = ?2 WHERE name = ?1");
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 2, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }

    sqlite3* Handle() { return db_; }

private:
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), SQLITE_OK) << sql;
        return s;
    }

    sqlite3* db_ = nullptr;
};

} // namespace engine::test
