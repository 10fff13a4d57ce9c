// The finish banner, the game-over screen with its new-game control, and the second-chance offer
// with its pulse and count-down.
#include "menus/menu_controller.h"

#include "ads/ad_controller.h"
#include "menus/menu_objects.h"
#include "platform/core/scene.h"
#include "platform/core/tweens.h"
#include "run/game_controller.h"

namespace game {

using engine::Ease;
using namespace menus;

namespace {
constexpr float kGameOverCameraX = -25;
constexpr float kGameOverHiddenX = -20;
constexpr float kNewGameY = -2.8f;
constexpr engine::Vec3 kNewGameStart{0, -15, 0};
constexpr engine::Vec3 kPanelScale{2, 1.8f, 1};
constexpr engine::Vec3 kPanelPulseScale{1.8f, 1.6f, 1};
constexpr int kCountDownFrom = 3;

void PopIn(engine::Tweens& tweens, engine::Handle handle, float delay) {
    engine::Object* object = handle.Get();
    if (!object) return;
    object->SetLocalScale({0, 0, 0});
    tweens.Scale(*object, {1, 1, 1}, 0.75f).SetDelay(delay).SetEase(Ease::OutElastic);
}
} // namespace

// Called before the run core advances its level, so the banner names the level just completed.
void MenuController::ToggleFinishScreen(bool doShow) {
    if (!doShow) {
        showingCompleteScreen = false;
        SetActive(finishScreen, false);
        return;
    }
    SetActive(finishScreen, true);
    if (GameController* gc = GameController::gameCInstance)
        SetText(finish_levelXLabel, "LEVEL " + std::to_string(gc->currentLevel));
    PopIn(tweens(), finish_levelXLabel, 1);
    PopIn(tweens(), finish_completeLabel, 1.5f);
    showingCompleteScreen = true;
}

// The camera is not moved back on hiding: a reset or a revive places it again.
void MenuController::ToggleGameOverScreen(bool doShow) {
    engine::Object* screen = gameOver_screen.Get();
    if (!doShow) {
        if (screen) tweens().MoveLocalX(*screen, kGameOverHiddenX, 0.75f).SetEase(Ease::OutExpo);
        SetActive(gameOver_secondChance, false);
        SetActive(gameOver_screen, false);
        return;
    }
    if (engine::Object* camera = mainCam.Get())
        tweens().MoveLocalX(*camera, kGameOverCameraX, 0.75f).SetEase(Ease::OutSine);
    if (screen) {
        screen->SetActive(true);
        tweens().MoveLocalX(*screen, 0, 0.75f).SetEase(Ease::OutExpo);
    }
    GameController* gc = GameController::gameCInstance;
    bool offer = gc && !gc->didShowSecondChance && SecondChanceAvailable();
    if (offer) {
        OfferSecondChance();
    } else {
        SlideInNewGame(1);
    }
    // The slide reads its start when its delay has run out: from here.
    if (engine::Object* newGame = gameOver_newGame.Get()) newGame->SetLocalPosition(kNewGameStart);
}

// The offer needs a rewarded advert that is ready to show; asking starts a load when none is.
// Without the ad layer there is no offer.
bool MenuController::SecondChanceAvailable() {
    AdController* ads = AdController::adControllerInstance;
    return ads && &ads->scene() == &scene() && ads->CheckIncentivizedAvailable();
}

void MenuController::SlideInNewGame(float delay) {
    engine::Object* newGame = gameOver_newGame.Get();
    if (!newGame) return;
    tweens().MoveLocalY(*newGame, kNewGameY, 1).SetDelay(delay).SetEase(Ease::OutExpo);
}

// The panel takes the theme's floor-shadow colour, darkened a tenth towards opaque black.
void MenuController::OfferSecondChance() {
    GameController* gc = GameController::gameCInstance;
    gc->didShowSecondChance = true;
    SetActive(gameOver_secondChance, true);
    if (engine::MeshRenderer* bg = SpriteOn(gameOver_secondChanceBG)) {
        engine::Color c = gc->activeColorPackage.floorShadowColor;
        bg->SetColor({0.9f * c.r, 0.9f * c.g, 0.9f * c.b, 0.9f * c.a + 0.1f});
    }
    SetLocalScale(gameOver_secondChance, kPanelScale);
    gameOver_countDownTimer = kCountDownFrom;
    SetText(gameOver_countDownLabel, std::to_string(gameOver_countDownTimer));
    AnimateSecondChance();
    SlideInNewGame(2 * time().TimeScale());
}

// Each beat's length is multiplied by the time scale in force, so it lasts the same real time
// whatever speed the run had reached.
void MenuController::AnimateSecondChance() {
    engine::Object* panel = gameOver_secondChance.Get();
    if (!panel || !panel->ActiveSelf()) return;
    float scale = time().TimeScale();
    tweens()
        .Scale(*panel, kPanelPulseScale, 0.16f * scale)
        .SetDelay(scale)
        .SetEase(Ease::InOutSine)
        .OnComplete([this] { AnimateSecondChance2(); });
}

void MenuController::AnimateSecondChance2() {
    --gameOver_countDownTimer;
    SetText(gameOver_countDownLabel, std::to_string(gameOver_countDownTimer));
    if (gameOver_countDownTimer <= 0) SetActive(gameOver_secondChance, false);
    engine::Object* panel = gameOver_secondChance.Get();
    if (!panel || !panel->ActiveSelf()) return;
    tweens()
        .Scale(*panel, kPanelScale, 0.16f * time().TimeScale())
        .SetEase(Ease::InOutSine)
        .OnComplete([this] { AnimateSecondChance(); });
}

// The run, the tweens and the count-down stand still while the advert shows; the ad layer sets
// the time scale back when it closes (or fails to show).
void MenuController::ReviveButtonPressed() {
    SetActive(gameOver_secondChance, false);
    AdController* ads = AdController::adControllerInstance;
    if (!ads || &ads->scene() != &scene()) return; // no advert to wait for
    ads->ShowRewardedForRevive();
    time().SetTimeScale(0, true);
}

// The count-down routine lives on this object and runs to its end here.
void MenuController::RewardedVideoForReviveSuccess() {
    if (GameController* gc = GameController::gameCInstance) StartRoutine(gc->ReviveCountDown());
}

} // namespace game
