// The game's sounds as a seeded run traces them, the sound and music switches across launches,
// and a window with no sound device.
#include "game_process.h"

#include "platform/store/store.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app::test {
namespace {

using Json = nlohmann::json;

std::vector<Json> Lines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    return lines;
}

// Frames of the "sound" lines of one sound, and of the events each one must stand beside.
struct Frames {
    std::map<std::string, std::multiset<uint64_t>> sounds, events;
};

Frames Collect(const std::vector<Json>& lines) {
    Frames f;
    std::set<std::string> gemsTaken;
    for (const Json& line : lines) {
        std::string ev = line.at("ev");
        uint64_t frame = line.at("f");
        if (ev == "sound") f.sounds[line.at("name")].insert(frame);
        if (ev == "state" && (line.at("what") == "crash" || line.at("what") == "finish"))
            f.events[line.at("what")].insert(frame);
        // Every lane switch raises its "+N" label; every landing its particles.
        if (ev == "place" && line.at("kind") == "plusOneGO") f.events["lane"].insert(frame);
        if (ev == "place" && line.at("kind") == "landingParticles") f.events["land"].insert(frame);
        // A gem's first contact takes it; the same gem touched again counts once.
        if (ev == "contact" && line.at("tag") == "Gem" && gemsTaken.insert(line.at("id")).second)
            f.events["gem"].insert(frame);
    }
    return f;
}

TEST(GameSounds, ASeededRunTracesOneSoundPerTapGemLandingCrashAndFinish) {
    Scratch s;
    Result r =
        RunGame(s, {"--headless", "--seed", "5", "--start", "--autoplay", "--autoplay-miss", "0.01",
                    "--frames", "20000", "--data-dir", s / "data", "--trace", s / "t.jsonl"});
    ASSERT_EQ(r.code, 0) << r.err;
    Frames f = Collect(Lines(s.Read("t.jsonl")));
    for (const char* sound : {"lane", "gem", "land", "crash", "finish"}) {
        SCOPED_TRACE(sound);
        EXPECT_FALSE(f.events[sound].empty()) << "the run should have some of these";
        EXPECT_EQ(f.sounds[sound], f.events[sound]) << "one sound in the frame of each";
    }
    // A power level rises at every landing and collectible: never more often than those.
    EXPECT_LE(f.sounds["power_up"].size(),
              f.sounds["land"].size() + f.sounds["collectible"].size());
    EXPECT_FALSE(f.sounds["power_up"].empty());
}

TEST(GameSounds, SwitchedOffSoundTracesNothingAndAWindowWithNoSoundDevicePlaysOn) {
    Scratch s;
    // A window on the offscreen driver, with an audio driver that does not exist.
    Result r = RunGame(s,
                       {"--seed", "5", "--start", "--autoplay", "--frames", "600", "--data-dir",
                        s / "data", "--trace", s / "t.jsonl"},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("audio: no sound device"), std::string::npos) << r.err;
    Frames f = Collect(Lines(s.Read("t.jsonl")));
    EXPECT_FALSE(f.sounds["lane"].empty()) << "the silent game still traces what it plays";
}

int32_t Saved(const Scratch& s, const std::string& key) {
    engine::test::LogCapture quiet;
    return engine::Store::Open(s.Path() / "data", engine::StoreWrites::Nothing)->GetInt(key, -1);
}

// What one launch traced: its sound names in order, its music lines ("play <name>", "stop"),
// and its button presses.
struct Heard {
    std::vector<std::string> sounds, music, buttons;
};

Heard Launch(const Scratch& s, const std::vector<std::string>& more) {
    std::vector<std::string> args{"--headless", "--seed",   "3",          "--fixed-dt",
                                  "0.015625",   "--screen", "540x960",    "--data-dir",
                                  s / "data",   "--trace",  s / "t.jsonl"};
    args.insert(args.end(), more.begin(), more.end());
    Result r = RunGame(s, args);
    EXPECT_EQ(r.code, 0) << r.err;
    Heard h;
    for (const Json& line : Lines(s.Read("t.jsonl"))) {
        if (line.at("ev") == "sound") h.sounds.push_back(line.at("name"));
        if (line.at("ev") == "button") h.buttons.push_back(line.at("handler"));
        if (line.at("ev") == "music") {
            std::string what = line.at("what");
            h.music.push_back(what == "play" ? what + " " + std::string(line.at("name")) : what);
        }
    }
    return h;
}

// The column on a 540 x 960 screen (96 pixels to a unit): its anchor, the settings button, at
// (2.23, -3.7), and entry i at 1.15 x 0.78 x i units above it: sound 1, music 2.
std::string ColumnTap(int frame, int entry) {
    double y = -3.7 + 1.15 * 0.78 * entry;
    return std::to_string(frame) + " tap 484 " + std::to_string(static_cast<int>(480 - 96 * y)) +
           "\n";
}

TEST(GameSounds, BothSwitchesStayOffAcrossLaunchesUntilSwitchedBackOn) {
    Scratch s;
    // Launch 1: open the column, switch sound off, then music off.
    std::string off = s.Write("off.txt", ColumnTap(60, 0) + ColumnTap(100, 1) + ColumnTap(130, 2));
    Heard first = Launch(s, {"--input", off, "--frames", "160"});
    EXPECT_EQ(first.buttons,
              (std::vector<std::string>{"ToggleSettings", "ToggleSound", "ToggleMusic"}));
    // The settings and sound presses sound (the sound still on); the music press does not.
    EXPECT_EQ(first.sounds, (std::vector<std::string>{"button", "button"}));
    EXPECT_EQ(first.music, (std::vector<std::string>{"play music_menu", "stop"}));
    EXPECT_EQ(Saved(s, "SoundEnabled"), 0);
    EXPECT_EQ(Saved(s, "MusicEnabled"), 0);

    // Launch 2: a whole round played by the bot in silence, with no loop started.
    Heard second = Launch(s, {"--start", "--autoplay", "--frames", "1500"});
    EXPECT_TRUE(second.sounds.empty())
        << second.sounds.size() << " sounds, the first " << second.sounds.front();
    EXPECT_TRUE(second.music.empty());
    EXPECT_EQ(Saved(s, "SoundEnabled"), 0);
    EXPECT_EQ(Saved(s, "MusicEnabled"), 0);

    // Launch 3: both back on through the column; the presses after sound is back sound again.
    std::string on = s.Write("on.txt", ColumnTap(60, 0) + ColumnTap(100, 1) + ColumnTap(130, 2));
    Heard third = Launch(s, {"--input", on, "--frames", "160"});
    EXPECT_EQ(third.sounds, (std::vector<std::string>{"button"})) << "the music press";
    EXPECT_EQ(third.music, (std::vector<std::string>{"play music_menu"}));
    EXPECT_EQ(Saved(s, "SoundEnabled"), 1);
    EXPECT_EQ(Saved(s, "MusicEnabled"), 1);

    // Launch 4: a round with both on again: its sounds and the run's loop.
    Heard fourth = Launch(s, {"--start", "--autoplay", "--frames", "600"});
    EXPECT_FALSE(fourth.sounds.empty());
    EXPECT_NE(std::find(fourth.music.begin(), fourth.music.end(), "play music_run"),
              fourth.music.end());
}

} // namespace
} // namespace app::test
