/*
 * Action animates the press, plays the sound, then runs the bound handlers. Press looks up the
 * face when its handle is empty or stale, and caches its resting scale.
 */
#include "menus/custom_button.h"

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/tweens.h"

namespace game {

void CustomButton::Press() {
    engine::Object* face = face_.Get();
    if (!face) {
        face = object().Find("Frame");
        if (!face) face = object().Find("Background");
        if (!face) return;
        face_ = face->handle();
        faceScale_ = face->LocalScale();
    }
    // Leftover tweens would compete with the new dip, and the face may still be part-shrunk from
    // the last press.
    tweens().CancelAll(*face);
    face->SetLocalScale(faceScale_);
    engine::Handle held = face_;
    const engine::Vec3 rest = faceScale_;
    tweens()
        .Scale(*face, rest * 0.9f, 0.06f)
        .SetEase(engine::Ease::OutSine)
        .OnComplete([this, held, rest] {
            // The face may be gone once the 0.06 s dip ends, so the handle is resolved again.
            if (engine::Object* f = held.Get())
                tweens().Scale(*f, rest, 0.16f).SetEase(engine::Ease::OutElastic);
        });
}

void CustomButton::Action() {
    Press();
    // A handler may change this button's list (rebinding) or destroy its object: walk a copy.
    const std::vector<engine::ButtonBinding> actions = myTapEvent;
    engine::Audio::Of(scene()).Play("button");
    for (const engine::ButtonBinding& action : actions) {
        // Resolved for each action, since an earlier handler may have destroyed the root.
        engine::Object* root = bindingRoot.Get();
        action.Call(root ? *root : object());
    }
}

} // namespace game
