#pragma once
// A debugging component that wipes every saved value of the game (progress, settings, markers)
// whenever its object becomes enabled, and logs that it did.
//
// NOTE: never part of the shipped scene, where it would wipe all progress at every start-up.
// It is reached only through the command line's --wipe-saved-state: `WipeBeforeLoad` adds it
// to the scene before anything is loaded, so no creation step has read a value that it could
// later save back.
#include "platform/core/behaviour.h"

namespace engine {
class Scene;
}

namespace game {

class ClearSavedState final : public engine::Behaviour {
public:
    void OnEnabled() override;

    // Wipes the saved state of `scene` at once, through a ClearSavedState on a new object.
    // Call after the saved state is installed and before the scene loads.
    static void WipeBeforeLoad(engine::Scene& scene);
};

} // namespace game
