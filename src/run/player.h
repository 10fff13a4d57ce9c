#pragma once
// The ball's contact handler: registers the ball with the run controller and turns the ball's
// trigger contacts into the controller's calls by the tag of the touched object.
//
// Fields are set by the ball template. The run controller must exist before a ball is created.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

#include <vector>

namespace game {

class Player final : public engine::Behaviour {
public:
    engine::Handle playerGO;                   // the ball object itself
    engine::Handle playerGOChild;              // the visible child, whose material shows the level
    engine::Handle playerGOShadow;             // the ball's shadow
    std::vector<engine::Handle> particles;     // one power-level effect per level, index = level
    engine::Behaviour* rotateScript = nullptr; // the spin, or none

    // Registers the ball as the controller's playerBall.
    void Created() override;
    // Hands the ball's parts to the controller (SetUpPlayer).
    void FirstRun() override;
    // "Obstacle", "Finish", "Collectible", "Gem", in that order; other tags do nothing.
    void OnContact(engine::Object& other) override;
};

} // namespace game
