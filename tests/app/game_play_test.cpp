// The shipped game end to end: the real binary on the real assets, each run with a data dir of
// its own (game_binary_test.cpp checks that they load). A spoiled value is named; the bot plays
// round after round by tapping the screens; a seed replays byte for byte; progress survives a
// relaunch; the window draws, and its bot plays as headless.
#include "game_process.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace app {
namespace {

using nlohmann::json;
using test::Result;
using test::RunGame;
using test::Scratch;

std::vector<json> TraceLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

std::vector<json> Events(const std::vector<json>& lines, const std::string& ev) {
    std::vector<json> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [&](const json& line) { return line.at("ev") == ev; });
    return out;
}

std::map<std::string, int> States(const std::vector<json>& lines) {
    std::map<std::string, int> count;
    for (const json& line : Events(lines, "state"))
        ++count[line.at("what").get<std::string>()];
    return count;
}

// The last value written to a saved key, or null.
json LastSave(const std::vector<json>& lines, const std::string& key) {
    json value;
    for (const json& line : Events(lines, "save")) {
        if (line.at("key") == key) value = line.at("value");
    }
    return value;
}

// The game's own debug lines of a played launch: the ad layer's, the revive's and the
// engagement services'. Anything else
// on stderr is a fault.
void ExpectOnlyGameLogLines(const std::string& err) {
    static const std::string kKnown[] = {
        "Is GDPR applicable: ", "OnRewardedVideoReceivedRewardEvent for ad unit id ", "REVIVED",
        "test ad network: show banner ",
        // The engagement services: the reminder, the rating card, the boards, a share.
        "notifications: ", "rating: ", "leaderboards: ", "share: "};
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        bool known = std::any_of(std::begin(kKnown), std::end(kKnown),
                                 [&](const std::string& k) { return line.starts_with(k); });
        EXPECT_TRUE(known) << line;
    }
}

// The autoplay bot alone, no --start: 20000 frames (333 s of play at 1/60 s a frame).
std::string PlayAutoplay(const Scratch& s, const std::string& data, const std::string& trace,
                         const std::string& seed = "3") {
    Result r = RunGame(s, {"--headless", "--seed", seed, "--autoplay", "--autoplay-miss", "0.3",
                           "--frames", "20000", "--data-dir", s / data, "--trace", s / trace});
    EXPECT_EQ(r.code, 0) << r.err;
    ExpectOnlyGameLogLines(r.err);
    return s.Read(trace);
}

// One spoiled value in a copy of the shipped assets: one line naming the file and the place.
TEST(GamePlay, ABrokenValueInTheShippedAssetsNamesFileAndPlace) {
    Scratch s;
    std::filesystem::copy(GAME_ASSETS_DIR, s.Path() / "assets",
                          std::filesystem::copy_options::recursive);
    std::string shop = s.Read("assets/scene/shop.json");
    size_t at = shop.find("\"radius\": 1");
    ASSERT_NE(at, std::string::npos);
    shop.replace(at, 11, "\"radius\": \"big\"");
    s.Write("assets/scene/shop.json", shop);
    Result r = RunGame(s, {"--headless", "--seed", "1", "--frames", "0", "--data-dir", s / "data",
                           "--assets", s / "assets"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, s / "assets" + "/scene/shop.json: /templates/ShopBall0/components/0/radius: "
                                    "expected a number, got a string\n");
}

TEST(GamePlay, TheBotPlaysRoundAfterRoundByTappingTheScreensAndReplays) {
    Scratch s;
    std::string first = PlayAutoplay(s, "a", "a.jsonl");
    EXPECT_EQ(first, PlayAutoplay(s, "b", "b.jsonl")) << "one seed, one trace";
    EXPECT_NE(first, PlayAutoplay(s, "c", "c.jsonl", "4"));

    std::vector<json> lines = TraceLines(first);
    ASSERT_FALSE(lines.empty());
    std::map<std::string, int> states = States(lines);
    EXPECT_GE(states["round_start"], 5);
    EXPECT_GE(states["crash"], 2);
    EXPECT_GE(states["finish"], 1);
    EXPECT_GE(states["revive"], 1) << "the bot takes the second chance";
    int open = states["crash"] - states["game_over"] - states["revive"];
    EXPECT_TRUE(open == 0 || open == 1)
        << "every crash left by the new-game control or a revive (the last may be under way)";
    EXPECT_GE(states["reset"], states["round_start"] - 1);
    EXPECT_FALSE(Events(lines, "score").empty());
    EXPECT_FALSE(Events(lines, "save").empty());
    for (const json& line : lines) {
        if (line.at("ev") != "start") {
            EXPECT_TRUE(line.contains("dist")) << line;
        }
    }
    // Every round was started, and every crash given up, by a tap the frame before at the
    // button's place, pressed as a player presses it.
    std::set<uint64_t> tapFrames;
    for (const json& tap : Events(lines, "tap"))
        tapFrames.insert(tap.at("f").get<uint64_t>());
    std::vector<json> buttons = Events(lines, "button");
    std::map<std::string, int> pressed;
    for (const json& button : buttons) {
        EXPECT_TRUE(tapFrames.contains(button.at("f").get<uint64_t>() - 1)) << button;
        ++pressed[button.at("handler").get<std::string>()];
    }
    EXPECT_EQ(pressed["StartNewGame"], states["round_start"]);
    EXPECT_EQ(pressed["GameOver"], states["game_over"]);
    EXPECT_GE(pressed["ReviveButtonPressed"], states["revive"]);
    EXPECT_EQ(pressed.size(), 3u) << "no other button";
    EXPECT_GT(tapFrames.size(), buttons.size()) << "lane switches in the rounds";
}

// The second launch reads back what the first saved: the level reached after its finishes and
// the launch counter.
TEST(GamePlay, ARelaunchKeepsTheSavedProgress) {
    Scratch s;
    std::vector<json> played = TraceLines(PlayAutoplay(s, "data", "first.jsonl"));
    json level = LastSave(played, "CurrentLevel");
    ASSERT_TRUE(level.is_number());
    EXPECT_GT(level.get<int>(), 1) << "a finish raised the level";
    EXPECT_EQ(LastSave(played, "OpenedGameCounter"), 1);

    Result r = RunGame(s, {"--headless", "--seed", "5", "--start", "--frames", "120", "--data-dir",
                           s / "data", "--trace", s / "second.jsonl"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<json> relaunched = TraceLines(s.Read("second.jsonl"));
    std::vector<json> starts = Events(relaunched, "state");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0].at("what"), "round_start");
    EXPECT_EQ(starts[0].at("level"), level);
    EXPECT_EQ(LastSave(relaunched, "OpenedGameCounter"), 2);
}

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels{nullptr, stbi_image_free};
    const unsigned char* At(int x, int y) const { return pixels.get() + 3 * (y * width + x); }
};

