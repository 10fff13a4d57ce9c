/*
 * Loads a fixed-size secret key from disk, or makes a random one and puts it in place. Loading
 * opens the path and hands the descriptor to one shared routine that checks type, size and
 * permissions before reading. When the file is absent, creation writes a temporary file beside it
 * and links that to the final name; losing the race to another process leads back to loading.
 * Failures come back as a status with a zeroed key, so callers must test the status before using
 * the key.
 */
#include "platform/store/key_file.h"

#include "platform/core/log.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

using Status = KeyFileResult::Status;

KeyFileResult Unusable(const std::filesystem::path& path, const std::string& why) {
    log::Line("saved state: key file " + path.string() + " " + why +
              "; it is kept as it is and saved state stays in memory for this launch");
    return {Status::Unusable, {}};
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Takes the error code as an argument because Create calls unlink() before one of its reports,
// which may overwrite errno.
KeyFileResult CreateFailed(const std::filesystem::path& path, int error) {
    log::Line("saved state: cannot create key file " + path.string() + " (" + std::strerror(error) +
              "); saved state stays in memory for this launch");
    return {Status::Unusable, {}};
}

// read() may deliver fewer bytes than asked, so it repeats until `size` is used up. End of file
// before that counts as failure.
bool ReadAll(int fd, uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Checks and reads an opened key file.
KeyFileResult ReadOpened(int fd, const std::filesystem::path& path, bool mayFix) {
    // Examines the open descriptor, not the path, so the checks and the read concern the same file
    // even if the path is renamed meanwhile.
    struct stat st {};
    if (fstat(fd, &st) != 0) return Unusable(path, "cannot be examined (" + ErrnoText() + ")");
    if (!S_ISREG(st.st_mode)) return Unusable(path, "is not a regular file");
    if (st.st_size != static_cast<off_t>(RecordCipher::kKeySize)) {
        return Unusable(path, "holds " + std::to_string(st.st_size) + " bytes instead of " +
                                  std::to_string(RecordCipher::kKeySize));
    }
    // Any group or other permission bit counts: 0644 & 077 is 044, so the mode is reset, while
    // 0600 gives 0. A failed fchmod is only logged and the key is still read.
    if ((st.st_mode & 077) != 0 && mayFix) {
        const bool fixed = fchmod(fd, 0600) == 0;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        log::Line("saved state: key file " + path.string() + " was open to other users (mode " +
                  mode + "); " +
                  (fixed ? "set to 0600" : "could not set it to 0600: " + ErrnoText()));
    }
    KeyFileResult result{Status::Loaded, {}};
    if (!ReadAll(fd, result.key.data(), result.key.size())) {
        return Unusable(path, "cannot be read (" + ErrnoText() + ")");
    }
    return result;
}

KeyFileResult Create(const std::filesystem::path& path);

// Reads the key file at `path`; a missing file is created when `create` is set.
KeyFileResult Load(const std::filesystem::path& path, bool create) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) return Create(path);
    if (fd < 0) return Unusable(path, "cannot be opened (" + ErrnoText() + ")");
    KeyFileResult result = ReadOpened(fd, path, true);
    close(fd);
    return result;
}

// Writes a new key to a synced temporary file; returns its path, or empty with errno set.
std::string WriteTemporary(const std::filesystem::path& path, const RecordCipher::Key& key) {
    // The temporary file shares the key's directory because link() and rename() cannot cross file
    // systems. mkstemp() writes the name it chose over the X's, so `temp` then holds the real
    // path.
    std::string temp = path.string() + ".tmp-XXXXXX";
    const int fd = mkstemp(temp.data()); // mode 0600
    if (fd < 0) return {};
    const bool ok = WriteAll(fd, key.data(), key.size()) && fsync(fd) == 0;
    // close() and unlink() may change errno, which the caller reads to report the failure.
    const int error = errno;
    close(fd);
    if (ok) return temp;
    unlink(temp.c_str());
    errno = error;
    return {};
}

KeyFileResult Create(const std::filesystem::path& path) {
    KeyFileResult result{Status::Created, {}};
    randombytes_buf(result.key.data(), result.key.size());
    const std::string temp = WriteTemporary(path, result.key);
    if (temp.empty()) return CreateFailed(path, errno);
    // link() never replaces: if another process created the key meanwhile, use that one.
    int placed = link(temp.c_str(), path.c_str());
    // EEXIST is kept out of this fallback because rename() would replace the key already there.
    if (placed != 0 && errno != EEXIST) placed = rename(temp.c_str(), path.c_str());
    const int placeError = errno;
    // After a successful link this drops only the second name of the same file; after a failure it
    // removes the leftover.
    unlink(temp.c_str());
    // Passing false stops Load from calling Create again if the other file has vanished by now.
    if (placed != 0 && placeError == EEXIST) return Load(path, false);
    if (placed != 0) return CreateFailed(path, placeError);
    // Syncing the file does not cover its directory entry, so the new name is synced separately.
    SyncDirectory(path.parent_path());
    return result;
}

} // namespace

KeyFileResult LoadOrCreateKeyFile(const std::filesystem::path& path) {
    return Load(path, true);
}

// Opens the file itself because Load would log a failed open.
KeyFileResult ReadKeyFile(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {Status::Unusable, {}};
    KeyFileResult result = ReadOpened(fd, path, false);
    close(fd);
    return result;
}

} // namespace engine
