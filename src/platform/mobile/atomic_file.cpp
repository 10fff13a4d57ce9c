/*
 * Replaces a file in one step and reads one back whole. A replacement runs in a fixed order: write
 * a temporary file, flush it, close it, rename it over the target, then flush the directory. A
 * failure up to the rename removes the temporary file and leaves the target as it was.
 */
#include "platform/mobile/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

std::string Reason(const std::filesystem::path& path, const char* step) {
    return "cannot " + std::string(step) + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // write may take fewer bytes than asked, so the loop goes on from the first byte not yet
        // written.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The rename changes the directory, which needs its own flush to survive a power loss. Failures
// are ignored, since the new file is already in place.
void SyncDir(const std::filesystem::path& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

bool ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 std::string& error) {
    std::filesystem::path temp = path;
    // Staying in the target's directory keeps both names on one file system, which rename
    // requires.
    temp += ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Reason(temp, "create");
        return false;
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    if (!ok) error = Reason(temp, "write");
    if (ok && fsync(fd) != 0) {
        error = Reason(temp, "flush");
        ok = false;
    }
    // close stands first in the condition so the descriptor is released after a failed write too;
    // testing ok keeps the earlier error text.
    if (close(fd) != 0 && ok) {
        error = Reason(temp, "close");
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        error = Reason(path, "replace");
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncDir(path.parent_path());
    return true;
}

bool ReplaceFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
    auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return ReplaceFile(path, std::span<const std::uint8_t>(data, text.size()), error);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
    error.clear();
    std::error_code exists;
    if (!std::filesystem::exists(path, exists)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open sets failbit without eofbit and ends here. An empty file passes, because
    // inserting no characters marks text as failed, not in, and the result is "".
    if (!in.good() && !in.eof()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return text.str();
}

} // namespace engine
