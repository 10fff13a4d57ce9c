/*
 * Each frame this works out whether the round is being played, waits in the menu or has ended in a
 * crash, and times how long that has lasted. Once the delay for the state has passed, the matching
 * button is pressed, or the controller's handler is called instead. The ad watcher goes first and
 * holds the timing at zero while it is busy.
 */
#include "run/round_starter.h"

#include "menus/custom_button.h"
#include "menus/menu_controller.h"
#include "platform/core/scene.h"
#include "run/game_controller.h"

namespace game {

RoundStarter::Phase RoundStarter::Observe() const {
    GameController* gc = GameController::gameCInstance;
    // The controller pointer is global, so a controller of another scene counts as none.
    if (!gc || &gc->scene() != &scene() || !gc->gameOver || gc->reviveCountDownRunning)
        return Phase::Playing;
    engine::Object* ball = gc->playerBall.Get();
    if (!ball) return Phase::Playing;
    // After a game over, a hidden ball means a crash and a visible one the menu.
    return ball->ActiveSelf() ? Phase::Menu : Phase::Crashed;
}

void RoundStarter::Press(engine::Handle button, std::string_view handler) {
    engine::Object* object = button.Get();
    if (CustomButton* pressed = object ? object->Get<CustomButton>() : nullptr) {
        pressed->Action();
    } else {
        GameController::gameCInstance->Call(handler);
    }
}

void RoundStarter::FrameStep() {
    if (ads_.Watch(scene())) {
        waited_ = 0;
        return;
    }
    Phase now = Observe();
    if (now != phase_) {
        phase_ = now;
        waited_ = 0;
        return;
    }
    waited_ += time().DeltaTime();
    MenuController* menu = MenuController::menuCInstance;
    if (menu && &menu->scene() != &scene()) menu = nullptr;
    if (phase_ == Phase::Menu && waited_ >= startDelay) {
        Press(menu ? menu->startGameCollider : engine::Handle(), "StartNewGame");
        ++roundsStarted_;
    } else if (phase_ == Phase::Crashed && waited_ >= giveUpDelay) {
        engine::Object* offer = menu ? menu->gameOver_secondChance.Get() : nullptr;
        if (offer && offer->ActiveInHierarchy()) {
            Press(menu->gameOver_secondChance, "");
            ++offersTaken_;
            // The phase may still be Crashed in the next frame; without this reset that frame
            // would press again or give up.
            waited_ = 0;
            return;
        }
        Press(menu ? menu->gameOver_newGame : engine::Handle(), "GameOver");
        ++givenUp_;
    }
}

} // namespace game
