#pragma once
// The autoplay bot: reads the track ahead of the ball and taps to leave a lane before an
// obstacle in it arrives, as a player would.
//
// It taps through the engine's input (the pointer at the middle of the screen, fed after a frame
// for the next one), so the run controller takes its taps exactly like a player's; each tap is
// written to the trace as a "tap" line with its screen point. It draws only from its own
// generator, seeded at construction: the scene's draws, and so the track, are the same with or
// without the bot, and one seed plays the same taps every time.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/random.h"

#include <cstdint>

namespace engine {
class Object;
}

namespace game {

class GameController;

class Autoplay final : public engine::Behaviour {
public:
    // missProbability: the chance, drawn once per obstacle, that the bot lets that obstacle come
    // without tapping (0 plays as well as it can; 1 never taps).
    Autoplay(double missProbability, uint64_t seed);

    void AfterFrame() override;

    int TapsMade() const { return tapsMade_; }
    int ObstaclesMissed() const { return obstaclesMissed_; }

private:
    // The first obstacle of the ball's floor in lane `x` that overlaps [fromZ, toZ], if any.
    engine::Object* ObstacleInLane(const GameController& gc, float x, float fromZ, float toZ) const;
    float Speed(const GameController& gc) const;

    engine::Random random_;
    double missProbability_;
    float ballRadius_ = 1;
    engine::Handle decidedFor_; // the obstacle the current miss decision is about
    bool missing_ = false;
    int tapsMade_ = 0;
    int obstaclesMissed_ = 0;
};

} // namespace game
