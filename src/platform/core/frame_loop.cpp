#include "platform/core/physics.h"
#include "platform/core/scene.h"
#include "platform/core/tweens.h"

namespace engine {

// The frame, in its one fixed order. Everything a behaviour can observe about "what runs
// before what" is decided here.
void Scene::RunFrame(Clock& clock) {
    // Time: sample the clock once; every phase below sees the same delta and frame number.
    time_.BeginFrame(clock.Advance(), clock.FixedStep());
    uint64_t frame = time_.FrameCount();

    // Input: what the backend or script fed since the last frame becomes this frame's input.
    input_.Latch();

    // Service answers: ad events, the network time and other device answers posted since the
    // last frame reach the game here, on the main thread, before any behaviour steps, so a
    // behaviour sees an answer the same way whether it came from a thread or the same frame.
    answers_.Deliver();

    // First-run steps: before any frame step, so a behaviour created last frame (or at load)
    // is set up before it is first stepped or touched.
    RunFirstRunSteps();

    // Trigger contacts: sweeps the motion of the last frame; enter events go to both sides
    // before the frame steps, so an obstacle hit last frame stops the run before it moves on.
    physics_->Step(frame);

    // Frame steps: the game's per-frame logic, in scene order.
    RunFrameSteps();

    // Tweens: after the frame steps that start and cancel them; completion actions run here,
    // before routines resume, so a routine waiting as long as a tween sees it finished.
    tweens_->Update(time_.DeltaTimeExact(), frame);

    // Routines and delayed calls: resume waits that are over.
    routines_.Update(time_.DeltaTimeExact(), frame);
    RunDelayedCalls();

    // After-frame steps: see the frame's final positions (tap dispatch on the UI, cameras).
    RunAfterFrameSteps();

    // Deferred destroys: last of the logic, so nothing above ever saw a freed object.
    RemoveDestroyed();

    // Draw: what the frame left behind.
    if (drawer_) drawer_->Draw(*this);

    // End-of-frame waits: after the draw (screenshots of the finished frame).
    routines_.UpdateEndOfFrame(frame);
}

} // namespace engine
