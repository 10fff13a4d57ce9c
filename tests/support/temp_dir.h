#pragma once
// A fresh directory for one test, removed with everything in it afterwards. It lies under
// $GAME_TEST_SCRATCH when set, else under /tmp: never in a real profile.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace engine::test {

class TempDir {
public:
    TempDir() {
        const char* scratch = std::getenv("GAME_TEST_SCRATCH");
        std::string pattern = std::string(scratch && *scratch ? scratch : "/tmp") + "/test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes `text` to `relative` (parents made) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace engine::test
