#pragma once
// The autoplay bot's hands between rounds (`--autoplay` without `--start`): it works the menus'
// screens as a player would, by taps at the buttons' screen points
// (`MenuController::ScreenPointOf`): the start area "StartGameCollider" in the main menu, and
// after a crash the second-chance panel "SecondChance" while it is offered (it accepts every
// offer), else the game-over screen's new-game control "NewGameBtn" once it is on the screen.
// A full-screen ad it watches to its end (`AdWatcher`), tapping nothing else meanwhile.
// A finished level needs no tap: it resets by itself into the main menu. A rating card over the
// menus ("RatingCard/Card/NotNowBtn") is closed first.
//
// In each screen it waits `tapDelay` seconds of game time, and until the button has come to rest
// on the screen, before it taps, as a player does; it never taps while a run is in progress or a
// revive count-down runs. Its taps go through the
// engine's input and the trace like the lane bot's (`BotTap`), so the menus take them exactly as
// a player's. Its only draws (closing an ad early) come from its own stream of the seed: the
// rounds it starts replay for a seed.
// Without the menus in the scene it does nothing.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "run/ad_watcher.h"

#include <optional>

namespace game {

class MenuAutoplay final : public engine::Behaviour {
public:
    float tapDelay = 0.5f;

    explicit MenuAutoplay(uint64_t seed = 1) : ads_(seed) {}

    void AfterFrame() override;

    int StartsTapped() const { return startsTapped_; }
    int NewGamesTapped() const { return newGamesTapped_; }
    int OffersTaken() const { return offersTaken_; }

private:
    float waited_ = 0;
    std::optional<engine::Vec2> lastPoint_; // where the button was the frame before
    int startsTapped_ = 0;
    int newGamesTapped_ = 0;
    int offersTaken_ = 0;
    AdWatcher ads_;
};

} // namespace game
