#pragma once
// Destroys its object `waitTime` seconds of game time after it first ran. The wait is a routine
// on the object, so it ends with the object: if the object is destroyed first (a child destroyed
// with its parent), nothing happens later.
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"

namespace game {

class WaitAndDestroy final : public engine::Behaviour {
public:
    // Scene value: seconds of game time.
    float waitTime = 0;

    void FirstRun() override;

private:
    engine::Routine WaitThenDestroy();
};

} // namespace game
