/*
 * Deletes the whole store from the enable callback, which WipeBeforeLoad sets off just by adding
 * the component to a new object.
 */
#include "menus/clear_saved_state.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "services/saved_state.h"

namespace game {

void ClearSavedState::OnEnabled() {
    SavedState(scene()).DeleteAll();
    engine::log::Line("ClearSavedState: deleted all saved state");
}

void ClearSavedState::WipeBeforeLoad(engine::Scene& scene) {
    scene.Create("ClearSavedState").Add<ClearSavedState>();
}

} // namespace game
