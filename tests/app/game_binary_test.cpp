// The game binary from outside: exit codes and messages of bad command lines and bad data, the
// headless run, and replays of an input script that write the same trace byte for byte.
#include "game_process.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <fstream>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

using test::Result;
using test::RunGame;
using test::Scratch;

std::vector<std::string> Headless(const Scratch& s, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--seed", "7", "--data-dir", s / "data"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(GameBinary, HelpPrintsTheFlagTable) {
    Scratch s;
    Result r = RunGame(s, {"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
    EXPECT_NE(r.out.find("--set KEY=VALUE"), std::string::npos);
}

struct BadCommand {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string message;
};

class GameBinaryUsage : public testing::TestWithParam<BadCommand> {};

TEST_P(GameBinaryUsage, ExitsWithCode2AndNamesTheFlag) {
    Scratch s;
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--data-dir", s / "data"});
    Result r = RunGame(s, args, GetParam().env);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "game: " + GetParam().message + "\ngame: --help lists the flags\n");
    EXPECT_FALSE(std::filesystem::exists(s / "data")); // refused before anything was made
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameBinaryUsage,
    testing::Values(BadCommand{{"--bogus"}, {}, "unknown flag --bogus"},
                    BadCommand{{"--headless", "--frames", "ten"},
                               {},
                               "--frames: expected a whole number from 0 up, got \"ten\""},
                    BadCommand{{"--headless", "--screenshot", "shot.png"},
                               {},
                               "--screenshot: needs the window, so it cannot go with --headless"},
                    BadCommand{{"--headless", "--set", "time_server_hots=x"},
                               {},
                               "--set time_server_hots=x: no setting named time_server_hots"},
                    BadCommand{{"--headless"},
                               {"GAME_SETTING_TIME_SERVER_PORT=high"},
                               "GAME_SETTING_TIME_SERVER_PORT=high: expected a number"}));

// An assets dir of its own: the real settings, one scene file. The real scene data may change
// without these tests noticing; FramesZeroLoadsTheRealAssetsAndExits checks that one.
std::string AssetsWithScene(const Scratch& s, const std::string& scene) {
    std::filesystem::create_directories(s.Path() / "assets");
    std::filesystem::copy_file(std::filesystem::path(GAME_ASSETS_DIR) / "settings.json",
                               s.Path() / "assets" / "settings.json");
    s.Write("assets/manifest.json", R"({"scene": ["scene/test.json"]})");
    s.Write("assets/scene/test.json", scene);
    return s / "assets";
}

TEST(GameBinary, BadSceneDataStopsWithOneMessageAndCode1) {
    Scratch s;
    std::string assets = AssetsWithScene(s, R"({"objects": [{"name": "Spark", "components": [
                 {"type": "WaitAndDestroy", "waitTime": "soon"}]}]})");
    Result r = RunGame(s, Headless(s, {"--assets", assets, "--frames", "10"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, assets + "/scene/test.json: /objects/0/components/0/waitTime: expected a "
                              "number, got a string\n");
}

// The scene's files are read once the window is open, before the saved state is opened: in a
// window their error is the same one line and the data dir is not even made; a window that cannot
// open is said alone, the scene's error unsaid and nothing made.
TEST(GameBinary, BadSceneDataInAWindowIsSaidAfterTheWindowOpens) {
    Scratch s;
    std::string assets = AssetsWithScene(s, R"({"objects": [{"name": "Spark", "components": [
                 {"type": "WaitAndDestroy", "waitTime": "soon"}]}]})");
    const std::string message =
        assets +
        "/scene/test.json: /objects/0/components/0/waitTime: expected a number, got a string";
    const std::vector<std::string> args{"--seed",   "7",    "--data-dir", s / "data",
                                        "--assets", assets, "--frames",   "5"};
    Result windowed = RunGame(s, args, {"SDL_VIDEODRIVER=offscreen"});
    if (windowed.err.rfind("window: ", 0) == 0)
        GTEST_SKIP() << "no OpenGL window can be made here: " << windowed.err;
    EXPECT_EQ(windowed.code, 1);
    EXPECT_NE(windowed.err.find("\n" + message + "\n"), std::string::npos) << windowed.err;
    EXPECT_FALSE(std::filesystem::exists(s / "data")) << "the saved state was opened";

    Result noWindow = RunGame(s, args, {"SDL_VIDEODRIVER=no_such_driver"});
    EXPECT_EQ(noWindow.code, 1);
    EXPECT_EQ(noWindow.err.rfind("window: ", 0), 0u) << noWindow.err;
    EXPECT_EQ(noWindow.err.find(message), std::string::npos) << noWindow.err;
    EXPECT_EQ(std::count(noWindow.err.begin(), noWindow.err.end(), '\n'), 1) << noWindow.err;
    EXPECT_FALSE(std::filesystem::exists(s / "data"));
}

