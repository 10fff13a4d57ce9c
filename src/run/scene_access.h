#pragma once
// Small helpers the run core uses to reach components on scene objects that may be missing:
// a label that is not there, a destroyed object, a trace that is not being written.
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/view/label.h"

#include <cstdint>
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

// The id the trace names an object by: slot index in the low 32 bits, slot generation above,
// so an id is never reused within a process.
inline int64_t TraceId(const engine::Object& object) {
    return static_cast<int64_t>(object.Id().generation) << 32 | object.Id().index;
}

} // namespace game
