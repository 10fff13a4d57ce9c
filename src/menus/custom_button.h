#pragma once
// The component on every tappable scene object (tag "Button"): the list of actions bound to it
// in the scene, each a handler of a behaviour on a target object with an optional constant
// argument. The menu controller's tap dispatch calls `Action` when a tap reaches the object.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/data/button_binding.h"

#include <vector>

namespace game {

class CustomButton final : public engine::Behaviour {
public:
    // Scene: the bound actions, in binding order (an absent list is an empty one).
    std::vector<engine::ButtonBinding> myTapEvent;
    // Scene: the instance the bindings were made in, against which targets relative to a
    // template's root are resolved; unset means this button's own object.
    engine::Handle bindingRoot;

    // Calls every bound action in binding order. An action whose target or handler is gone is
    // logged and skipped; the others still run. The button's face (its child "Frame" or
    // "Background") dips and springs back as it is pressed; nothing else is moved.
    void Action();

private:
    void Press();

    engine::Handle face_;
    engine::Vec3 faceScale_;
};

} // namespace game