TEST(GameBinary, BrokenJsonNamesTheLine) {
    Scratch s;
    std::string assets = AssetsWithScene(s, "{\n  \"objects\": [\n    {\"name\": }\n  ]\n}\n");
    Result r = RunGame(s, Headless(s, {"--assets", assets, "--frames", "1"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind(assets + "/scene/test.json: line 3, column 14: syntax error", 0), 0u)
        << r.err;
}

TEST(GameBinary, ABadInputScriptNamesItsLine) {
    Scratch s;
    std::string script = s.Write("taps.txt", "10 tap 100 100\n20 tap 100\n");
    Result r = RunGame(s, Headless(s, {"--input", script, "--frames", "30"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, script + ":2: expected \"<frame> tap <x> <y>\" or \"<frame> key <name>\"\n");
}

TEST(GameBinary, FramesZeroLoadsTheRealAssetsAndExits) {
    Scratch s;
    Result r = RunGame(s, Headless(s, {"--frames", "0"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

std::vector<nlohmann::json> TraceLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The shipped game played by a script: a tap on the start area, two lane taps and a key, until
// the ball crashes into an obstacle.
TEST(GameBinary, SameSeedAndScriptWriteTheSameTrace) {
    Scratch s;
    std::string script = s.Write("taps.txt", "# the start area, then lane switches\n"
                                             "10 tap 270 400\n"
                                             "50 tap 510 500\n"
                                             "90 tap 30 500\n"
                                             "95 key right\n");
    auto run = [&](const std::string& seed, const std::string& trace) {
        Result r = RunGame(s, {"--headless", "--seed", seed, "--data-dir", s / (trace + ".data"),
                               "--input", script, "--frames", "600", "--trace", s / trace});
        EXPECT_EQ(r.code, 0) << r.err;
        return s.Read(trace);
    };
    std::string first = run("11", "a.jsonl"), second = run("11", "b.jsonl");
    std::string other = run("12", "c.jsonl");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other); // the seed lays out the track

    std::vector<nlohmann::json> lines = TraceLines(first);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              nlohmann::json::parse(
                  R"({"f":0,"ev":"start","seed":11,"width":540,"height":960,"dpi":160})"));
    std::vector<uint64_t> tapFrames;
    std::map<std::string, int> kinds;
    for (const nlohmann::json& line : lines) {
        std::string ev = line.at("ev");
        ++kinds[ev];
        if (ev == "tap") tapFrames.push_back(line.at("f"));
    }
    EXPECT_EQ(tapFrames, (std::vector<uint64_t>{10, 50, 90}));
    EXPECT_EQ(kinds["key"], 1);
    EXPECT_EQ(kinds["button"], 1) << "the first tap presses the start area";
    EXPECT_GT(kinds["place"], 3);
    EXPECT_GT(kinds["contact"], 0);
    EXPECT_GT(kinds["destroy"], 0);
    EXPECT_EQ(first.back(), '\n');
}

TEST(GameBinary, WipingSavedStateSaysSoAndTheDataDirIsPrivate) {
    Scratch s;
    Result r = RunGame(s, {"--headless", "--seed", "1", "--frames", "1", "--wipe-saved-state"},
                       {"XDG_DATA_HOME=" + (s / "xdg")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "ClearSavedState: deleted all saved state\n");
    struct stat info {};
    ASSERT_EQ(::stat((s.Path() / "xdg" / "lanes").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(s.Path() / "xdg" / "lanes" / "saved_state.db"));
}

TEST(GameBinary, SigtermEndsAHeadlessRunWithACompleteTrace) {
    Scratch s;
    std::string trace = s / "t.jsonl";
    std::string data = s / "data";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(GAME_BINARY, GAME_BINARY, "--headless", "--seed", "3", "--fixed-dt", "0.05",
              "--autoplay", "--autoplay-miss", "0.3", "--data-dir", data.c_str(), "--trace",
              trace.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Runs without a frame limit: wait until it has written past its first buffer, then stop it.
    // Only frames fill a buffer, and the signals are caught before the first frame.
    auto written = [&] {
        std::error_code error;
        return std::filesystem::file_size(trace, error) >= 8192 && !error;
    };
    for (int i = 0; i < 1000 && !written(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool ran = written();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(ran);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string text = s.Read("t.jsonl");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NO_THROW(TraceLines(text));
}

} // namespace
} // namespace app

namespace app {
namespace {

// Every file of `dir` with its bytes.
std::map<std::string, std::string> Files(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(dir)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(dir).string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A --level above the highest reached is practice: one line says so, the rounds play and save
// as usual, and the data dir is left as it was (or not made at all). A level at or below the
// highest reached plays and saves as a level picked in the menu.
TEST(GameBinary, ALevelAboveTheHighestReachedIsPracticeAndLeavesTheDataDirAlone) {
    Scratch s;
    const std::string practiceLine =
        "Practice launch: level 30 is above the highest reached (1), so nothing is saved\n";
    std::vector<std::string> play{"--start", "--autoplay", "--frames", "3000"};
    auto withLevel = [&](const std::string& level) {
        std::vector<std::string> args = play;
        args.insert(args.end(), {"--level", level});
        return Headless(s, args);
    };

    Result fresh = RunGame(s, withLevel("30"));
    EXPECT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_TRUE(fresh.err.starts_with(practiceLine)) << fresh.err;
    EXPECT_FALSE(std::filesystem::exists(s / "data")) << "a fresh data dir stays fresh";

    ASSERT_EQ(RunGame(s, Headless(s, {"--frames", "2"})).code, 0); // a first real launch
    std::map<std::string, std::string> before = Files(s / "data");
    ASSERT_FALSE(before.empty());
    Result practice = RunGame(s, withLevel("30"));
    EXPECT_EQ(practice.code, 0) << practice.err;
    EXPECT_TRUE(practice.err.starts_with(practiceLine)) << practice.err;
    EXPECT_EQ(practice.err.find("Practice", 1), std::string::npos) << "one line";
    EXPECT_EQ(Files(s / "data"), before) << "not a byte written, no file added";

    Result reached = RunGame(s, withLevel("1"));
    EXPECT_EQ(reached.code, 0) << reached.err;
    EXPECT_EQ(reached.err.find("Practice"), std::string::npos) << reached.err;
    EXPECT_NE(Files(s / "data"), before) << "a level reached plays and saves";
}

} // namespace
} // namespace app

namespace app {
namespace {

// The window's shader programs are kept in the data dir after a launch that linked them, and
// the next launch takes them and writes nothing; a damaged file is said in one line, and the
// programs are linked and kept afresh. A launch that saves nothing keeps none.
TEST(GameBinary, AWindowKeepsItsShaderProgramsForTheNextLaunch) {
    Scratch s;
    const std::filesystem::path kept = s.Path() / "data" / "shader_programs.bin";
    auto launch = [&](std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--seed", "1", "--frames", "2", "--data-dir", s / "data"};
        args.insert(args.end(), more.begin(), more.end());
        return RunGame(s, args, {"SDL_VIDEODRIVER=offscreen"});
    };
    auto modified = [&] {
        struct stat info {};
        EXPECT_EQ(stat(kept.c_str(), &info), 0);
        return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    Result first = launch();
    if (first.err.rfind("window: ", 0) == 0)
        GTEST_SKIP() << "no OpenGL window can be made here: " << first.err;
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_TRUE(std::filesystem::exists(kept)) << first.err;
    const std::string bytes = s.Read("data/shader_programs.bin");
    const auto when = modified();

    Result next = launch();
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(s.Read("data/shader_programs.bin"), bytes);
    EXPECT_EQ(modified(), when) << "the programs were linked again and kept anew";

    s.Write("data/shader_programs.bin", bytes.substr(0, 100));
    Result damaged = launch();
    EXPECT_EQ(damaged.code, 0) << damaged.err;
    EXPECT_NE(damaged.err.find("program cache " + kept.string() +
                               ": cut short at byte 100; the programs are linked from their "
                               "sources\n"),
              std::string::npos)
        << damaged.err;
    EXPECT_EQ(s.Read("data/shader_programs.bin"), bytes) << "kept afresh";

    std::filesystem::remove_all(s.Path() / "data");
    Result practice = launch({"--level", "30"});
    EXPECT_EQ(practice.code, 0) << practice.err;
    EXPECT_FALSE(std::filesystem::exists(s.Path() / "data")) << "a practice launch keeps none";
}

} // namespace
} // namespace app
