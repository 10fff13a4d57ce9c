#include "run/round_starter.h"

#include "platform/core/scene.h"
#include "run/game_controller.h"

namespace game {

RoundStarter::Phase RoundStarter::Observe() const {
    GameController* gc = GameController::gameCInstance;
    if (!gc || &gc->scene() != &scene() || !gc->gameOver || gc->reviveCountDownRunning)
        return Phase::Playing;
    engine::Object* ball = gc->playerBall.Get();
    if (!ball) return Phase::Playing;
    return ball->ActiveSelf() ? Phase::Menu : Phase::Crashed;
}

void RoundStarter::FrameStep() {
    Phase now = Observe();
    if (now != phase_) {
        phase_ = now;
        waited_ = 0;
        return;
    }
    waited_ += time().DeltaTime();
    GameController* gc = GameController::gameCInstance;
    if (phase_ == Phase::Menu && waited_ >= startDelay) {
        gc->Call("StartNewGame");
        ++roundsStarted_;
    } else if (phase_ == Phase::Crashed && waited_ >= giveUpDelay) {
        gc->Call("GameOver");
        ++givenUp_;
    }
}

} // namespace game
