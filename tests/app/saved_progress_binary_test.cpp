// The player's saved progress through the real binary under every fault a launch can meet: a
// second game on the same data dir, launches that never play, a key of another database, output
// paths onto the store, a disk full until exit, a read-only data dir, saved values at the 32-bit
// limit, scene values that would take unbounded time, SIGTERM during heavy frames. Each gives
// one clear line and its documented code, and the progress is what it was or better.
#include "game_process.h"

#include "platform/store/store.h"
#include "support/log_capture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace app {
namespace {

using test::Result;
using test::RunGame;
using test::Scratch;

constexpr int kExitUnwritten = 3;

std::vector<std::string> Headless(const std::string& data, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--seed", "7", "--data-dir", data};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Saved values written (or read) as the game's own store does, in this process.
void Stage(const std::filesystem::path& data, const std::map<std::string, int32_t>& values) {
    engine::test::LogCapture quiet;
    auto store = engine::Store::Open(data);
    ASSERT_TRUE(store->IsPersistent());
    for (const auto& [key, value] : values)
        store->SetInt(key, value);
}

int32_t Saved(const std::filesystem::path& data, const std::string& key, int32_t otherwise) {
    engine::test::LogCapture quiet;
    return engine::Store::Open(data, engine::StoreWrites::Nothing)->GetInt(key, otherwise);
}

// Every file of the dir with its bytes (the -shm index left out: readers mark it).
std::map<std::string, std::string> Files(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[name] = name.ends_with("-shm") ? "" : bytes.str();
    }
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A game started in the background; stopped (SIGKILL) if the test does not end it.
class Running {
public:
    explicit Running(const std::vector<std::string>& args) {
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv{const_cast<char*>(GAME_BINARY)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            freopen("/dev/null", "w", stderr);
            execv(GAME_BINARY, argv.data());
            _exit(127);
        }
    }
    ~Running() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    pid_t Pid() const { return pid_; }
    // The exit status after `signal`, or -1 when it did not end within `seconds`.
    int StopWith(int signal, double seconds) {
        kill(pid_, signal);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
};

// Waits until a game holds the data dir's lock.
bool WaitForLock(const std::filesystem::path& data) {
    for (int i = 0; i < 2000; ++i) {
        std::string error;
        if (std::filesystem::exists(data / engine::Store::kDatabaseFile) &&
            !engine::StoreLock::Acquire(data / engine::Store::kDatabaseFile, error))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A small tmpfs of our own, mounted while it lives (as root; otherwise the test skips).
class SmallDisk {
public:
    SmallDisk(const Scratch& s, const std::string& size) : path_(s / "disk") {
        std::filesystem::create_directories(path_);
        mounted_ = Shell("mount -t tmpfs -o size=" + size + ",mode=0700 tmpfs " + path_);
    }
    ~SmallDisk() {
        if (mounted_) Shell("umount -l " + path_);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }
    bool MakeReadOnly() { return Shell("mount -o remount,ro " + path_); }
    // Fills every free byte with a file of its own.
    void Fill() {
        std::ofstream filler(path_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }

private:
    static bool Shell(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::string path_;
    bool mounted_ = false;
};

#define REQUIRE_MOUNT(disk)                                                                        \
    if (!(disk).Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root?): skipped"

// The first game rests in the main menu; the second, which would play rounds, is refused before
// it reads or writes anything, so what the first keeps in memory cannot be rolled back.
TEST(SavedProgressBinary, ASecondGameOnTheDataDirIsRefusedBeforeItTouchesTheState) {
    Scratch s;
    const std::string data = s / "data";
    Stage(data, {{"SavedScore", 480}, {"CurrentLevel", 12}});
    Running first(Headless(data, {"--fixed-dt", "0.05"}));
    ASSERT_TRUE(WaitForLock(data));

    Result second = RunGame(s, Headless(data, {"--frames", "300", "--start", "--autoplay",
                                               "--autoplay-miss", "1", "--fixed-dt", "0.05"}));
    EXPECT_EQ(second.code, 1);
    const std::string refused = "game: data dir " + data +
                                " is in use by another running game (saved_state.db is "
                                "locked); one data dir serves one game at a time\n";
    EXPECT_EQ(second.err, refused);
    // In a window the saved state is opened on a worker beside the window's first-frame work:
    // the refusal is the same last line and code, after the window's own line.
    Result windowed =
        RunGame(s, {"--data-dir", data, "--frames", "5"}, {"SDL_VIDEODRIVER=offscreen"});
    if (windowed.err.rfind("window: ", 0) != 0) {
        EXPECT_EQ(windowed.code, 1);
        ASSERT_GE(windowed.err.size(), refused.size());
        EXPECT_EQ(windowed.err.substr(windowed.err.size() - refused.size()), refused)
            << windowed.err;
        EXPECT_EQ(windowed.err.find("Seed "), std::string::npos) << "a seed was chosen";
    }
    // A launch that only loads needs no lock.
    EXPECT_EQ(RunGame(s, Headless(data, {"--frames", "0"})).code, 0);

    // The first game holds the lock from before its load; kill it only once the load has taken
    // the kept score over (a loaded machine may still be loading it).
    for (int i = 0; i < 1000 && Saved(data, "SavedScore", -1) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int status = first.StopWith(SIGKILL, 10);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Saved(data, "RoundsPlayed", -1), -1); // the second never played a round
    EXPECT_EQ(Saved(data, "SavedScore", -1), 0);    // the first took the kept score over
    EXPECT_EQ(Saved(data, "CurrentLevel", -1), 12);
    // The kernel dropped the killed game's lock: the next launch plays (long enough for a crash,
    // the second chance's rewarded ad, the revived run's crash and the give-up that saves).
    Result next = RunGame(s, Headless(data, {"--frames", "900", "--start", "--autoplay",
                                             "--autoplay-miss", "1", "--fixed-dt", "0.05"}));
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_GE(Saved(data, "RoundsPlayed", -1), 1);
}

struct NeverPlays {
    const char* name;
    std::vector<std::string> args; // after the data dir
    std::vector<std::string> env;
    int code;
    const char* message; // the start of stderr
};

void PrintTo(const NeverPlays& c, std::ostream* out) {
    *out << c.name;
}

class LaunchesThatNeverPlay : public testing::TestWithParam<NeverPlays> {};

// The carried-over score (and every other file) stays as it was, and a launch that plays
// afterwards still finds it.
TEST_P(LaunchesThatNeverPlay, LeaveTheSavedStateAsItWas) {
    const NeverPlays& c = GetParam();
    Scratch s;
    const std::string data = s / "data";
    Stage(data, {{"SavedScore", 480}, {"OpenedGameCounter", 2}});
    const auto before = Files(data);
    std::vector<std::string> args{"--seed", "7", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunGame(s, args, c.env);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_EQ(Files(data), before);

    Result play = RunGame(s, Headless(data, {"--frames", "1", "--trace", s / "t.jsonl"}));
    ASSERT_EQ(play.code, 0) << play.err;
    EXPECT_NE(s.Read("t.jsonl").find(R"({"f":0,"ev":"score","value":480)"), std::string::npos);
    EXPECT_EQ(Saved(data, "SavedScore", -1), 0);
    EXPECT_EQ(Saved(data, "OpenedGameCounter", -1), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchesThatNeverPlay,
    testing::Values(
        NeverPlays{"LoadOnly", {"--headless", "--frames", "0"}, {}, 0, ""},
        NeverPlays{"LevelWithEndless",
                   {"--headless", "--endless", "--level", "3"},
                   {},
                   2,
                   "game: --level and --endless exclude each other"},
        NeverPlays{"ScreenTooLarge",
                   {"--headless", "--screen", "16384x16384", "--frames", "3"},
                   {},
                   2,
                   "game: --screen: expected a whole number from 1 to 8192, got \"16384\""},
        NeverPlays{"ScreenshotAfterTheLastFrame",
                   {"--frames", "5", "--screenshot", "/tmp/x.png", "--screenshot-frame", "6"},
                   {},
                   2,
                   "game: --screenshot-frame: frame 6 comes after the last of --frames 5"},
        NeverPlays{"WindowCannotOpen",
                   {"--frames", "5"},
                   {"SDL_VIDEODRIVER=no_such_driver"},
                   1,
                   "window: "},
        NeverPlays{"LevelAboveTheMaximum",
                   {"--headless", "--level", "1000000"},
                   {},
                   2,
                   "game: --level: expected a whole number from 1 to 10000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Output files onto the files the game keeps in its data dir are refused, by any spelling.
TEST(SavedProgressBinary, OutputPathsOntoTheStoreAreRefusedWithCode2) {
    Scratch s;
    const std::string data = s / "data";
    Stage(data, {{"BestScore", 77}});
    std::filesystem::create_symlink(data + "/saved_state.key", s / "innocent.jsonl");
    const auto before = Files(data);
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {"--trace", data + "/saved_state.key"},
        {"--trace", data + "/./saved_state.db"},
        {"--trace", s / "innocent.jsonl"},
        {"--screenshot", data + "/saved_state.db-wal"},
        {"--screenshot", data + "/shader_programs.bin"},
    };
    for (const auto& [flag, path] : outputs) {
        SCOPED_TRACE(path);
        std::vector<std::string> args{"--seed",     "1",  "--frames", "2",
                                      "--data-dir", data, flag,       path};
        if (flag == "--trace") args.push_back("--headless");
        Result r = RunGame(s, args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("is one of the files the game keeps in its data dir " + data),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(Files(data), before);
    EXPECT_EQ(Saved(data, "BestScore", 0), 77);
}

// A key file of the right size but another key: the database is kept aside, untouched, and
// opens again once its own key is back.
TEST(SavedProgressBinary, AWrongKeyKeepsTheOldProgressForTheRightKey) {
    Scratch s;
    const std::string data = s / "data";
    Stage(data, {{"BestScore", 950}, {"MaxLevelReached", 9}});
    const std::string key = s.Read("data/saved_state.key");
    const std::string database = s.Read("data/saved_state.db");
    s.Write("data/saved_state.key", std::string(32, '\x42'));

    Result r = RunGame(s, Headless(data, {"--frames", "30"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("written with another key"), std::string::npos) << r.err;
    std::filesystem::path kept;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("saved_state-wrongkey-") && name.ends_with(".db")) kept = entry.path();
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(s.Read("data/" + kept.filename().string()), database);

    s.Write("data/saved_state.key", key);
    std::filesystem::rename(kept, data + "/saved_state.db");
    EXPECT_EQ(Saved(data, "BestScore", 0), 950);
    EXPECT_EQ(Saved(data, "MaxLevelReached", 0), 9);
}

// The disk is full from the launch to the exit: the progress is read and played with, and the
// values the launch could not write are said at exit, with code 3.
TEST(SavedProgressBinary, ADiskFullUntilExitSaysHowManyValuesAreLostWithCode3) {
    Scratch s;
    SmallDisk disk(s, "256k");
    REQUIRE_MOUNT(disk);
    const std::string data = disk.Path() + "/data";
    Stage(data, {{"SavedScore", 480}, {"GemCount", 5}});
    disk.Fill();
    Result r =
        RunGame(s, Headless(data, {"--frames", "240", "--start", "--autoplay", "--autoplay-miss",
                                   "1", "--fixed-dt", "0.05", "--trace", s / "t.jsonl"}));
    EXPECT_EQ(r.code, kExitUnwritten) << r.err;
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("game: ")) << lines.back();
    EXPECT_NE(lines.back().find(" saved values could not be written and are lost ("),
              std::string::npos)
        << lines.back();
    EXPECT_NE(lines.back().find(data + "/saved_state.db"), std::string::npos) << lines.back();
    EXPECT_NE(s.Read("t.jsonl").find(R"({"f":0,"ev":"score","value":480)"), std::string::npos);
    std::filesystem::remove(disk.Path() + "/filler");
    EXPECT_EQ(Saved(data, "GemCount", 0), 5); // what was there before stays
    EXPECT_EQ(Saved(data, "SavedScore", 0), 480);
}

TEST(SavedProgressBinary, AReadOnlyDataDirIsPlayedWithItsSavedProgress) {
    Scratch s;
    SmallDisk disk(s, "1m");
    REQUIRE_MOUNT(disk);
    const std::string data = disk.Path() + "/data";
    Stage(data, {{"SavedScore", 480}, {"CurrentLevel", 6}});
    ASSERT_TRUE(disk.MakeReadOnly());
    Result r = RunGame(s, Headless(data, {"--frames", "60", "--trace", s / "t.jsonl"}));
    EXPECT_EQ(r.code, kExitUnwritten) << r.err;
    EXPECT_NE(r.err.find("saved values are read and new ones stay in memory"), std::string::npos)
        << r.err;
    const std::string trace = s.Read("t.jsonl");
    EXPECT_NE(trace.find(R"({"f":0,"ev":"score","value":480)"), std::string::npos);
    EXPECT_EQ(Saved(data, "SavedScore", 0), 480); // nothing was taken
    EXPECT_EQ(Saved(data, "CurrentLevel", 0), 6);
}

// Saved values at the 32-bit limit neither overflow at start-up nor at the next round: they are
// held to the game's bounds and stay there (the ASan + UBSan build stops at any overflow).
TEST(SavedProgressBinary, SavedValuesAtTheIntLimitStayWithinTheBounds) {
    Scratch s;
    const std::string data = s / "data";
    std::map<std::string, int32_t> limit;
    for (const char* key : {"CurrentLevel", "MaxLevelReached", "SavedScore", "RoundsPlayed",
                            "AdCounter", "GemCount", "BestScore", "BestScore_Endless"})
        limit[key] = INT32_MAX;
    Stage(data, limit);
    Result r =
        RunGame(s, Headless(data, {"--frames", "600", "--start", "--autoplay", "--autoplay-miss",
                                   "1", "--fixed-dt", "0.05", "--trace", s / "t.jsonl"}));
    ASSERT_EQ(r.code, 0) << r.err;
    // Written at the end of each round: at their bounds.
    EXPECT_EQ(Saved(data, "CurrentLevel", 0), 10000);
    for (const char* key : {"RoundsPlayed", "AdCounter", "GemCount"})
        EXPECT_EQ(Saved(data, key, 0), 2'000'000'000) << key;
    // The kept score became the first round's, bounded, and the taps added nothing past it.
    std::vector<int64_t> scores;
    int rounds = 0;
    for (const std::string& line : Lines(s.Read("t.jsonl"))) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event.at("ev") == "score") scores.push_back(event.at("value").get<int64_t>());
        rounds += event.at("ev") == "state" && event.at("what") == "round_start";
    }
    EXPECT_GE(rounds, 2);
    ASSERT_GE(scores.size(), 2u);
    EXPECT_EQ(scores[0], 2'000'000'000);
    EXPECT_EQ(scores[1], 2'000'000'000); // the first tap
    for (int64_t score : scores) {
        EXPECT_GE(score, 0);
        EXPECT_LE(score, 2'000'000'000);
    }
}

// --level at its maximum plays rounds whose score only grows.
TEST(SavedProgressBinary, TheHighestLevelPlaysWithoutOverflow) {
    Scratch s;
    Result r = RunGame(s, Headless(s / "data", {"--frames", "900", "--start", "--autoplay",
                                                "--level", "10000", "--trace", s / "t.jsonl"}));
    ASSERT_EQ(r.code, 0) << r.err;
    int64_t last = 0, scores = 0;
    for (const std::string& line : Lines(s.Read("t.jsonl"))) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event.at("ev") != "score") continue;
        const int64_t value = event.at("value").get<int64_t>();
        if (value != 0) {
            EXPECT_GE(value, last) << line;
        }
        last = value;
        ++scores;
    }
    EXPECT_GT(scores, 3);
}

// An assets dir of its own: the real settings and one scene file.
std::string AssetsWithScene(const Scratch& s, const std::string& scene) {
    std::filesystem::create_directories(s.Path() / "assets");
    std::filesystem::copy_file(std::filesystem::path(GAME_ASSETS_DIR) / "settings.json",
                               s.Path() / "assets" / "settings.json");
    s.Write("assets/manifest.json", R"({"scene": ["scene/test.json"]})");
    s.Write("assets/scene/test.json", scene);
    return s / "assets";
}

std::string Effect(const std::string& fields) {
    return R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleEffect", )" + fields +
           "}]}]}";
}

TEST(SavedProgressBinary, SceneValuesThatWouldTakeUnboundedTimeAreLoadErrors) {
    const std::pair<std::string, std::string> cases[] = {
        {Effect(R"("rate": 2e9, "capacity": 64)"),
         "/objects/0/components/0/rate: must be at most 3840 particles per second"},
        {Effect(R"("rate": 0, "burst": 2147483647)"),
         "/objects/0/components/0/burst: must be at most the effect's capacity (128 particles)"},
        {Effect(R"("rate": 0, "burst": 2147483648)"),
         "/objects/0/components/0/burst: number out of range"},
    };
    for (const auto& [scene, message] : cases) {
        SCOPED_TRACE(message);
        Scratch s;
        const std::string assets = AssetsWithScene(s, scene);
        Result r = RunGame(s, Headless(s / "data", {"--frames", "10", "--assets", assets}));
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind(assets + "/scene/test.json: " + message, 0), 0u) << r.err;
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    }
}

TEST(SavedProgressBinary, RunChecksOfTheSceneAreLoadErrorsNamingTheFile) {
    Scratch s;
    const std::string assets = AssetsWithScene(s, Effect(R"("rate": 5)"));
    Result r = RunGame(s, Headless(s / "data", {"--frames", "10", "--start", "--assets", assets}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, assets + "/manifest.json: /scene: no object of these scene files carries the "
                              "run controller (GameController), which --start, --autoplay, "
                              "--level and --endless play\n");
}

TEST(SavedProgressBinary, ControlCharactersFromTheDataArePrintedEscaped) {
    Scratch s;
    const std::string assets = AssetsWithScene(
        s, R"({"objects": [{"name": "X", "components": [{"type": "\u001b[2J\u0007"}]}]})");
    Result r = RunGame(s, Headless(s / "data", {"--frames", "1", "--assets", assets}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\\x1b[2J\\x07"), std::string::npos) << r.err;
}

Result RunWindowed(const Scratch& s, const std::vector<std::string>& args) {
    std::vector<std::string> env;
    if (!std::getenv("SDL_VIDEODRIVER")) env.push_back("SDL_VIDEODRIVER=offscreen");
    if (!std::getenv("LIBGL_ALWAYS_SOFTWARE")) env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    return RunGame(s, args, env);
}

// A screenshot that cannot be written is a failure (code 1) and leaves no partial file.
TEST(SavedProgressBinary, AScreenshotNotWrittenIsCode1AndLeavesNoPartialFile) {
    Scratch s;
    SmallDisk disk(s, "64k");
    const bool mounted = disk.Mounted();
    if (mounted) disk.Fill();
    std::vector<std::string> targets{"/dev/full"};
    if (mounted) targets.push_back(disk.Path() + "/shot.png");
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        Result r = RunWindowed(
            s, {"--seed", "2", "--frames", "3", "--data-dir", s / "data", "--screenshot", target});
        if (r.code != 0 && r.err.rfind("window: ", 0) == 0 &&
            r.err.find("screenshot") == std::string::npos)
            GTEST_SKIP() << "no OpenGL window can be made here: " << r.err;
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(Lines(r.err).back(), "window: screenshot " + target +
                                           " not written: cannot write " + target +
                                           ": No space left on device");
        EXPECT_EQ(r.err.find("screenshot written"), std::string::npos) << r.err;
    }
    if (mounted) {
        for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
            EXPECT_EQ(entry.path().filename(), "filler") << "a partial file is left";
    }
}

// Heavy frames (effects filled to their capacity every frame) still end at SIGTERM after the
// current frame, with code 0.
TEST(SavedProgressBinary, SigtermEndsARunOfHeavyFramesAfterTheCurrentOne) {
    Scratch s;
    std::string objects;
    for (int i = 0; i < 40; ++i) {
        objects += std::string(i ? "," : "") + R"({"name": "Fx)" + std::to_string(i) +
                   R"(", "components": [{"type": "ParticleEffect", "capacity": 4096, )"
                   R"("burst": 4096, "rate": 245760, "lifetime": 0.001}]})";
    }
    const std::string assets = AssetsWithScene(s, R"({"objects": [)" + objects + "]}");
    const std::string data = s / "data";
    Running game(Headless(data, {"--assets", assets, "--trace", s / "t.jsonl"}));
    ASSERT_TRUE(WaitForLock(data));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int status = game.StopWith(SIGTERM, 20);
    ASSERT_NE(status, -1) << "still running 20 s after SIGTERM";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string trace = s.Read("t.jsonl");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n');
}

} // namespace
} // namespace app
