#include "platform/data/data_dir.h"

#include "platform/data/load_error.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace engine {

std::filesystem::path ChooseDataDir(std::string_view game, const std::string& chosen,
                                    const Environment& environment) {
    if (!chosen.empty()) return std::filesystem::absolute(chosen).lexically_normal();
    std::optional<std::string> xdg = environment("XDG_DATA_HOME");
    if (xdg && !xdg->empty() && xdg->front() == '/') return std::filesystem::path(*xdg) / game;
    std::optional<std::string> home = environment("HOME");
    if (home && !home->empty()) return std::filesystem::path(*home) / ".local" / "share" / game;
    throw LoadError("no data dir: neither XDG_DATA_HOME nor HOME is set (use --data-dir DIR)");
}

void MakeDataDir(const std::filesystem::path& dir) {
    std::filesystem::path path;
    for (const auto& part : dir) {
        path /= part;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throw LoadError("data dir " + dir.string() + ": " + path.string() +
                                " is not a directory");
            continue;
        }
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            throw LoadError("data dir " + dir.string() + ": cannot create " + path.string() + ": " +
                            std::strerror(errno));
    }
}

} // namespace engine
