#pragma once
// A constant drift along the world z axis that ends with the object's destruction 2 s of game
// time after it first ran.
#include "platform/core/behaviour.h"

namespace game {

class Move final : public engine::Behaviour {
public:
    // Scene value: world units per 1/60 s, the unit the track's speed is given in.
    float movementSpeed = 0;

    Move();
    // Schedules the destruction of the object.
    void FirstRun() override;
    // Moves by movementSpeed x 60 x the scaled frame time along world z.
    void FrameStep() override;
};

} // namespace game
