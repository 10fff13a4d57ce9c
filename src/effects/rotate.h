#pragma once
// A constant spin about the world axes. Disabled, it leaves its object alone (the ball's spin is
// switched on for a round and off at every reset by the run controller).
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace game {

class Rotate final : public engine::Behaviour {
public:
    // Scene value: degrees per second about the world x, y and z axes.
    engine::Vec3 rotationV3;

    // Turns the object by rotationV3 x the scaled frame time, in world space.
    void FrameStep() override;

private:
    // The turn of the last step and the angles it was made from: steps of the same length (the
    // usual case) reuse it instead of working out three sines and cosines again.
    engine::Vec3 turnAngles_;
    engine::Quat turn_;
    bool turnMade_ = false;
};

} // namespace game
