#pragma once
// Starts rounds by itself, for headless and unattended play (`--start`): in the menu it starts
// the next round, and after a crash it gives up. With the menus in the scene it presses the
// buttons a player would tap, calling their bound actions: the start area
// (`MenuController::startGameCollider`) and the game-over screen's new-game control
// (`gameOver_newGame`). Without them it calls the run controller's public handlers by name,
// "StartNewGame" and "GameOver", the ones those buttons are bound to.
//
// An offered second chance it takes (pressing the revive panel), and a full-screen ad it
// watches to its end (`AdWatcher`), pressing nothing meanwhile.
//
// A finished level resets by itself (three seconds after the finish), after which the menu
// state starts the next round. A revive count-down in progress is left alone.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "run/ad_watcher.h"

#include <string_view>

namespace game {

class RoundStarter final : public engine::Behaviour {
public:
    float startDelay = 0.5f;  // game seconds in the menu before the round starts
    float giveUpDelay = 1.5f; // game seconds after a crash (the game-over screen opens at 1)

    explicit RoundStarter(uint64_t seed = 1) : ads_(seed) {}

    void FrameStep() override;

    int RoundsStarted() const { return roundsStarted_; }
    int GivenUp() const { return givenUp_; }
    int OffersTaken() const { return offersTaken_; }

private:
    enum class Phase { Playing, Menu, Crashed };
    Phase Observe() const;
    // Presses the button's bound actions, or calls `handler` on the run controller when there
    // is no such button.
    void Press(engine::Handle button, std::string_view handler);

    Phase phase_ = Phase::Playing;
    float waited_ = 0;
    int roundsStarted_ = 0;
    int givenUp_ = 0;
    int offersTaken_ = 0;
    AdWatcher ads_;
};

} // namespace game
