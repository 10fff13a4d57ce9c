#pragma once
// The autoplay bot's hands between rounds (`--autoplay` without `--start`): it works the menus'
// screens as a player would, by taps at the buttons' screen points
// (`MenuController::ScreenPointOf`): the start area "StartGameCollider" in the main menu, and
// after a crash the game-over screen's new-game control "NewGameBtn" once it is on the screen.
// A finished level needs no tap: it resets by itself into the main menu. While the consent
// screen is open it answers that first, by accepting (`GDPR::AcceptControl`).
//
// In each screen it waits `tapDelay` seconds of game time, and until the button has come to rest
// on the screen, before it taps, as a player does; it never taps while a run is in progress or a
// revive count-down runs. Its taps go through the
// engine's input and the trace like the lane bot's (`BotTap`), so the menus take them exactly as
// a player's. It draws nothing from any random source: the rounds it starts replay for a seed.
// Without the menus in the scene it does nothing.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

#include <optional>

namespace game {

class MenuAutoplay final : public engine::Behaviour {
public:
    float tapDelay = 0.5f;

    void AfterFrame() override;

    int StartsTapped() const { return startsTapped_; }
    int NewGamesTapped() const { return newGamesTapped_; }
    int ConsentTaps() const { return consentTaps_; }

private:
    float waited_ = 0;
    std::optional<engine::Vec2> lastPoint_; // where the button was the frame before
    int startsTapped_ = 0;
    int newGamesTapped_ = 0;
    int consentTaps_ = 0;
};

} // namespace game
