#pragma once
// Starts rounds by itself, for headless and unattended play: in the menu it starts the next
// round, and after a crash it gives up, each through the run controller's public handler by name
// ("StartNewGame", "GameOver"), as the menu's buttons will.
//
// A finished level resets by itself (three seconds after the finish), after which the menu
// state starts the next round. A revive count-down in progress is left alone.
#include "platform/core/behaviour.h"

namespace game {

class RoundStarter final : public engine::Behaviour {
public:
    float startDelay = 0.5f;  // game seconds in the menu before the round starts
    float giveUpDelay = 1.5f; // game seconds after a crash (the game-over screen opens at 1)

    void FrameStep() override;

    int RoundsStarted() const { return roundsStarted_; }
    int GivenUp() const { return givenUp_; }

private:
    enum class Phase { Playing, Menu, Crashed };
    Phase Observe() const;

    Phase phase_ = Phase::Playing;
    float waited_ = 0;
    int roundsStarted_ = 0;
    int givenUp_ = 0;
};

} // namespace game
