#pragma once
// The saved-state store the game's behaviours read and write.
//
// The application opens the store in the player's data dir and installs it before the scene
// loads; tests install one of their own. Until one is installed the game runs on a store that
// keeps its values in memory only, so a behaviour never has to ask whether there is one.
#include "platform/core/scene.h"
#include "platform/store/store.h"

#include <memory>

namespace game {

struct SavedStateSlot {
    std::unique_ptr<engine::Store> store;
};

inline engine::Store& SavedState(engine::Scene& scene) {
    auto& slot = scene.Service<SavedStateSlot>();
    if (!slot.store) slot.store = engine::Store::InMemory();
    return *slot.store;
}

inline void InstallSavedState(engine::Scene& scene, std::unique_ptr<engine::Store> store) {
    scene.Service<SavedStateSlot>().store = std::move(store);
}

} // namespace game
