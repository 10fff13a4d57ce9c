#include "run/autoplay.h"

#include "platform/core/physics.h"
#include "platform/core/scene.h"
#include "run/bot_tap.h"
#include "run/game_controller.h"

#include <cmath>

namespace game {

namespace {
constexpr float kSameFloor = 4;        // obstacles stand 0.15 below the ball's resting height
constexpr float kLaneMargin = 0.3f;    // sideways clearance kept from an obstacle
constexpr float kSwitchSeconds = 0.3f; // a lane change is all but done by then
constexpr float kLookAheadSeconds = 1.2f;
constexpr float kMinLookAhead = 60;
} // namespace

Autoplay::Autoplay(double missProbability, uint64_t seed)
    : random_(seed ^ 0x5eed0fa11b0770ULL), missProbability_(missProbability) {}

float Autoplay::Speed(const GameController& gc) const {
    return gc.obstacleSpeed * 60 * scene().time().TimeScale();
}

engine::Object* Autoplay::ObstacleInLane(const GameController& gc, float x, float fromZ,
                                         float toZ) const {
    for (engine::Handle handle : gc.obstacleList) {
        engine::Object* obstacle = handle.Get();
        auto* box = obstacle ? obstacle->Get<engine::Collider>() : nullptr;
        if (!box || !obstacle->IsLive()) continue;
        engine::Vec3 c = box->WorldCenter();
        engine::Vec3 half = box->WorldHalfExtents();
        float nearZ = c.z - half.z - ballRadius_, farZ = c.z + half.z + ballRadius_;
        // NOTE: the list holds the obstacles in the order they stand along the track (each is
        // built ahead of the last, further than the longest one is long, and all move
        // together): once one begins past the span, so does every one after it.
        if (nearZ > toZ) break;
        if (std::abs(c.y - gc.ballYDestination) > kSameFloor) continue;
        if (std::abs(c.x - x) >= half.x + ballRadius_ + kLaneMargin) continue;
        if (farZ >= fromZ) return obstacle;
    }
    return nullptr;
}

void Autoplay::AfterFrame() {
    GameController* gc = GameController::gameCInstance;
    if (!gc || &gc->scene() != &scene() || gc->gameOver || gc->didFinish) return;
    engine::Object* ball = gc->playerBall.Get();
    if (!ball || !ball->IsLive()) return;
    if (auto* sphere = ball->Get<engine::Collider>()) ballRadius_ = sphere->WorldHalfExtents().x;
    float z = ball->Position().z;
    float speed = Speed(*gc);
    float lane = gc->ballXDestination;
    engine::Object* threat =
        ObstacleInLane(*gc, lane, z, z + std::max(kMinLookAhead, speed * kLookAheadSeconds));
    if (!threat) return;
    if (engine::Handle(threat) != decidedFor_) {
        decidedFor_ = threat;
        missing_ = random_.Value() < missProbability_;
        if (missing_) ++obstaclesMissed_;
    }
    if (missing_) return;
    float other = lane + (gc->playerIsLeft ? 5.0f : -5.0f);
    if (ObstacleInLane(*gc, other, z - ballRadius_, z + speed * kSwitchSeconds + ballRadius_))
        return; // the other lane is still taken beside the ball
    // A tap at the middle of the screen, seen by the next frame.
    const engine::Screen& screen = scene().screen();
    BotTap(scene(), {static_cast<float>(screen.width) / 2, static_cast<float>(screen.height) / 2});
    ++tapsMade_;
}

} // namespace game
