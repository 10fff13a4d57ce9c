/*
 * Reads a speed, lowers the object by it each frame and destroys the object on contact with the
 * floor tag.
 */
#include "app/demo_fall.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace app {

void DemoFall::Register(engine::ComponentRegistry& registry) {
    registry.Add("DemoFall", [](const engine::Fields&) -> engine::ComponentBuild {
        return [](engine::Object& self, engine::Object&) { self.Add<DemoFall>(); };
    });
}

void DemoFall::FirstRun() {
    speed_ = scene().Tuning("demoFallSpeed", 6.0f);
}

void DemoFall::FrameStep() {
    // Scaled by the frame's delta: at speed 6, a delta of 0.5 moves it 3 down.
    object().Move({0, -speed_ * time().DeltaTime(), 0});
}

void DemoFall::OnContact(engine::Object& other) {
    if (other.CompareTag("Floor")) scene().Destroy(object());
}

} // namespace app
