#pragma once
// What a crash looks like beyond the particles: the world camera's picture shakes for a moment
// and the screen flashes. Carried by a full-screen UI sprite (the flash); it watches the run
// controller and starts in the frame after a round ends without a finish; both fade on the real
// clock, so they last as long at every level's speed.
//
// The shake moves only the drawn view, never the camera object, so the camera's own tweens (the
// game-over slide) and everything that reads its place are untouched.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/view/drawable.h"

namespace game {

class CrashFeedback final : public engine::Behaviour, public engine::Drawable {
public:
    // Scene values.
    float shakeAmplitude = 0.6f; // world units at the start, easing out to 0
    float shakeSeconds = 0.35f;
    float flashAlpha = 0.55f; // the flash's opacity at the start, fading to 0
    float flashSeconds = 0.25f;

    // Starts the shake and the flash now (the watch calls it at a crash).
    void Play();
    // Real seconds since the last Play(); negative when none is running.
    float Elapsed() const { return elapsed_; }

    void FrameStep() override;
    void AppendTo(engine::DrawList& list) const override;

private:
    void ShowFlash(float alpha);

    bool wasRunning_ = false;
    float elapsed_ = -1;
};

} // namespace game
