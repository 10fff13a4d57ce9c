#pragma once
// Holds the game while it is in the background (its window minimised or out of focus, or the
// phone showing another app), so it waits for the player instead of playing on without them.
//
// Away, no frame runs and every sound holds. On return the clock forgets the time away, so the
// next frame's delta is a normal frame's: nothing jumps, and neither the play-time counter nor
// the ad pacing's play clock (both on real time since start-up) counts the time away. A round
// in progress comes back frozen behind the "tap to go on" overlay (the scene object named
// "ResumeOverlay"); the tap that dismisses it is the overlay's, never a lane switch.
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace app {

class BackgroundPause {
public:
    static constexpr const char* kOverlayName = "ResumeOverlay";

    BackgroundPause(engine::Scene& scene, engine::Clock& clock) : scene_(scene), clock_(clock) {}

    // Follows whether the game is in front; call with every batch of window events.
    void Follow(bool inFront);

    // The game went to the background: the behaviours hear the focus loss; sounds hold.
    void GoAway();
    // Back in front: behaviours hear the focus gain; sounds go on; a round in progress waits for
    // the tap to go on.
    void Return();
    // The player tapped while the overlay waited: it hides and the round goes on.
    void TapToGoOn();

    bool Away() const { return away_; }
    bool WaitingForTap() const { return waitingForTap_; }
    // Frames run only while neither away nor waiting for the tap.
    bool FramesRun() const { return !away_ && !waitingForTap_; }

private:
    bool RoundInProgress() const;
    void ShowOverlay(bool shown);

    engine::Scene& scene_;
    engine::Clock& clock_;
    bool away_ = false;
    bool waitingForTap_ = false;
};

} // namespace app
