#pragma once
// Small helpers every behaviour folder uses to reach scene objects and their parts that may be
// missing or gone: a reference the scene left unset, an object destroyed since, an object
// without a label or a sprite. Each does nothing (or answers "none") for a missing one.
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/view/label.h"
#include "platform/view/mesh_renderer.h"

#include <string>

namespace game {

// The label on the object, or nullptr.
inline engine::Label* LabelOn(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object ? object->Get<engine::Label>() : nullptr;
}

// The sprite (mesh renderer) on the object, or nullptr.
inline engine::MeshRenderer* SpriteOn(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object ? object->Get<engine::MeshRenderer>() : nullptr;
}

inline void SetLabelText(engine::Handle handle, std::string text) {
    if (engine::Label* label = LabelOn(handle)) label->SetText(std::move(text));
}

inline void SetObjectActive(engine::Handle handle, bool active) {
    if (engine::Object* object = handle.Get()) object->SetActive(active);
}

// The object's own active flag (not its parents'); false for a missing object.
inline bool IsObjectActive(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object && object->ActiveSelf();
}

inline void SetObjectScale(engine::Handle handle, engine::Vec3 scale) {
    if (engine::Object* object = handle.Get()) object->SetLocalScale(scale);
}

} // namespace game
