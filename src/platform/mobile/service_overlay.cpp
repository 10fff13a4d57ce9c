/*
 * Turns a tap into a press on one of an overlay's controls. `AfterFrame` sends a ray from the UI
 * camera through the pointer and matches the object it hits against `Controls()`; the subclass's
 * `Pressed` does the rest. `Open` and `Close` switch the scene object, whose own active flag is
 * the open state.
 */
#include "platform/mobile/service_overlay.h"

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/core/scene.h"
#include "platform/view/camera.h"

namespace engine {

namespace {
constexpr float kTapRayLength = 100;

// Climbs the parents, so a hit on a control's child counts as the control.
bool IsWithin(const Object* object, const Object& control) {
    for (; object; object = object->Parent())
        if (object == &control) return true;
    return false;
}
} // namespace

void ServiceOverlay::Open() {
    openedFrame_ = scene().Frame();
    object().SetActive(true);
}

void ServiceOverlay::Close() {
    object().SetActive(false);
}

bool ServiceOverlay::IsOpen() const {
    return object().ActiveSelf();
}

void ServiceOverlay::AfterFrame() {
    if (!input().PointerWentDown() || scene().Frame() == openedFrame_) return;
    const Camera* camera = Camera::Ui(scene());
    if (!camera) return;
    Ray ray = camera->ScreenPointToRay(input().PointerPosition());
    auto hit = scene().physics().Raycast(ray.origin, ray.direction, kTapRayLength);
    if (!hit) return;
    for (Handle handle : Controls()) {
        Object* control = handle.Get();
        if (control && control->IsLive() && IsWithin(hit->object, *control)) {
            Pressed(*control);
            return;
        }
    }
}

} // namespace engine
