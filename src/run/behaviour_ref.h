#pragma once
// A reference to a behaviour that reads as none once its object is gone, so a controller can
// keep another object's behaviour (the ball's spin) across frames without dangling.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace game {

class BehaviourRef {
public:
    BehaviourRef() = default;
    BehaviourRef(engine::Behaviour* behaviour) // NOLINT: made wherever a behaviour is at hand
        : host_(behaviour ? behaviour->object().handle() : engine::Handle()),
          behaviour_(behaviour) {}

    // The behaviour, or nullptr if none was set or its object has been destroyed.
    engine::Behaviour* Get() const { return host_ ? behaviour_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    engine::Handle host_;
    engine::Behaviour* behaviour_ = nullptr;
};

} // namespace game
