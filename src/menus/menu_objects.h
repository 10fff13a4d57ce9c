#pragma once
// Small helpers the menus use to reach the parts of scene objects that may be missing or gone:
// a reference the scene left unset, an object destroyed since, an object without a label.
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/view/label.h"
#include "platform/view/mesh_renderer.h"

#include <string>

namespace game::menus {

inline engine::Label* LabelOn(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object ? object->Get<engine::Label>() : nullptr;
}

inline engine::MeshRenderer* SpriteOn(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object ? object->Get<engine::MeshRenderer>() : nullptr;
}

inline void SetText(engine::Handle handle, std::string text) {
    if (engine::Label* label = LabelOn(handle)) label->SetText(std::move(text));
}

inline void SetActive(engine::Handle handle, bool active) {
    if (engine::Object* object = handle.Get()) object->SetActive(active);
}

// The object's own active flag (not its parents'); false for a missing object.
inline bool IsActive(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object && object->ActiveSelf();
}

inline void SetLocalScale(engine::Handle handle, engine::Vec3 scale) {
    if (engine::Object* object = handle.Get()) object->SetLocalScale(scale);
}

} // namespace game::menus