Picture LoadPng(const std::string& path) {
    Picture p;
    int channels = 0;
    p.pixels.reset(stbi_load(path.c_str(), &p.width, &p.height, &channels, 3));
    return p;
}

int Distance(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The window on the offscreen driver (set here when the environment does not choose one).
Result RunWindowed(const Scratch& s, const std::vector<std::string>& args) {
    std::vector<std::string> env;
    if (!std::getenv("SDL_VIDEODRIVER")) env.push_back("SDL_VIDEODRIVER=offscreen");
    if (!std::getenv("LIBGL_ALWAYS_SOFTWARE")) env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    return RunGame(s, args, env);
}

bool NoWindowHere(const Result& r) {
    return r.code != 0 && r.err.find("window: ") != std::string::npos;
}

// A round in the window (the offscreen driver): the picture shows more than its background.
TEST(GamePlay, TheWindowDrawsARound) {
    Scratch s;
    Result r =
        RunWindowed(s, {"--seed", "2", "--frames", "90", "--start", "--autoplay", "--screenshot",
                        s / "round.png", "--data-dir", s / "data", "--trace", s / "round.jsonl"});
    if (NoWindowHere(r)) GTEST_SKIP() << "no OpenGL window can be made here: " << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(States(TraceLines(s.Read("round.jsonl")))["round_start"], 1);

    Picture picture = LoadPng(s / "round.png");
    ASSERT_NE(picture.pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(picture.width, 540);
    EXPECT_EQ(picture.height, 960);
    // The top-left corner is the sky; the track, the ball and the labels are something else.
    const unsigned char* background = picture.At(0, 0);
    int other = 0;
    std::set<int> colours;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(x, y);
            other += Distance(p, background) > 30;
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    }
    EXPECT_GT(other, picture.width * picture.height / 5);
    EXPECT_GT(colours.size(), 100u);
    // Three quarters down, the track fills the middle and the sky shows at the edge.
    const int row = picture.height * 3 / 4;
    EXPECT_GT(Distance(picture.At(picture.width / 2, row), picture.At(0, row)), 60)
        << "the track against the sky";
}

// The bot's taps reach the menus in the window as they do headless: at one frame time, the
// window's first two seconds write the headless run's trace, its start tap and round included.
TEST(GamePlay, TheBotWorksTheScreensInTheWindowAsHeadless) {
    Scratch s;
    auto args = [&](const std::string& trace) {
        return std::vector<std::string>{
            "--seed", "3",          "--autoplay",          "--fixed-dt", "0.015625", "--frames",
            "120",    "--data-dir", s / (trace + ".data"), "--trace",    s / trace};
    };
    std::vector<std::string> headless = args("headless.jsonl");
    headless.push_back("--headless");
    ASSERT_EQ(RunGame(s, headless).code, 0);
    Result r = RunWindowed(s, args("window.jsonl"));
    if (NoWindowHere(r)) GTEST_SKIP() << "no OpenGL window can be made here: " << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    std::string window = s.Read("window.jsonl");
    EXPECT_EQ(window, s.Read("headless.jsonl"));
    std::vector<json> lines = TraceLines(window);
    EXPECT_EQ(States(lines)["round_start"], 1);
    EXPECT_EQ(Events(lines, "button").size(), 1u);
}

} // namespace
} // namespace app
