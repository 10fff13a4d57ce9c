// Rounds: starting one, putting the track and the ball back for the next, and reviving a
// crashed run where it stopped.
#include "run/game_controller.h"

#include "ads/ad_controller.h"
#include "ads/cross_promo_view.h"
#include "menus/menu_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/tweens.h"
#include "platform/view/particle_effect.h"
#include "services/scene_access.h"

#include <algorithm>

namespace game {

namespace {
// One distance serves the whole revive: the track moves ahead by it, the travelled distance drops
// by it and the camera glides back over it. The three stay in step only while they share this
// constant.
constexpr float kReviveShift = 1000;
constexpr int kOpeningSteps = 20;
const engine::Vec3 kCameraHome{0, 13, -24.2f};

// Gives null both for an object that is gone and for one without a particle effect, so callers
// need a single check.
engine::ParticleEffect* EffectOn(engine::Handle handle) {
    engine::Object* object = handle.Get();
    return object ? object->Get<engine::ParticleEffect>() : nullptr;
}

void ShiftZ(engine::Object& object, float dz) {
    engine::Vec3 p = object.Position();
    p.z += dz;
    object.SetPosition(p); // a teleport: the physics must not sweep the ball along the jump
}
} // namespace

// Starts the round on the track and ball that Reset has already put in place; nothing is built
// here. It switches back on what Reset switched off: the level 0 effect, the spin and the speed
// streaks.
void GameController::StartNewGame() {
    if (CrossPromoView* promo = CrossPromoView::Instance()) {
        promo->HideMRec();
        promo->CancelInterstitialShow();
    }
    didShowEncouragingText = false;
    adCounter = AddCounted(adCounter, 1);
    roundsPlayed = AddCounted(roundsPlayed, 1);
    didBuildGemRow = false;
    SetEffectActive(0, true);
    if (engine::Behaviour* spin = playerRotateScript.Get()) spin->SetEnabled(true);
    if (engine::ParticleEffect* streaks = EffectOn(speedParticles)) streaks->Play();
    SetLevelStartTimeScale();
    gameOver = false;
    if (MenuController* menu = MenuController::menuCInstance) menu->ToggleMainMenu(false);
    StartCountingPlayTime();
    TraceState("round_start");
}

// Tears the old round down and lays the next one. With doResetCamera false, the camera and the
// menu screens stay as they are, while the track, counters and ball are still renewed.
void GameController::Reset(bool doResetCamera) {
    // Comes before SetDistanceToTravel, which measures at this scale. StartNewGame later sets the
    // scale of the level itself.
    SetTimeScaleByRule(0.8f);
    gameOver = true;
    PowerLevelOver();
    SetEffectActive(0, false); // no power-level effect while the menu is up
    if (engine::Behaviour* spin = playerRotateScript.Get()) spin->SetEnabled(false);
    if (engine::ParticleEffect* streaks = EffectOn(speedParticles)) streaks->Stop();
    if (engine::Object* camera = mainCam.Get(); camera && doResetCamera)
        camera->SetPosition(kCameraHome);
    DestroyAll(floorList);
    DestroyAll(obstacleList);
    DestroyAll(gemList);
    jumpList.clear();
    DestroyTracked(finishTransform);
    finishTransform = {};
    if (engine::Object* bar = trackPercentageBar.Get()) bar->SetLocalScale({0, 1, 1});
    didFinish = false;
    willChangeFloor = false;
    distanceScoreCounter = 0;
    obstaclesBuiltCounter = 0;
    didBuildFinish = false;
    floorSpawnPosX = 0;
    floorSpawnPosY = floorStartY;
    distanceTravelled = 0;
    SetDistanceToTravel(); // measured at 0.8
    ballMovesList.clear();
    OpenTrack(floorStartY);
    // The level goes back before the colours are fetched and the opening steps built, so both work
    // with level 1.
    if (endlessModeEnabled) currentLevel = 1;
    GetLevelColors();
    SetLevelColors();
    didBuildRightObstacle = random().Draw(2) == 0;
    PlaceBallOnDrawnLane(0); // back at height 0, whatever drops it made
    for (int i = 0; i < kOpeningSteps; ++i)
        BuildFloorAndObstacle2();
    engine::Object* ball = playerBall.Get();
    // The destinations must follow the ball to its new place, or it would still be heading for a
    // target of the last round.
    if (ball) {
        ballXDestination = ball->Position().x;
        ballYDestination = ball->Position().y;
    }
    MenuController* menu = MenuController::menuCInstance;
    if (menu && doResetCamera) {
        menu->ToggleFinishScreen(false);
        menu->ToggleGameOverScreen(false);
        menu->ToggleMainMenu(true);
    }
    // A crash leaves the ball inactive. Waking it also ends any pending revive, since Revive
    // returns at once for an active ball.
    if (ball) ball->SetActive(true);
    SetLevelIndicators();
    TraceState("reset");
}

// The wait runs in game time: at a time scale of 0.8, a waitTime of 2 takes 2.5 real seconds.
engine::Routine GameController::DelayedReset(float waitTime) {
    co_await engine::WaitSeconds(waitTime);
    Reset(true);
}

// Shows 3, 2 and 1 for 0.75 s of real time each, then revives.
engine::Routine GameController::ReviveCountDown() {
    // A second call during the count would otherwise revive twice; MenuAutoplay reads the same
    // flag to keep from tapping.
    if (reviveCountDownRunning) co_return;
    reviveCountDownRunning = true;
    if (MenuController* menu = MenuController::menuCInstance) menu->ToggleGameOverScreen(false);
    SetObjectActive(reviveCountDownLabel, true);
    // 3, 2 and 1 each get a tick and a wait, 2.25 real seconds in all; 0 is only written to the
    // label before the loop ends.
    for (int count = 3;; --count) {
        SetLabelText(reviveCountDownLabel, std::to_string(count));
        if (count <= 0) break;
        engine::Audio::Of(scene()).Play("tick");
        // WaitSeconds counts scaled time, so the scale is multiplied in: at 1.2 it waits 0.9 game
        // seconds, which pass in 0.75 real ones.
        co_await engine::WaitSeconds(time().TimeScale() * 0.75f);
    }
    SetObjectActive(reviveCountDownLabel, false);
    Revive();
    reviveCountDownRunning = false;
}

void GameController::Revive() {
    engine::Object* ball = playerBall.Get();
    if (!ball || ball->ActiveSelf()) return; // no crash is pending
    TraceState("revive");
    ShiftForRevive();
    gameOver = false;
    if (engine::ParticleEffect* streaks = EffectOn(speedParticles)) streaks->Play();
    // A run that crashed at 2500 goes on from 1500; one that crashed at 400 goes on from 0, not
    // from -600.
    distanceTravelled = std::max(0.0f, distanceTravelled - kReviveShift);
    ball->SetActive(true);
    engine::log::Line("REVIVED");
    engine::Audio::Of(scene()).Play("revive");
    // ShiftForRevive has carried the camera ahead with the track, so this tween brings it back to
    // the ball, which never moved along z.
    if (engine::Object* camera = mainCam.Get()) {
        tweens().MoveX(*camera, ball->Position().x, 0.75f).SetEase(engine::Ease::OutExpo);
        tweens()
            .MoveLocalZ(*camera, camera->LocalPosition().z - kReviveShift, 0.75f)
            .SetEase(engine::Ease::OutExpo);
    }
    StartCountingPlayTime();
    SetLevelStartTimeScale();
}

void GameController::StartCountingPlayTime() {
    AdController* ads = AdController::adControllerInstance;
    // The instance is global and may belong to another scene; only the ad controller of this scene
    // is told.
    if (ads && &ads->scene() == &scene()) ads->SetStartRoundTime();
}

// Pushes the track 1000 ahead, drops the floors (and their obstacles) the ball has left, and
// stretches the ball's own floor back under it. Removal is collected first, then done.
void GameController::ShiftForRevive() {
    // Revive has already checked that the ball exists; a new caller must do the same.
    float ballY = playerBall.Get()->Position().y;
    std::vector<engine::Handle> higher;
    for (engine::Handle handle : floorList) {
        engine::Object* tile = handle.Get();
        if (!tile) continue;
        ShiftZ(*tile, kReviveShift);
        // Height tells which floors are behind, as each new one lies lower. With the ball at -15,
        // a floor at -1.75 goes and one at -16.75 stays.
        if (tile->Position().y > ballY) {
            higher.push_back(handle);
        } else {
            TraceTile(*tile);
        }
    }
    for (engine::Handle handle : obstacleList) {
        engine::Object* obstacle = handle.Get();
        if (!obstacle) continue;
        ShiftZ(*obstacle, kReviveShift);
        // Obstacles stand up from their floor, so one reaching up to 3 above the ball still counts
        // as ahead.
        if (obstacle->Position().y > ballY + 3) higher.push_back(handle);
    }
    // A handle sits in one of the two lists; erasing it from the other finds nothing and does no
    // harm.
    for (engine::Handle handle : higher) {
        DestroyTracked(handle);
        std::erase(floorList, handle);
        std::erase(obstacleList, handle);
    }
    for (float& point : jumpList)
        point += kReviveShift;
    if (engine::Object* finish = finishTransform.Get()) ShiftZ(*finish, kReviveShift);
    if (engine::Object* camera = mainCam.Get()) ShiftZ(*camera, kReviveShift);
    engine::Object* first = floorList.empty() ? nullptr : floorList.front().Get();
    if (!first) return; // no floor left under the ball: nothing to stretch back
    // The floor's start returns to its old place and its length grows by the shift, so its far end
    // still meets the moved track. A floor from 200 to 500 was moved to 1200..1500 and now spans
    // 200..1500.
    ShiftZ(*first, -kReviveShift);
    engine::Vec3 scale = first->LocalScale();
    scale.z += kReviveShift;
    first->SetLocalScale(scale);
    TraceTile(*first);
}

} // namespace game
