/*
 * Starts a routine on the first run that suspends for waitTime, then has the scene destroy the
 * object.
 */
#include "effects/wait_and_destroy.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace game {

void WaitAndDestroy::FirstRun() {
    StartRoutine(WaitThenDestroy());
}

engine::Routine WaitAndDestroy::WaitThenDestroy() {
    co_await engine::WaitSeconds(waitTime);
    scene().Destroy(object());
}

} // namespace game
