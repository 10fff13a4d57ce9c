#pragma once
// Small helpers the run core uses to reach components on scene objects that may be missing:
// a label that is not there, a destroyed object, a trace that is not being written.
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/view/label.h"

#include <string>

namespace game {

// The label on the object, or nullptr.
inline engine::Label* LabelOn(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object ? object->Get<engine::Label>() : nullptr;
}

inline void SetLabelText(engine::Handle handle, std::string text) {
    if (engine::Label* label = LabelOn(handle)) label->SetText(std::move(text));
}

inline void SetObjectActive(engine::Handle handle, bool active) {
    if (engine::Object* object = handle.Get()) object->SetActive(active);
}

} // namespace game
