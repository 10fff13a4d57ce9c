#include "run/landing_watch.h"

#include "run/game_controller.h"

#include <cmath>
#include <cstdio>

namespace game {

namespace {
constexpr float kAirborne = 0.05f; // above the resting height by more than this: in the air
constexpr float kResting = 1e-3f;  // this close to the resting height: rolling
constexpr float kFloorStep = 15;   // each new floor lies this much lower
} // namespace

bool LandingWatch::HasFloorUnder(const GameController& gc, engine::Vec3 ball) const {
    for (engine::Handle handle : gc.floorList) {
        const engine::Object* tile = handle.Get();
        if (!tile || !tile->IsLive()) continue;
        engine::Vec3 p = tile->Position(), s = tile->LocalScale();
        if (p.y >= ball.y || p.y <= ball.y - kFloorStep) continue;
        if (std::abs(ball.x - p.x) > s.x / 2) continue;
        if (ball.z >= p.z && ball.z <= p.z + s.z) return true;
    }
    return false;
}

void LandingWatch::Check(const GameController& gc, engine::Vec3 ball, const char* what) {
    if (HasFloorUnder(gc, ball)) return;
    if (offFloor_++ == 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%s on nothing at frame %ld: ball (%.2f, %.2f, %.2f), level %d, dist %.0f",
                      what, frame_, ball.x, ball.y, ball.z, gc.currentLevel, gc.distanceTravelled);
        firstMiss_ = text;
        for (engine::Handle handle : gc.floorList) {
            const engine::Object* tile = handle.Get();
            if (!tile) continue;
            std::snprintf(text, sizeof text, " [tile %.1f %.1f z %.1f..%.1f]", tile->Position().x,
                          tile->Position().y, tile->Position().z,
                          tile->Position().z + tile->LocalScale().z);
            firstMiss_ += text;
        }
        if (const engine::Object* f = gc.finishTransform.Get()) {
            std::snprintf(text, sizeof text, " finish z %.1f", f->Position().z);
            firstMiss_ += text;
        }
    }
}

void LandingWatch::AfterFrame(const GameController& gc) {
    ++frame_;
    const engine::Object* ball = gc.playerBall.Get();
    bool running = !gc.gameOver && !gc.didFinish && ball && ball->IsLive();
    bool hasDropPoint = !gc.jumpList.empty();
    float dropPoint = hasDropPoint ? gc.jumpList.front() : 0;
    if (!running) {
        watching_ = falling_ = leaving_ = hadDropPoint_ = false;
        return;
    }
    // The first point left the list when its drop started: the next one lies farther ahead,
    // while a waiting point only comes nearer.
    if (watching_ && hadDropPoint_ && (!hasDropPoint || dropPoint > lastDropPoint_)) {
        leaving_ = true;
        leftRestY_ = gc.ballYDestination;
    }
    hadDropPoint_ = hasDropPoint;
    lastDropPoint_ = dropPoint;
    engine::Vec3 p = ball->Position();
    float above = p.y - gc.ballYDestination;
    if (watching_) {
        bool descending = p.y < lastY_;
        if (falling_ && (!descending || above <= kAirborne)) {
            ++landings_;
            // A bounce of an earlier drop still at its old height does not end this one.
            if (gc.ballYDestination < leftRestY_) leaving_ = false;
            Check(gc, p, "a landing");
        }
        falling_ = descending && above > kAirborne;
    }
    // Past the finish line the level is done; its contact is seen in the next frame.
    const engine::Object* finish = gc.finishTransform.Get();
    bool pastFinish = finish && finish->Position().z <= p.z;
    if (!leaving_ && !pastFinish && std::abs(above) <= kResting) Check(gc, p, "rolling");
    watching_ = true;
    lastY_ = p.y;
}

} // namespace game
