#pragma once
// The saved-state store: everything the game remembers between launches, under string keys.
//
// Contract:
// - Every read takes a default; a key that is absent (or holds another type) reads as it. A
//   read never creates a key and costs one hash lookup: values live in memory after Open.
// - Every write persists by itself, as its own transaction; there is no flush. A write is in
//   the file when the call returns, so it survives the process being killed at any moment; a
//   power cut may lose the last few writes (WAL with synchronous=NORMAL, see database.h), which
//   keeps a write free of disk syncs and far below a frame.
// - Writes are independent, one key each. A returned array is the caller's copy.
// - DeleteAll removes every key from memory and from the file.
// - Bad data never crashes and never costs more than it must: a value that does not decrypt
//   reads as the default (logged once at open); a database of which no value decrypts was
//   written with another key, and is kept aside like a damaged one (so it still opens once the
//   right key is back); a damaged database is kept aside under a new name, logged, and a new one
//   started with whatever could still be read from the old one; a failed write (disk full,
//   read-only, busy, I/O error) is logged, the value stays in memory and every pending value is
//   written again with the next write. Nothing is deleted for it.
// - A database that cannot be opened for writing (a read-only data dir) is read: the saved
//   values are there to play with, and new values stay in memory, with one log line.
// - Unwritten() tells, at any time and above all at exit, how many values written in this
//   launch are not in the file, and why: the caller reports them instead of losing them quietly.
// - Values are encrypted (see record_cipher.h) with a key kept in its own file beside the
//   database. A key file that is unusable is never replaced; the store then runs in memory
//   for that launch and leaves the database untouched.
// - With StoreWrites::Nothing (a launch that loads and checks only, a practice launch) the store
//   loads the saved values and then writes nothing at all to the data dir: no key file, no
//   database, no companions, nothing set aside, no mode changed. Writes and DeleteAll change the
//   values in memory for this launch only; by design that is not a failure, so Unwritten() stays
//   empty. InMemory() is the same without a data dir.
// - A write of an int, long or float allocates nothing: the record is sealed in a buffer kept
//   for it, and a key first written in this launch takes a node made ahead (while they last).
// - With a StoreLock the store holds it for its life, and moves it to the new file whenever it
//   starts one in place of a file set aside.
//
// Main thread only, like everything else; nothing is locked.
#include "platform/data/data_dir_files.h"
#include "platform/store/store_lock.h"
#include "platform/store/stored_value.h"
#include "platform/store/typed_key.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Database;
class RecordCipher;
enum class DbStatus;

// What a store opened on a data dir does with writes.
enum class StoreWrites {
    ToDataDir, // every write goes to the database file
    Nothing,   // load the saved values, then keep every write in memory only (see above)
};

// Values written in this launch that are not in the file, and why.
struct UnwrittenValues {
    size_t values = 0;      // keys whose last value never reached the file
    bool deleteAll = false; // a DeleteAll that never reached the file
    std::string why;        // the last failure, for one line
    bool Any() const { return values > 0 || deleteAll; }
};

class Store {
public:
    // Called after every write with the key and the value written (not for DeleteAll).
    using WriteListener = std::function<void(std::string_view key, const StoredValue& value)>;

    // File names inside the data dir (listed with every other file the game keeps there).
    static constexpr std::string_view kDatabaseFile = data_dir_files::kSavedStateDatabase;
    static constexpr std::string_view kKeyFile = data_dir_files::kSavedStateKey;

    // Opens the saved state in `dataDir` (created if absent, unless it writes nothing). Never
    // throws for bad data and always returns a usable store: if the directory, the key file or
    // the database cannot be used, that is logged and the store keeps its values in memory for
    // this launch (with StoreWrites::ToDataDir, later writes then count as unwritten). `lock`,
    // if given, is held for the store's life (see store_lock.h); a store that writes nothing
    // needs none.
    static std::unique_ptr<Store> Open(const std::filesystem::path& dataDir,
                                       StoreWrites writes = StoreWrites::ToDataDir,
                                       std::unique_ptr<StoreLock> lock = nullptr);

