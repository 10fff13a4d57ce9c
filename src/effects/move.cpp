/*
 * Pushes its object along z each frame until DestroySelf, exposed in the constructor and scheduled
 * by name in FirstRun, removes it.
 */
#include "effects/move.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace game {

namespace {
constexpr double kLifetime = 2.0;
constexpr float kFramesPerSecond = 60;
} // namespace

Move::Move() {
    Expose("DestroySelf", [this] { scene().Destroy(object()); });
}

void Move::FirstRun() {
    Invoke("DestroySelf", kLifetime);
}

void Move::FrameStep() {
    // A movementSpeed of 0.1 gives 6 units a second at any frame rate.
    object().Move({0, 0, movementSpeed * kFramesPerSecond * time().DeltaTime()});
}

} // namespace game
