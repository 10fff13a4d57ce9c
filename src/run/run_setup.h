#pragma once
// The run's entry points for the application: what the first round plays, the autoplay bot and
// rounds that start by themselves, and the distance every trace line carries.
#include "platform/core/scene.h"

#include <cstdint>
#include <string>

namespace game {

struct RunOptions {
    bool start = false;      // rounds start by themselves; after a crash the run is given up
    bool autoplay = false;   // the bot plays; without `start` it also taps through the menus
    double autoplayMiss = 0; // the bot's chance of letting an obstacle through, 0..1
    int level = 0;           // the level the first round plays; 0 keeps the saved one
    bool endless = false;    // the first round plays endless mode
    uint64_t seed = 1;       // the bot's draws (the scene has its own seed)
};

// Call once the run's scene has loaded (the run controller's creation step has run) and before
// the first frame, whose first-run step lays out the opening track for the chosen level or mode.
// Returns an empty string when done; otherwise one message per problem (bad options, unusable
// scene values) and changes nothing.
std::string ConfigureRun(engine::Scene& scene, const RunOptions& options);

// The run controller's distanceTravelled, 0 while the scene has no run controller: the value
// the trace writer adds to every line as "dist".
double CurrentDistance(engine::Scene& scene);

} // namespace game
