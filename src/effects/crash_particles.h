#pragma once
// A crash effect that keeps going the way the track went: it moves along its own z axis at the
// run's obstacleSpeed, taken when it first ran, in units per second (the track itself moves at
// obstacleSpeed x 60), and destroys its object 2 s of game time after it first ran.
#include "platform/core/behaviour.h"

namespace game {

class CrashParticles final : public engine::Behaviour {
public:
    // Units per second; replaced at the first run by the run controller's obstacleSpeed.
    float movementSpeed = 0;

    CrashParticles();
    void FirstRun() override;
    void FrameStep() override;
};

} // namespace game
