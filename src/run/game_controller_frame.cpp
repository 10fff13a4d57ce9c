// The run loop: the first-run step, the per-frame step (speed-up, distance points, taps,
// recycling, drops, progress), the drop sequence, and the ball handing its parts over.
#include "run/game_controller.h"

#include "ads/ad_controller.h"

#include "menus/menu_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/input.h"
#include "platform/core/tweens.h"
#include "platform/view/drawable.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "services/analytics.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "services/scene_access.h"
#include "shop/ball_shop.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kRecycleBehind = -450;    // obstacles and gems behind z = 0
constexpr float kTileRecycleBehind = 100; // a tile's end behind z = 0
constexpr float kDropStartAhead = 50;     // a drop point this close to the ball starts the drop
constexpr float kLaneChange = 5;
constexpr float kCameraHeight = 13;
constexpr float kProgressBarLength = 38;
constexpr int kOpeningSteps = 20;
} // namespace

void GameController::FirstRun() {
    Social(scene()).Initialize();
    engine::Store& store = SavedState(scene());
    if (openedGameCounter == 1) Call("LoadCrossPromo");
    openedGameCounter = openedGameCounter == 3 ? 1 : openedGameCounter + 1;
    store.Set(keys::OpenedGameCounter, openedGameCounter);
    OpenTrack(floorStartY);
    GetLevelColors();
    SetLevelColors();
    SetDistanceToTravel();
    didBuildRightObstacle = random().Draw(2) == 0;
    engine::Object* ball = playerBall.Get();
    PlaceBallOnDrawnLane(ball ? ball->Position().y : 0);
    for (int i = 0; i < kOpeningSteps; ++i)
        BuildFloorAndObstacle2();
    if ((ball = playerBall.Get())) {
        ballXDestination = ball->Position().x;
        ballYDestination = ball->Position().y;
        // A "+N" rises from the ball on either lane, facing as the camera does: its glyphs are
        // rendered with the scene's labels' before the first round, not at the first lane switch.
        const engine::Object* camera = mainCam.Get();
        const engine::Quat facing = camera ? camera->Rotation() : engine::Quat{};
        for (float lane : {0.0f, playerIsLeft ? kLaneChange : -kLaneChange}) {
            const engine::Vec3 at = ball->Position() + engine::Vec3{lane, 0, 0};
            scene().Service<engine::TemplateLabels>().Add(plusOneGO,
                                                          engine::Mat4::Trs(at, facing, {1, 1, 1}));
        }
    }
    // The half-way message shows one of these, picked when it pops in: their glyphs are
    // prepared with the scene's labels'.
    if (engine::Label* message = LabelOn(encouragingTextLabel))
        message->SetLaterTexts(encouragingString);
    if (MenuController* menu = MenuController::menuCInstance) menu->ToggleMainMenu(true);
    StartRoutine(DelayedAds());
    // Last: the saved ball replaces the starting one where it now stands.
    if (BallShop* shop = BallShop::ballShopInstance) shop->StartUpEquip();
}

// The banner, asked for once more a second after start-up: the ad layer's own loading sequence
// may not have created it yet, and the request goes to the service regardless.
engine::Routine GameController::DelayedAds() {
    co_await engine::WaitSeconds(1);
    AdController* ads = AdController::adControllerInstance;
    if (ads && &ads->scene() == &scene()) ads->ShowBanner();
}

void GameController::FrameStep() {
    if (gameOver) return;
    SpeedUp();
    float advance = obstacleSpeed * 60 * time().DeltaTime();
    CountDistance(advance);
    const engine::Input& in = input();
    if ((in.KeyWentDown(engine::Key::RightArrow) || in.PointerWentDown()) && !didFinish)
        HandleTap();
    RecycleAndMove(obstacleList, advance, true);
    RecycleAndMoveTiles(advance);
    RecycleAndMove(gemList, advance, false);
    if (engine::Object* finish = finishTransform.Get()) finish->Move({0, 0, -advance});
    MoveDropPoints(advance);
    if (!endlessModeEnabled) ShowProgress();
}

// Per frame, not per second; level mode has no upper bound.
void GameController::SpeedUp() {
    float scale = time().TimeScale();
    if (!endlessModeEnabled || scale < 1.75f) time().SetTimeScale(scale + 0.0002f, false);
}

// NOTE: the counter is set to 0 when a point is earned: the surplus is dropped.
void GameController::CountDistance(float advance) {
    distanceTravelled += advance;
    distanceScoreCounter += advance;
    if (distanceScoreCounter >= distanceForOnePoint && !didFinish) {
        distanceScoreCounter = 0;
        AddScore(1);
    }
}

void GameController::HandleTap() {
    float cameraOffset;
    if (playerIsLeft) {
        ballXDestination += kLaneChange;
        cameraOffset = -1;
    } else {
        ballXDestination -= kLaneChange;
        cameraOffset = 1;
    }
    engine::Object* camera = mainCam.Get();
    engine::Object* ball = playerBall.Get();
    tweens().Cancel(movementID2);
    if (canMoveCam && camera) {
        movementID2 = tweens()
                          .MoveX(*camera, ballXDestination + cameraOffset, 0.8f)
                          .SetEase(engine::Ease::OutExpo);
    }
    if (ball)
        Place(plusOneGO, ball->Position(), camera, camera ? camera->Rotation() : engine::Quat{});
    AddScore(currentLevel);
    playerIsLeft = !playerIsLeft;
    tweens().Cancel(movementID);
    if (ball)
        movementID = tweens().MoveX(*ball, ballXDestination, 0.5f).SetEase(engine::Ease::OutExpo);
    engine::Audio::Of(scene()).Play("lane");
}

