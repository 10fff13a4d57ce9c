#include "platform/store/store.h"

#include "platform/core/log.h"
#include "platform/store/database.h"
#include "platform/store/key_file.h"
#include "platform/store/move_aside.h"
#include "platform/store/record_cipher.h"

#include <sodium.h>

#include <system_error>
#include <type_traits>

namespace engine {
namespace {

void Log(const std::string& text) {
    log::Line("saved state: " + text);
}

constexpr std::string_view kMemoryOnly = "; saved state stays in memory for this launch";

template <typename T>
constexpr ValueType kTypeOf = std::is_same_v<T, int32_t>   ? ValueType::Int
                              : std::is_same_v<T, int64_t> ? ValueType::Long
                              : std::is_same_v<T, float>   ? ValueType::Float
                                                           : ValueType::IntArray;

// True only when `path` is known not to exist (not when it cannot be examined).
bool Missing(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() ==
           std::filesystem::file_type::not_found;
}

} // namespace

Store::Store() = default;
Store::~Store() = default;

std::unique_ptr<Store> Store::InMemory() {
    return std::unique_ptr<Store>(new Store());
}

std::unique_ptr<Store> Store::Open(const std::filesystem::path& dataDir) {
    std::unique_ptr<Store> store = InMemory();
    store->Attach(dataDir);
    return store;
}

void Store::Attach(const std::filesystem::path& dataDir) {
    std::error_code error;
    if (sodium_init() < 0) return Log("cannot start libsodium" + std::string(kMemoryOnly));
    std::filesystem::create_directories(dataDir, error);
    if (error || !std::filesystem::is_directory(dataDir, error)) {
        return Log("cannot use data dir " + dataDir.string() + " (" +
                   (error ? error.message() : "not a directory") + ")" + std::string(kMemoryOnly));
    }
    const std::filesystem::path databasePath = dataDir / kDatabaseFile;
    const std::filesystem::path keyPath = dataDir / kKeyFile;
    if (Missing(keyPath) && !Missing(databasePath)) {
        // Without its key no value can be read: keep the file for the day the key returns.
        const std::filesystem::path kept = MoveAside(databasePath, "nokey");
        if (kept.empty())
            return Log("cannot move aside " + databasePath.string() + std::string(kMemoryOnly));
        Log(databasePath.string() + " has no key file " + keyPath.string() + "; kept as " +
            kept.string() + " and a new one started");
    }
    KeyFileResult key = LoadOrCreateKeyFile(keyPath);
    if (key.status == KeyFileResult::Status::Unusable) return;
    cipher_ = std::make_unique<RecordCipher>(key.key);
    sodium_memzero(key.key.data(), key.key.size());
    if (!OpenDatabase(std::make_unique<Database>(databasePath))) Detach();
}

bool Store::OpenDatabase(std::unique_ptr<Database> database) {
    database_ = std::move(database);
    const auto load = [this](std::string_view name, std::span<const uint8_t> record) {
        LoadRecord(name, record);
    };
    DbStatus status = database_->Open();
    if (status == DbStatus::Corrupt) database_->Salvage(load);
    if (status == DbStatus::Ok) status = database_->ForEachRecord(load);
    if (status == DbStatus::Ok) status = database_->CheckIntegrity();
    if (status == DbStatus::Corrupt) return StartOver(database_->LastError());
    if (status == DbStatus::Ok) return true;
    Log("cannot open " + database_->Path().string() + " (" + database_->LastError() + ")" +
        std::string(kMemoryOnly));
    return false;
}

void Store::LoadRecord(std::string_view name, std::span<const uint8_t> record) {
    DecodeResult decoded = cipher_->Open(name, record);
    if (decoded.value) {
        values_.insert_or_assign(std::string(name), std::move(*decoded.value));
        return;
    }
    Log("value \"" + std::string(name) + "\" in " + database_->Path().string() + " " +
        std::string(decoded.error) + "; it reads as the default");
}

// Keeps the damaged file aside and starts a new one holding every value in memory (at open,
// whatever could still be read and decrypted from the damaged file).
bool Store::StartOver(const std::string& why) {
    startedOver_ = true;
    const std::filesystem::path path = database_->Path();
    database_->Close();
    const std::filesystem::path kept = MoveAside(path, "corrupt");
    if (kept.empty()) {
        Log(path.string() + " is damaged (" + why + ") and cannot be moved aside" +
            std::string(kMemoryOnly));
        return false;
    }
    Log(path.string() + " is damaged (" + why + "); kept as " + kept.string() +
        " and a new one started with the " + std::to_string(values_.size()) +
        " values still readable");
    if (database_->Open() != DbStatus::Ok) {
        Log("cannot start a new " + path.string() + " (" + database_->LastError() + ")" +
            std::string(kMemoryOnly));
        return false;
    }
    deleteAllPending_ = false;
    for (const auto& [name, value] : values_)
        dirty_.insert(name);
    Flush();
    return true;
}

void Store::Detach() {
    database_.reset();
    cipher_.reset();
    dirty_.clear();
    deleteAllPending_ = false;
}

bool Store::IsPersistent() const {
    return database_ != nullptr;
}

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
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), value).first;
    } else {
        it->second = value;
    }
    bool persisted = false;
    if (database_) {
        dirty_.insert(it->first);
        persisted = Flush();
    }
    if (listener_) listener_(key, value);
    return persisted;
}

void Store::DeleteAll() {
    values_.clear();
    dirty_.clear();
    wrongTypeLogged_.clear();
    if (!database_) return;
    deleteAllPending_ = true;
    Flush();
}

void Store::SetWriteListener(WriteListener listener) {
    listener_ = std::move(listener);
}

// Writes everything pending, oldest intent first: a pending delete-all, then each dirty key.
bool Store::Flush() {
    const DbStatus status = WritePending();
    if (status == DbStatus::Ok) {
        if (failing_) Log("writing to " + database_->Path().string() + " works again");
        failing_ = false;
        return true;
    }
    // A file that breaks a second time in one launch is not set aside again: retry later.
    if (status == DbStatus::Corrupt && !startedOver_) {
        if (StartOver(database_->LastError())) return !failing_;
        Detach();
        return false;
    }
    NoteWriteFailure();
    return false;
}

DbStatus Store::WritePending() {
    if (deleteAllPending_) {
        const DbStatus status = database_->DeleteAll();
        if (status != DbStatus::Ok) return status;
        deleteAllPending_ = false;
    }
    while (!dirty_.empty()) {
        const auto name = dirty_.begin();
        const auto value = values_.find(*name);
        if (value != values_.end()) {
            const DbStatus status = database_->Put(*name, cipher_->Seal(*name, value->second));
            if (status != DbStatus::Ok) return status;
        }
        dirty_.erase(name);
    }
    return DbStatus::Ok;
}

void Store::NoteWriteFailure() {
    if (failing_) return;
    failing_ = true;
    Log("cannot write to " + database_->Path().string() + " (" + database_->LastError() +
        "); values stay in memory and are written again with the next write");
}

} // namespace engine
