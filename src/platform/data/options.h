#pragma once
// Everything the command line says, parsed (see command_line.h for the flags). Plain data: the
// app and the game read it; nothing here has behaviour.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct Options {
    bool help = false;
    bool headless = false;          // --headless; else the window
    std::optional<uint64_t> seed;   // --seed N; absent: a random seed
    std::optional<double> fixedDt;  // --fixed-dt S (seconds per frame)
    std::optional<uint64_t> frames; // --frames N: run N frames, then exit 0
    std::optional<int> screenWidth; // --screen WxH (pixels)
    std::optional<int> screenHeight;
    std::optional<float> dpi;                // --dpi D
    std::filesystem::path inputScript;       // --input FILE
    bool autoplay = false;                   // --autoplay
    double autoplayMiss = 0;                 // --autoplay-miss P, 0..1
    bool start = false;                      // --start
    std::optional<int> level;                // --level N (from 1)
    bool endless = false;                    // --endless
    std::filesystem::path trace;             // --trace FILE
    std::filesystem::path screenshot;        // --screenshot FILE (window only)
    std::optional<uint64_t> screenshotFrame; // --screenshot-frame N
    std::filesystem::path dataDir;           // --data-dir DIR; empty: the per-user default
    std::filesystem::path assetsDir;         // --assets DIR; empty: the build's assets
    bool wipeSavedState = false;             // --wipe-saved-state
    bool reminders = false;                  // --reminders: list the pending reminders
    std::vector<std::pair<std::string, std::string>> settings; // --set KEY=VALUE, in order
};

} // namespace engine
