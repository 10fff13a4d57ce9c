#pragma once
// Runs the game binary with arguments and environment, and collects its exit code and output.
// Every run gets its own scratch dir (under $GAME_TEST_SCRATCH or /tmp), removed afterwards, and
// a data dir inside it: tests never touch a real profile. Its time server is a local responder
// (one per test process, always at the same time): tests never reach the internet.
#include "support/ntp_responder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

namespace app::test {

class Scratch {
public:
    Scratch() {
        const char* scratch = std::getenv("GAME_TEST_SCRATCH");
        std::string pattern = std::string(scratch && *scratch ? scratch : "/tmp") + "/app-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Scratch() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path path_;
};

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

inline engine::test::NtpResponder& TimeServer() {
    using engine::test::NtpResponder;
    static NtpResponder server(NtpResponder::At([] { return NtpResponder::kToday; }));
    return server;
}

// The sanitizer options a game started by a test runs with. A windowed game exits with the GL
// driver's worker threads still running (the driver stays loaded for the process's life), and
// LeakSanitizer's exit-time check, which stops every thread to scan it, now and then crashes
// there ("LeakSanitizer has encountered a fatal error") and so loses the game's own exit code
// and last line. A windowed child therefore runs without the leak check: the windowed loop's
// leaks are checked inside the test processes that run it (the window tests), and every other
// AddressSanitizer check stays on. A headless child keeps the leak check.
inline std::string ChildSanitizerOptions(const std::vector<std::string>& args) {
    const char* options = std::getenv("ASAN_OPTIONS");
    if (options == nullptr) return "";
    for (const std::string& a : args)
        if (a == "--headless") return "";
    return std::string("ASAN_OPTIONS=") + options + (*options ? ":" : "") + "detect_leaks=0";
}

// Runs GAME_BINARY with `args` (no shell quoting: keep them free of spaces and quotes), with
// `env` ("NAME=value" entries) added to the environment.
inline Result RunGame(const Scratch& scratch, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}) {
    std::string command =
        "env GAME_SETTING_TIME_SERVER_HOST=127.0.0.1 GAME_SETTING_TIME_SERVER_PORT=";
    command += std::to_string(TimeServer().Port());
    const std::string sanitizer = ChildSanitizerOptions(args);
    if (!sanitizer.empty()) command += " '" + sanitizer + "'";
    for (const std::string& e : env) {
        command += ' ';
        command += e;
    }
    command += ' ';
    command += GAME_BINARY;
    for (const std::string& a : args) {
        command += " '";
        command += a;
        command += '\'';
    }
    command += " >";
    command += scratch / "stdout.txt";
    command += " 2>";
    command += scratch / "stderr.txt";
    int status = std::system(command.c_str());
    Result result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = scratch.Read("stdout.txt");
    result.err = scratch.Read("stderr.txt");
    return result;
}

} // namespace app::test
