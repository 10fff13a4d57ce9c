/*
 * Turns the in-front state into one-time transitions: repeated calls with the same state do
 * nothing. Two flags hold the frames, one for being away and one for the tap, and the clock is
 * resumed as each wait ends.
 */
#include "app/background_pause.h"

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "run/game_controller.h"

namespace app {

void BackgroundPause::Follow(bool inFront) {
    if (!inFront && !away_) GoAway();
    if (inFront && away_) Return();
}

void BackgroundPause::GoAway() {
    if (away_) return;
    away_ = true;
    scene_.SetFocus(false);
    engine::Audio::Of(scene_).SetPaused(true);
    engine::log::Line("In the background: the game holds");
}

void BackgroundPause::Return() {
    if (!away_) return;
    away_ = false;
    clock_.Resume();
    scene_.SetFocus(true);
    engine::Audio::Of(scene_).SetPaused(false);
    // With no round to protect, frames go on at once.
    if (RoundInProgress()) {
        waitingForTap_ = true;
        ShowOverlay(true);
    }
}

void BackgroundPause::TapToGoOn() {
    if (!waitingForTap_) return;
    waitingForTap_ = false;
    ShowOverlay(false);
    clock_.Resume(); // the wait behind the overlay is not the game's either
}

bool BackgroundPause::RoundInProgress() const {
    const game::GameController* gc = game::GameController::gameCInstance;
    // The controller pointer is static, so one belonging to another scene must not count.
    return gc && &gc->scene() == &scene_ && !gc->gameOver;
}

void BackgroundPause::ShowOverlay(bool shown) {
    if (engine::Object* overlay = scene_.Find(kOverlayName)) overlay->SetActive(shown);
}

} // namespace app
