#pragma once
// How the game's bots sit through a full-screen test ad: they watch it to its end, doing
// nothing else meanwhile, or (setting `ads_test_bot_close_early`, a chance drawn per rewarded
// ad from the bot's own stream) close it early with a tap on its close control a second in, so
// seeded runs also go through a revive that is refused.
#include "platform/core/random.h"

#include <cstdint>

namespace engine {
class Scene;
}

namespace game {

class AdWatcher {
public:
    explicit AdWatcher(uint64_t seed);

    // True while a full-screen ad covers the game: the bot makes no other move. May tap the
    // ad's close control (a `tap` line, as every bot tap).
    bool Watch(engine::Scene& scene);

    int ClosedEarly() const { return closedEarly_; }

private:
    engine::Random random_;
    bool open_ = false;
    bool closeEarly_ = false;
    double watched_ = 0;
    int closedEarly_ = 0;
};

} // namespace game
