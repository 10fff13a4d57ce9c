#include "menus/custom_button.h"

#include "platform/audio/audio.h"
#include "platform/core/object.h"

namespace game {

void CustomButton::Action() {
    // A handler may change this button's list (rebinding) or destroy its object: walk a copy.
    const std::vector<engine::ButtonBinding> actions = myTapEvent;
    engine::Audio::Of(scene()).Play("button");
    for (const engine::ButtonBinding& action : actions) {
        engine::Object* root = bindingRoot.Get();
        action.Call(root ? *root : object());
    }
}

} // namespace game