// At most one object leaves the front per frame; each recycled obstacle grows the track by one
// step until the finish line stands. Then every remaining object moves with the track.
void GameController::RecycleAndMove(std::vector<engine::Handle>& list, float advance,
                                    bool isObstacle) {
    if (!list.empty()) {
        engine::Object* first = list.front().Get();
        if (!first || first->Position().z < kRecycleBehind) {
            DestroyTracked(list.front());
            list.erase(list.begin());
            if (first && isObstacle && !didBuildFinish) BuildFloorAndObstacle2();
        }
    }
    for (engine::Handle handle : list) {
        if (engine::Object* object = handle.Get()) object->Move({0, 0, -advance});
    }
}

void GameController::RecycleAndMoveTiles(float advance) {
    if (!floorList.empty()) {
        engine::Object* first = floorList.front().Get();
        if (!first || first->Position().z < -(first->LocalScale().z + kTileRecycleBehind)) {
            DestroyTracked(floorList.front());
            floorList.erase(floorList.begin());
        }
    }
    for (engine::Handle handle : floorList) {
        if (engine::Object* tile = handle.Get()) tile->Move({0, 0, -advance});
    }
}

// One drop starts per frame; the rest of the points move with the track.
void GameController::MoveDropPoints(float advance) {
    if (!jumpList.empty() && jumpList.front() < BallZ() + kDropStartAhead) {
        StartRoutine(DelayedMoveCamDown());
        jumpList.erase(jumpList.begin());
    }
    for (float& point : jumpList)
        point -= advance;
}

void GameController::ShowProgress() {
    float p = distanceToTravel > 0 ? distanceTravelled / (distanceToTravel * 1.03f) : 1;
    if (p > 1) {
        p = 1;
    } else if (p > 0.5f && !didShowEncouragingText) {
        ShowEncouragingText();
    }
    if (engine::Object* bar = trackPercentageBar.Get())
        bar->SetLocalScale({p * kProgressBarLength, 1, 1});
}

// The drop onto the next floor. It runs on this controller, so it ends as timed even when the
// ball crashes meanwhile.
// NOTE: every wait uses the same float value as the tween it is timed with, so a wait and a
// tween of equal length end in the same frame, the tween's completion first.
engine::Routine GameController::DelayedMoveCamDown() {
    if (!ballMovesList.empty()) {
        if (ballMovesList.front() == 0) {
            ballXDestination -= 1;
            if (playerIsLeft) {
                playerIsLeft = false;
            } else {
                ballXDestination -= kLaneChange;
            }
        } else {
            ballXDestination += 1;
            if (playerIsLeft) {
                ballXDestination += kLaneChange;
            } else {
                playerIsLeft = true;
            }
        }
        ballMovesList.erase(ballMovesList.begin());
    }
    canMoveCam = false;
    tweens().Cancel(movementID2);
    if (engine::Object* camera = mainCam.Get()) {
        tweens()
            .MoveX(*camera, ballXDestination + (playerIsLeft ? 1.0f : -1.0f), 1.2f)
            .SetEase(engine::Ease::OutExpo)
            .OnComplete([this] { canMoveCam = true; });
    }
    tweens().Cancel(movementID);
    if (engine::Object* ball = playerBall.Get())
        movementID = tweens().MoveX(*ball, ballXDestination, 1.2f).SetEase(engine::Ease::OutExpo);
    co_await engine::WaitSeconds(0.2f);

    if (engine::Object* ball = playerBall.Get()) {
        tweens()
            .MoveY(*ball, ball->Position().y + 4, 0.3f)
            .SetEase(engine::Ease::Linear)
            .OnComplete([this] { PlayerFallBounce(); });
    }
    SetObjectActive(playerShadow, false);
    co_await engine::WaitSeconds(0.3f);

    if (engine::Object* camera = mainCam.Get())
        tweens().MoveY(*camera, ballYDestination + kCameraHeight, 0.6f);
    co_await engine::WaitSeconds(0.3f);

    if (engine::Object* ball = playerBall.Get()) {
        engine::Vec3 p = ball->Position();
        Place(landingParticles, {p.x, ballYDestination, p.z}, ball);
    }
    engine::Audio::Of(scene()).Play("land");
    PowerLevelUp();
    co_await engine::WaitSeconds(0.3f);

    SetObjectActive(playerShadow, true);
}

void GameController::PlayerFallBounce() {
    ballYDestination -= 15;
    if (engine::Object* ball = playerBall.Get())
        tweens().MoveY(*ball, ballYDestination, 0.9f).SetEase(engine::Ease::OutBounce);
}

void GameController::SetUpPlayer(engine::Handle playerGO, engine::Handle playerGOChild,
                                 engine::Handle playerGOShadow,
                                 const std::vector<engine::Handle>& playerParticles,
                                 engine::Behaviour* rotateScript) {
    playerBall = playerGO;
    playerShadow = playerGOShadow;
    // Cleared when the new ball shows no renderer: the old ball's material may belong to a
    // destroyed object.
    engine::Object* child = playerGOChild.Get();
    auto* renderer = child ? child->Get<engine::MeshRenderer>() : nullptr;
    playerMat = renderer ? renderer->InstanceMaterial() : nullptr;
    playerRotateScript = rotateScript;
    if (rotateScript) rotateScript->SetEnabled(false); // no spin until a round starts
    powerLevelParticles = playerParticles;
}

} // namespace game
