/*
 * Registers a camera under its role in the scene's registry and answers view and screen-point
 * questions from its parameters and its object's transform. Nothing derived is cached: view and
 * screen size are read afresh on each call, so a moved object or a resized screen counts at once.
 */
#include "platform/view/camera.h"

#include "platform/core/scene.h"

namespace engine {

namespace {
Camera* CameraOn(Handle h) {
    return h ? h->Get<Camera>() : nullptr;
}
} // namespace

void Camera::Attached() {
    // A later camera of the same role replaces the earlier one here.
    auto& registry = scene().Service<CameraRegistry>();
    (role_ == CameraRole::World ? registry.world : registry.ui) = object().handle();
}

Camera::~Camera() = default;

Camera* Camera::Main(Scene& scene) {
    return CameraOn(scene.Service<CameraRegistry>().world);
}
Camera* Camera::Ui(Scene& scene) {
    return CameraOn(scene.Service<CameraRegistry>().ui);
}

CameraView Camera::View() const {
    CameraView v = params_;
    v.position = object().Position();
    v.rotation = object().Rotation();
    return v;
}

Vec2 Camera::ScreenSize() const {
    const Screen& s = scene().screen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

Ray Camera::ScreenPointToRay(Vec2 screenPoint) const {
    return engine::ScreenPointToRay(View(), screenPoint, ScreenSize());
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return engine::WorldToScreenPoint(View(), world, ScreenSize());
}

} // namespace engine
