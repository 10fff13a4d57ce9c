/*
 * Keeps saved values in a hash table in memory and copies writes to an encrypted database file.
 * Opening obtains the key, then passes the file's rows through the cipher into the table; after
 * that no read goes to the file. A write changes the table first, marks the key dirty and flushes,
 * and a key whose row could not be stored stays dirty for the next attempt. database_ doubles as
 * the switch: once a failure resets it, the same calls carry on in memory and the dirty list
 * records what was not stored.
 */
#include "platform/store/store.h"

#include "platform/core/log.h"
#include "platform/core/saved_files.h"
#include "platform/store/database.h"
#include "platform/store/key_file.h"
#include "platform/store/move_aside.h"
#include "platform/store/record_cipher.h"

#include <sodium.h>

#include <algorithm>
#include <system_error>
#include <type_traits>

namespace engine {
namespace {

void Log(const std::string& text) {
    log::Line("saved state: " + text);
}

constexpr std::string_view kMemoryOnly = "; saved state stays in memory for this launch";

// Room made ahead: more keys than the game saves, and names as long as its longest.
constexpr size_t kValuesAhead = 128;
constexpr size_t kSpareNodes = 16;
// A longer name still works in a spare node, but its assignment allocates.
constexpr size_t kSpareNameCapacity = 48;
constexpr size_t kRecordCapacity = 256; // a record of a scalar is about 50 bytes

// Whatever is not one of the three scalars counts as IntArray, which is right for the four types
// Find is used with.
template <typename T>
constexpr ValueType kTypeOf = std::is_same_v<T, int32_t>   ? ValueType::Int
                              : std::is_same_v<T, int64_t> ? ValueType::Long
                              : std::is_same_v<T, float>   ? ValueType::Float
                                                           : ValueType::IntArray;

// True when `path` is a file with at least one byte in it.
bool HasContent(const std::filesystem::path& path) {
    // A size that cannot be read counts as no content, just like an absent or zero-byte file.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

// True only when `path` is known not to exist (not when it cannot be examined).
bool Missing(const std::filesystem::path& path) {
    // The returned type decides, not `error`. symlink_status looks at the link itself, so a link
    // whose target is gone still counts as present.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() ==
           std::filesystem::file_type::not_found;
}

} // namespace

Store::Store() {
    values_.reserve(kValuesAhead);
    dirty_.reserve(kValuesAhead);
    record_.reserve(kRecordCapacity);
    for (size_t i = 0; i < kSpareNodes; ++i) {
        std::string name;
        name.reserve(kSpareNameCapacity);
        // A node can only be had by inserting an element and extracting it. Taking it out at once
        // also lets the next round insert an empty name again instead of finding a duplicate.
        spareNodes_.push_back(values_.extract(values_.emplace(std::move(name), 0).first));
    }
}

// Defined here because the header only declares Database and RecordCipher, and unique_ptr needs
// the complete types to delete them.
Store::~Store() = default;

// The constructor is private, so make_unique cannot reach it. writesNothing_ keeps its default of
// true.
std::unique_ptr<Store> Store::InMemory() {
    return std::unique_ptr<Store>(new Store());
}

std::unique_ptr<Store> Store::Open(const std::filesystem::path& dataDir, StoreWrites writes,
                                   std::unique_ptr<StoreLock> lock) {
    std::unique_ptr<Store> store = InMemory();
    if (writes == StoreWrites::Nothing) {
        store->AttachWritingNothing(dataDir);
        return store;
    }
    // Set before Attach, so that if attaching fails, later writes are still marked dirty and
    // reported as unwritten.
    store->writesNothing_ = false;
    store->lock_ = std::move(lock);
    store->Attach(dataDir);
    return store;
}

void Store::Attach(const std::filesystem::path& dataDir) {
    std::error_code error;
    // Only a negative result is a failure: sodium_init returns 1 when the library was already
    // initialised.
    if (sodium_init() < 0) return Detach("cannot start libsodium");
    std::filesystem::create_directories(dataDir, error);
    if (error || !std::filesystem::is_directory(dataDir, error)) {
        return Detach("cannot use data dir " + dataDir.string() + " (" +
                      (error ? error.message() : "not a directory") + ")");
    }
    const std::filesystem::path keyPath = dataDir / kKeyFile;
    auto database = std::make_unique<Database>(dataDir / kDatabaseFile);
    // NOTE: an empty file is what the lock leaves where there was no database: no values in it.
    if (Missing(keyPath) && HasContent(database->Path())) {
        // StartWithoutKey and KeepAside work on database_, so the database, not opened yet, is
        // lent to the member and taken back afterwards.
        database_ = std::move(database);
        if (!StartWithoutKey()) return;
        database = std::move(database_);
    }
    // Must follow the check for a missing key: once a new key file exists, a database left without
    // its key can no longer be told apart.
    KeyFileResult key = LoadOrCreateKeyFile(keyPath);
    if (key.status == KeyFileResult::Status::Unusable) {
        // database_ is still null here, so the store runs in memory, and the local Database goes
        // away without having been opened.
        unwrittenWhy_ = "key file " + keyPath.string() + " is unusable";
        return; // logged by the key file
    }
    cipher_ = std::make_unique<RecordCipher>(key.key);
    // The cipher has its own copy, which its destructor wipes; this one is no longer needed.
    sodium_memzero(key.key.data(), key.key.size());
    OpenDatabase(std::move(database));
}

// Without its key no value can be read: keep the file for the day the key returns.
bool Store::StartWithoutKey() {
    const std::filesystem::path path = database_->Path();
    std::filesystem::path kept;
    if (!KeepAside("nokey", path.string() + " has no key file", kept)) return false;
    Log(path.string() + " has no key file " + (path.parent_path() / kKeyFile).string() +
        "; kept as " + kept.string() + " and a new one started");
    return true;
}

// Renames the (closed) database aside and, holding the lock, moves it to the file that takes
// its place. On failure the store is detached, with a log line.
bool Store::KeepAside(std::string_view label, const std::string& problem,
                      std::filesystem::path& kept) {
    // On false the store has been detached and database_ is null, so callers return at once
    // without touching it.
    const std::filesystem::path path = database_->Path();
    kept = MoveAside(path, label);
    if (kept.empty()) {
        Detach(problem + " and cannot be moved aside");
        return false;
    }
    // The held lock belongs to the file itself and went with it to the new name. Follow locks
    // whatever now has the old name, creating it if needed, and fails only when another process
    // already holds that lock.
    if (lock_ && lock_->Held() && !lock_->Follow()) {
        Detach("another running game took the new " + path.string() + " after " + kept.string() +
               " was set aside");
        return false;
    }
    return true;
}

void Store::AttachWritingNothing(const std::filesystem::path& dataDir) {
    if (sodium_init() < 0) return Log("cannot start libsodium; no saved state is read");
    const std::filesystem::path keyPath = dataDir / kKeyFile;
    auto database = std::make_unique<Database>(dataDir / kDatabaseFile);
    if (!HasContent(database->Path())) return; // nothing saved yet
    // Reads the key without creating one, since this launch must leave the data dir as it is.
    KeyFileResult key = ReadKeyFile(keyPath);
    if (key.status != KeyFileResult::Status::Loaded) {
        return Log("no saved value is read: " + database->Path().string() +
                   " has no usable key file " + keyPath.string());
    }
    cipher_ = std::make_unique<RecordCipher>(key.key);
    sodium_memzero(key.key.data(), key.key.size());
    LoadAll(*database);
    // Nothing is sealed or opened after loading, so the key need not stay in memory.
    cipher_.reset();
}

// Reads every value it can through a read-only connection, which changes nothing in the dir.
void Store::LoadAll(Database& database) {
    const auto load = [this, &database](std::string_view name, std::span<const uint8_t> record) {
        LoadRecord(database.Path(), name, record);
    };
    DbStatus status = DbStatus::Transient;
    for (const bool fileOnly : {false, true}) {
        // A failed first attempt may have loaded some of the rows, so each attempt starts with an
        // empty table and fresh counts. Only a transient failure leads to the second attempt;
        // damage goes to the salvage below.
        values_.clear();
        recordsSeen_ = recordsOpened_ = 0;
        status = database.OpenReadOnly(fileOnly);
        if (status == DbStatus::Ok) status = database.ForEachRecord(load);
        if (status == DbStatus::Ok) status = database.CheckIntegrity();
        if (status != DbStatus::Transient) break;
    }
    if (status == DbStatus::Corrupt) {
        database.Close();
        values_.clear();
        recordsSeen_ = recordsOpened_ = 0;
        database.Salvage(load);
    }
    if (status == DbStatus::Transient) {
        values_.clear();
        Log("cannot read " + database.Path().string() + " (" + database.LastError() +
            "); no saved value is read");
    } else if (status == DbStatus::Corrupt) {
        Log(database.Path().string() + " is damaged (" + database.LastError() + "); the " +
            std::to_string(values_.size()) + " values still readable are read");
    }
    if (recordsSeen_ > 0 && recordsOpened_ == 0) {
        Log("no value of " + database.Path().string() +
            " opens with its key file: it was written with another key; no saved value is read");
    }
    database.Close();
}

bool Store::OpenDatabase(std::unique_ptr<Database> database) {
    database_ = std::move(database);
    const auto load = [this](std::string_view name, std::span<const uint8_t> record) {
        LoadRecord(database_->Path(), name, record);
    };
    recordsSeen_ = recordsOpened_ = 0;
    DbStatus status = database_->Open();
    if (status == DbStatus::Corrupt) database_->Salvage(load);
    if (status == DbStatus::Ok) status = database_->ForEachRecord(load);
    if (status == DbStatus::Ok) status = database_->CheckIntegrity();
    if (status == DbStatus::Corrupt) return StartOver(database_->LastError());
    if (status == DbStatus::Transient) {
        ReadOnly(database_->LastError());
        return false;
    }
    // One row that opens proves the key right. With 5 rows and 1 opened the file stays in use and
    // the other 4 read as defaults; with 5 rows and none opened the whole file is set aside.
    if (recordsSeen_ > 0 && recordsOpened_ == 0) {
        // Another key of the right size: writing over the old records would lose them for good.
        database_->Close();
        values_.clear();
        const std::filesystem::path path = database_->Path();
        std::filesystem::path kept;
        if (!KeepAside("wrongkey", "no value of " + path.string() + " opens with its key file",
                       kept))
            return false;
        Log("no value of " + path.string() + " opens with key file " +
            (path.parent_path() / kKeyFile).string() +
            ": it was written with another key; kept as " + kept.string() +
            " (it opens again with its own key) and a new one started");
        // The path is free after the rename, so opening the same Database object again starts an
        // empty file there.
        if (database_->Open() != DbStatus::Ok) {
            Detach("cannot start a new " + path.string() + " (" + database_->LastError() + ")");
            return false;
        }
    }
    return true;
}

// The file cannot be written now: read what it holds, play with it, keep new values in memory.
void Store::ReadOnly(std::string why) {
    // `path` and `why` are copies because database_ is reset before the message is built. The
    // cipher must last until LoadAll has finished, as LoadRecord uses it.
    const std::filesystem::path path = database_->Path();
    LoadAll(*database_);
    database_.reset();
    cipher_.reset();
    unwrittenWhy_ = "cannot open " + path.string() + " for writing: " + why;
    Log(unwrittenWhy_ + "; the " + std::to_string(values_.size()) +
        " saved values are read and new ones stay in memory for this launch");
}

void Store::LoadRecord(const std::filesystem::path& file, std::string_view name,
                       std::span<const uint8_t> record) {
    // Counted before decrypting, so that rows seen but not opened reveal a wrong key.
    ++recordsSeen_;
    DecodeResult decoded = cipher_->Open(name, record);
    if (decoded.value) {
        ++recordsOpened_;
        values_.insert_or_assign(std::string(name), std::move(*decoded.value));
        return;
    }
    Log("value \"" + std::string(name) + "\" in " + file.string() + " " +
        std::string(decoded.error) + "; it reads as the default");
}

// Keeps the damaged file aside and starts a new one holding every value in memory (at open,
// whatever could still be read and decrypted from the damaged file).
bool Store::StartOver(const std::string& why) {
    // Set before anything else: the Flush below may find the new file damaged too, and this flag
    // makes it note a failure instead of starting over again without end.
    startedOver_ = true;
    const std::filesystem::path path = database_->Path();
    database_->Close();
    std::filesystem::path kept;
    if (!KeepAside("corrupt", path.string() + " is damaged (" + why + ")", kept)) return false;
    Log(path.string() + " is damaged (" + why + "); kept as " + kept.string() +
        " and a new one started with the " + std::to_string(values_.size()) +
        " values still readable");
    if (database_->Open() != DbStatus::Ok) {
        Detach("cannot start a new " + path.string() + " (" + database_->LastError() + ")");
        return false;
    }
    // The new file is empty, so a delete-all still waiting has nothing left to remove.
    deleteAllPending_ = false;
    // Values saved long ago must be written again too, because the new file holds none of them.
    // Keys already dirty keep their place.
    for (const auto& [name, value] : values_)
        MarkDirty(name);
    // The result is dropped on purpose: true from StartOver means the new file is in place, while
    // failing_ tells whether the values reached it.
    Flush();
    return true;
}

// From here on the store keeps values in memory only; what is written counts as unwritten.
void Store::Detach(const std::string& why) {
    // values_ and dirty_ are left alone, so reads go on working and Unwritten still counts what
    // was pending.
    if (!why.empty()) {
        Log(why + std::string(kMemoryOnly));
        unwrittenWhy_ = why;
    }
    database_.reset();
    cipher_.reset();
}

UnwrittenValues Store::Unwritten() {
    // One last try, made only when something is pending. It can end in a detach, so the counts are
    // taken after it.
    if (database_ && (deleteAllPending_ || !dirty_.empty())) Flush();
    UnwrittenValues unwritten;
    unwritten.values = dirty_.size();
    unwritten.deleteAll = deleteAllPending_;
    // unwrittenWhy_ may be left from a failure that has since been made good, so it is passed on
    // only when something is unwritten.
    if (unwritten.Any()) unwritten.why = unwrittenWhy_;
    return unwritten;
}

bool Store::IsPersistent() const {
    return database_ != nullptr;
}

// Types are never converted: a key holding the int 5 gives null when read as a long, and the
// caller falls back to its default. The pointer leads into values_, so the getters copy from it
// before returning. The set of logged keys limits the message to one per key until DeleteAll
// empties it.
template <typename T>
const T* Store::Find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (const T* value = std::get_if<T>(&it->second)) return value;
    if (wrongTypeLogged_.insert(std::string(key)).second) {
        Log("value \"" + std::string(key) + "\" holds type " +
            std::string(TypeName(TypeOf(it->second))) + " but is read as type " +
            std::string(TypeName(kTypeOf<T>)) + "; it reads as the default");
    }
    return nullptr;
}

int32_t Store::GetInt(std::string_view key, int32_t defaultValue) const {
    const int32_t* value = Find<int32_t>(key);
    return value ? *value : defaultValue;
}

int64_t Store::GetLong(std::string_view key, int64_t defaultValue) const {
    const int64_t* value = Find<int64_t>(key);
    return value ? *value : defaultValue;
}

float Store::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::vector<int32_t> Store::GetIntArray(std::string_view key, int32_t defaultElement,
                                        size_t defaultLength) const {
    const auto* value = Find<std::vector<int32_t>>(key);
    return value ? *value : std::vector<int32_t>(defaultLength, defaultElement);
}

bool Store::Contains(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// The scalar setters drop the result of Write; a value that did not reach the file shows up in
// Unwritten.
void Store::SetInt(std::string_view key, int32_t value) {
    Write(key, value);
}
void Store::SetLong(std::string_view key, int64_t value) {
    Write(key, value);
}
void Store::SetFloat(std::string_view key, float value) {
    Write(key, value);
}

bool Store::SetIntArray(std::string_view key, std::span<const int32_t> value) {
    return Write(key, std::vector<int32_t>(value.begin(), value.end()));
}

bool Store::Write(std::string_view key, StoredValue value) {
    // Memory comes first, because WritePending seals what the table holds, not the argument. The
    // listener runs last, when the table, the dirty list and the file have all been dealt with.
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = Insert(key, value);
    } else {
        it->second = value;
    }
    bool persisted = false;
    // Marks the table's own key, not the argument: dirty_ keeps views, and the caller's text may
    // be gone before a retry.
    if (!writesNothing_) MarkDirty(it->first);
    if (database_) persisted = Flush();
    if (listener_) listener_(key, value);
    return persisted;
}

// A new key, in a node made ahead while there is one: a play-time milestone first saved
// mid-round allocates nothing. Room for the table's buckets was made ahead too.
Store::Values::iterator Store::Insert(std::string_view key, StoredValue value) {
    // The first 16 new keys use up the spares; the next one allocates its node here.
    if (spareNodes_.empty()) return values_.emplace(std::string(key), std::move(value)).first;
    Values::node_type node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    // A key can be changed only while its node is outside the table. Assigning reuses the room
    // reserved in the constructor.
    node.key().assign(key);
    node.mapped() = std::move(value);
    // Write has already found the key absent, so the insertion cannot meet a duplicate.
    return values_.insert(std::move(node)).position;
}

void Store::MarkDirty(std::string_view name) {
    // Writing a, b, a leaves a, b: the key keeps its first place, and its latest value is the one
    // sealed, as values are looked up at flush time.
    if (std::find(dirty_.begin(), dirty_.end(), name) == dirty_.end()) dirty_.push_back(name);
}

void Store::DeleteAll() {
    values_.clear();
    // These views point at keys that were just destroyed, so they must go before anything reads
    // them.
    dirty_.clear();
    wrongTypeLogged_.clear();
    if (writesNothing_) return;
    // Set even without a database, so that Unwritten can report the deletion. If the flush fails,
    // the flag makes the next one try it again.
    deleteAllPending_ = true;
    if (database_) Flush();
}

void Store::SetWriteListener(WriteListener listener) {
    listener_ = std::move(listener);
}

// Writes everything pending, oldest intent first: a pending delete-all, then each dirty key in
// the order first written.
bool Store::Flush() {
    // Needs database_ and cipher_: the callers check database_ first, and the cipher is created
    // before a database is opened for writing.
    const DbStatus status = WritePending();
    if (status == DbStatus::Ok) {
        if (failing_) Log("writing to " + database_->Path().string() + " works again");
        failing_ = false;
        KeepSavedFiles();
        return true;
    }
    // A file that breaks a second time in one launch is not set aside again: retry later.
    if (status == DbStatus::Corrupt && !startedOver_) {
        return StartOver(database_->LastError()) && !failing_;
    }
    NoteWriteFailure();
    return false;
}

DbStatus Store::WritePending() {
    // The deletion has to succeed before any value is written. Were the values stored first, the
    // retried deletion would wipe them from the file.
    if (deleteAllPending_) {
        const DbStatus status = database_->DeleteAll();
        if (status != DbStatus::Ok) return status;
        deleteAllPending_ = false;
    }
    DbStatus status = DbStatus::Ok;
    auto name = dirty_.begin();
    for (; name != dirty_.end(); ++name) {
        // The lookup is used unchecked because every dirty name is a key of values_.
        cipher_->Seal(*name, values_.find(*name)->second, record_);
        status = database_->Put(*name, record_);
        if (status != DbStatus::Ok) break;
    }
    // `name` stops at the key that failed. With a, b, c pending and b failing, a is erased while b
    // and c stay; when all succeed it is the end and the list empties.
    dirty_.erase(dirty_.begin(), name); // the ones written
    return status;
}

void Store::NoteWriteFailure() {
    // The reason is refreshed at each failure, but the log gets one line per run of failures,
    // until a successful Flush clears failing_.
    unwrittenWhy_ = "cannot write to " + database_->Path().string() + ": " + database_->LastError();
    if (failing_) return;
    failing_ = true;
    Log("cannot write to " + database_->Path().string() + " (" + database_->LastError() +
        "); values stay in memory and are written again with the next write");
}

} // namespace engine
