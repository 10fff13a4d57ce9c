/*
 * Replaces a regular file in one step and reads a file into a string. Writing goes to a temporary
 * file, which takes the real name by rename once write, close and permissions have succeeded. The
 * errno of the first failure is kept aside, because the cleanup after it can change errno.
 */
#include "platform/core/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    // write may take fewer bytes than asked: if 4096 of 10000 go through, the next pass starts at
    // byte 4096.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Fail(const std::filesystem::path& path, int code, std::string& error) {
    error = "cannot write " + path.string() + ": " + std::strerror(code);
    return false;
}

} // namespace

bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return Fail(path, errno, error);
        const bool written = WriteAll(fd, bytes);
        const int code = errno;
        if (close(fd) != 0 && written) return Fail(path, errno, error);
        return written || Fail(path, code, error);
    }
    // In the target's own directory, so that rename stays within one file system.
    std::string temp = path.string() + ".tmp-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return Fail(path, errno, error);
    bool ok = WriteAll(fd, bytes);
    int code = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    // umask can only be read by setting it, so the old mask is put back at once. With 022, 0666
    // becomes 0644.
    const mode_t mask = umask(0);
    umask(mask);
    // As a file made with fopen would be (mkstemp makes it for the owner only).
    if (ok && chmod(temp.c_str(), 0666 & ~mask) != 0) {
        ok = false;
        code = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return Fail(path, code, error);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
    error.clear();
    std::error_code exists;
    if (!std::filesystem::exists(path, exists)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file passes: inserting no characters marks text as failed, not in. A failed open
    // does mark in.
    if (!in.good() && !in.eof()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return text.str();
}

} // namespace engine
