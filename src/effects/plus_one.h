#pragma once
// The floating "+N" label that rises from the ball at every lane switch.
//
// When it first runs it takes the run's floor-shadow colour and shows "+" and the current level
// (the points a lane switch is worth); then, over 1.2 s of game time, it rises 3 units and drifts
// 2 units sideways in its parent's frame (the main camera's), away from the camera's x (to the
// right when level with it), while its colour fades to transparent. When the rise ends the
// object destroys itself. Colour and text are taken once: later theme changes do not reach a
// label already on screen.
// NOTE: the fade and the rise end in the same frame and the rise destroys the object; the fade
// is a tween bound to this object, so it stops with it and never writes to the gone label.
#include "platform/core/behaviour.h"

namespace engine {
class Label;
}

namespace game {

class PlusOne final : public engine::Behaviour {
public:
    // Scene: the label on the same object (the object's first label if the scene sets none).
    engine::Label* textL = nullptr;

    PlusOne();
    void Created() override;
    void FirstRun() override;

private:
    void ShowLevel();
    float SidewaysOffset() const;
    void StartRise();
    void StartFade();
    void DestroyMe();
};

} // namespace game
