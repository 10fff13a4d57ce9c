/*
 * Runs the flash and the shake from one timer, elapsed_, which is negative when idle. FrameStep
 * starts it when the controller's gameOver turns true without didFinish, then advances it and
 * fades the sprite. AppendTo only reads it, to offset the view in the list being drawn.
 */
#include "effects/crash_feedback.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/view/mesh_renderer.h"
#include "run/game_controller.h"

#include <algorithm>
#include <cmath>

namespace game {

void CrashFeedback::Play() {
    elapsed_ = 0;
    ShowFlash(flashAlpha);
}

void CrashFeedback::ShowFlash(float alpha) {
    if (auto* sprite = object().Get<engine::MeshRenderer>()) {
        engine::Color c = sprite->GetColor();
        sprite->SetColor({c.r, c.g, c.b, alpha});
    }
}

void CrashFeedback::FrameStep() {
    if (GameController* gc = GameController::gameCInstance) {
        const bool running = !gc->gameOver;
        if (wasRunning_ && !running && !gc->didFinish) {
            Play();
            wasRunning_ = running;
            // Leaves elapsed_ at 0, so the starting frame shows the full flash and not one already
            // faded by that frame's time.
            return;
        }
        wasRunning_ = running;
    }
    if (elapsed_ < 0) return;
    // Real time: the feedback lasts as long whatever speed the level runs at.
    elapsed_ += time().UnscaledDeltaTime();
    const float flash = flashSeconds > 0 ? 1 - elapsed_ / flashSeconds : 0;
    ShowFlash(flashAlpha * std::max(0.0f, flash));
    // The timer stops with the longer effect: by default the flash is gone at 0.25 s and the shake
    // runs on to 0.35 s.
    if (elapsed_ >= std::max(shakeSeconds, flashSeconds)) elapsed_ = -1;
}

// A decaying wobble in the camera's own right and up directions.
void CrashFeedback::AppendTo(engine::DrawList& list) const {
    if (elapsed_ < 0 || shakeSeconds <= 0 || elapsed_ >= shakeSeconds) return;
    const float left = 1 - elapsed_ / shakeSeconds;
    // Squared, so the shake dies down quickly: halfway through, 0.6 has become 0.6 x 0.25 = 0.15.
    const float size = shakeAmplitude * left * left;
    const engine::Vec3 right = list.world.rotation * engine::Vec3{1, 0, 0};
    const engine::Vec3 up = list.world.rotation * engine::Vec3{0, 1, 0};
    list.world.position = list.world.position + right * (size * std::sin(elapsed_ * 71.0f)) +
                          up * (size * std::sin(elapsed_ * 53.0f + 1.3f));
}

} // namespace game
