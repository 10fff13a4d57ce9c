#include "effects/crash_particles.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "run/game_controller.h"

namespace game {

namespace {
constexpr double kLifetime = 2.0;
} // namespace

CrashParticles::CrashParticles() {
    Expose("DestroySelf", [this] { scene().Destroy(object()); });
}

void CrashParticles::FirstRun() {
    // NOTE: without a run controller (an effect shown on its own) the scene value stays.
    if (const GameController* run = GameController::gameCInstance)
        movementSpeed = run->obstacleSpeed;
    Invoke("DestroySelf", kLifetime);
}

void CrashParticles::FrameStep() {
    const engine::Vec3 forward = object().Rotation() * engine::Vec3{0, 0, 1};
    object().Move(forward * (time().DeltaTime() * movementSpeed));
}

} // namespace game
