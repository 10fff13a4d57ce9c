#pragma once
// What the desktop services draw over the game (the rating card, the leaderboard screen): a
// scene object, inactive until a service opens it, that takes the taps on its own controls.
//
// NOTE: an overlay is modal by its colliders. Its veil carries a collider nearer to the UI
// camera than anything under it, so the menus' tap dispatch finds the overlay first (not a
// button: nothing happens) and the autoplay bot sees its buttons covered. The overlay reads the
// tap itself, in the after-frame phase; the tap that opened it is never also read as a press on
// it.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

#include <cstdint>
#include <vector>

namespace engine {

class ServiceOverlay : public Behaviour {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    void AfterFrame() override;

    // What a tap on `control` (one of `Controls()`) does while open.
    virtual void Pressed(Object& control) = 0;

protected:
    virtual const std::vector<Handle>& Controls() const = 0;

private:
    uint64_t openedFrame_ = 0;
};

// Where the desktop services find their overlays: each registers itself while it lives.
class RatingCard;
class LeaderboardScreen;
struct MobileViews {
    RatingCard* ratingCard = nullptr;
    LeaderboardScreen* leaderboards = nullptr;
};

} // namespace engine
