/*
 * Chooses and creates the player's data dir, and tells whether an output path would land on a file
 * kept there. That test resolves both paths and compares names first; only then does it compare
 * file identities, which also finds hard links under other names.
 */
#include "platform/data/data_dir.h"

#include "platform/data/data_dir_files.h"
#include "platform/data/load_error.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace engine {

std::filesystem::path ChooseDataDir(std::string_view game, const std::string& chosen,
                                    const Environment& environment) {
    if (!chosen.empty()) return std::filesystem::absolute(chosen).lexically_normal();
    std::optional<std::string> xdg = environment("XDG_DATA_HOME");
    // An empty or relative value is passed over: "data" falls through to HOME, "/data" is used.
    if (xdg && !xdg->empty() && xdg->front() == '/') return std::filesystem::path(*xdg) / game;
    std::optional<std::string> home = environment("HOME");
    if (home && !home->empty()) return std::filesystem::path(*home) / ".local" / "share" / game;
    throw LoadError("no data dir: neither XDG_DATA_HOME nor HOME is set (use --data-dir DIR)");
}

namespace {

// With a prefix entry "saved_state.db-wal" matches "saved_state.db"; without one the whole name
// must be equal.
bool NamesADataDirFile(std::string_view name) {
    for (const data_dir_files::Entry& entry : data_dir_files::kAll) {
        if (entry.prefix ? name.starts_with(entry.name) : name == entry.name) return true;
    }
    return false;
}

// Resolves links in the part of the path that exists and keeps the rest, so an output file not yet
// created can still be compared. On an error it falls back to the absolute path, cleaned up as
// text.
std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).lexically_normal() : resolved;
}

} // namespace

bool IsDataDirFile(const std::filesystem::path& dataDir, const std::filesystem::path& path) {
    const std::filesystem::path target = Resolved(path);
    const std::filesystem::path dir = Resolved(dataDir);
    if (target.parent_path() == dir && NamesADataDirFile(target.filename().string())) return true;
    // A file inside one of the game's folders (the shares).
    const std::filesystem::path folder = target.parent_path();
    if (folder.parent_path() == dir && NamesADataDirFile(folder.filename().string())) return true;
    struct stat targetInfo {};
    // Only another hard link could still match, and that needs a regular file that exists already.
    if (::stat(target.c_str(), &targetInfo) != 0 || !S_ISREG(targetInfo.st_mode)) return false;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dataDir, error), end; !error && it != end;
         it.increment(error)) {
        if (!NamesADataDirFile(it->path().filename().string())) continue;
        struct stat info {};
        // Inode numbers are unique only within one device, so both must agree.
        if (::stat(it->path().c_str(), &info) == 0 && info.st_dev == targetInfo.st_dev &&
            info.st_ino == targetInfo.st_ino)
            return true;
    }
    return false;
}

void MakeDataDir(const std::filesystem::path& dir) {
    std::filesystem::path path;
    // Grows the path part by part, "/", "/home", "/home/a", so each parent is there before its
    // child is made.
    for (const auto& part : dir) {
        path /= part;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throw LoadError("data dir " + dir.string() + ": " + path.string() +
                                " is not a directory");
            continue;
        }
        // EEXIST is accepted because another process may create the dir between the stat and this
        // call.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            throw LoadError("data dir " + dir.string() + ": cannot create " + path.string() + ": " +
                            std::strerror(errno));
    }
}

} // namespace engine
