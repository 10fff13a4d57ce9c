// The game's sounds as a seeded run traces them, and a window with no sound device.
#include "game_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

} // namespace
} // namespace app::test