    // A store that keeps its values in memory only, by design (like StoreWrites::Nothing).
    static std::unique_ptr<Store> InMemory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    int64_t GetLong(std::string_view key, int64_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    // The stored array at its stored length; while absent, `defaultLength` copies of
    // `defaultElement`.
    std::vector<int32_t> GetIntArray(std::string_view key, int32_t defaultElement,
                                     size_t defaultLength) const;

    void SetInt(std::string_view key, int32_t value);
    void SetLong(std::string_view key, int64_t value);
    void SetFloat(std::string_view key, float value);
    // Replaces the whole array, length included. True when it is in the file now, false when it
    // is held in memory only (for now, or for this launch).
    bool SetIntArray(std::string_view key, std::span<const int32_t> value);

    int32_t Get(IntKey key, int32_t defaultValue) const { return GetInt(key.name, defaultValue); }
    int64_t Get(LongKey key, int64_t defaultValue) const { return GetLong(key.name, defaultValue); }
    float Get(FloatKey key, float defaultValue) const { return GetFloat(key.name, defaultValue); }
    std::vector<int32_t> Get(IntArrayKey key, int32_t defaultElement, size_t defaultLength) const {
        return GetIntArray(key.name, defaultElement, defaultLength);
    }
    void Set(IntKey key, int32_t value) { SetInt(key.name, value); }
    void Set(LongKey key, int64_t value) { SetLong(key.name, value); }
    void Set(FloatKey key, float value) { SetFloat(key.name, value); }
    bool Set(IntArrayKey key, std::span<const int32_t> value) {
        return SetIntArray(key.name, value);
    }

    // Whether `key` holds a value of any type.
    bool Contains(std::string_view key) const;

    // Removes every key; later reads return their defaults, in this launch and the next.
    void DeleteAll();

    // Replaces the listener (an empty function removes it).
    void SetWriteListener(WriteListener listener);

    // False while the store runs in memory only for this launch (by design or by failure).
    bool IsPersistent() const;
    // True when the store was opened to write nothing (StoreWrites::Nothing or InMemory).
    bool WritesNothing() const { return writesNothing_; }

    // What this launch wrote that is not in the file (nothing when it writes nothing by design).
    // Tries the pending writes once more first, so a disk that has room again takes them.
    UnwrittenValues Unwritten();

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    using Names = std::set<std::string, std::less<>>;
    using Values = std::unordered_map<std::string, StoredValue, NameHash, std::equal_to<>>;

    Store();
    void Attach(const std::filesystem::path& dataDir);
    void AttachWritingNothing(const std::filesystem::path& dataDir);
    bool OpenDatabase(std::unique_ptr<Database> database);
    void LoadAll(Database& database);
    void LoadRecord(const std::filesystem::path& file, std::string_view name,
                    std::span<const uint8_t> record);
    bool StartOver(const std::string& why);
    bool StartWithoutKey();
    bool KeepAside(std::string_view label, const std::string& problem, std::filesystem::path& kept);
    void ReadOnly(std::string why);
    void Detach(const std::string& why);
    bool Write(std::string_view key, StoredValue value);
    Values::iterator Insert(std::string_view key, StoredValue value);
    void MarkDirty(std::string_view name);
    bool Flush();
    DbStatus WritePending();
    void NoteWriteFailure();
    template <typename T>
    const T* Find(std::string_view key) const;

    Values values_;
    // Nodes for keys not held yet, each with room for a long name (see Insert).
    std::vector<Values::node_type> spareNodes_;
    // Written in memory, not yet in the file, oldest first: retried with every write while a
    // database is attached, reported by Unwritten() (never filled when the store writes nothing
    // by design). Each views a key of values_ (a node's key never moves): values_ loses keys
    // only while it loads, before any write, and in DeleteAll, which empties this too.
    std::vector<std::string_view> dirty_;
    bool deleteAllPending_ = false;
    bool writesNothing_ = true;
    std::string unwrittenWhy_; // why the values in dirty_ are not in the file
    size_t recordsSeen_ = 0;   // at open: rows in the file
    size_t recordsOpened_ = 0; // at open: rows that decrypted
    bool failing_ = false;     // the last attempt to write failed
    bool startedOver_ = false; // a damaged file was already set aside this launch
    mutable Names wrongTypeLogged_;
    std::unique_ptr<StoreLock> lock_;    // outlives database_ (see store_lock.h)
    std::unique_ptr<Database> database_; // null while in memory only
    std::unique_ptr<RecordCipher> cipher_;
    std::vector<uint8_t> record_; // the record being written, reused
    WriteListener listener_;
};

} // namespace engine
