#pragma once
// Watches the ball of a run, frame by frame, and tells whether it ever came down on nothing.
//
// A landing is every frame in which the ball, falling towards its resting height (the run
// controller's `ballYDestination`), stops falling: each touch-down of a drop's bounce. Every
// frame in which it rolls at its resting height counts too, except from the start of a drop
// (when the ball sets off over its floor's end) to its first touch-down, and once it has passed
// the finish line (whose contact ends the run in the next frame). Each must have a floor
// tile under the ball: the tile's stretch along z holds the ball's z, its width holds the ball's
// x, and it lies below the ball by less than one floor step. Frames without a run in progress
// (menus, a crash, the finish) and frames with the ball inactive are not looked at.
//
// Used by the autoplay soak and by the tests of the drops. FirstMiss names the frame, the ball's
// place and every tile then listed.
#include "platform/core/math.h"

#include <string>

namespace game {

class GameController;

class LandingWatch {
public:
    // Call once after every frame.
    void AfterFrame(const GameController& gc);

    int Landings() const { return landings_; } // touch-downs seen
    int OffFloor() const { return offFloor_; } // frames on nothing (touch-downs or rolling)
    const std::string& FirstMiss() const { return firstMiss_; } // where the first one was

private:
    bool HasFloorUnder(const GameController& gc, engine::Vec3 ball) const;
    void Check(const GameController& gc, engine::Vec3 ball, const char* what);

    bool watching_ = false;     // the last frame was looked at
    bool falling_ = false;      // the ball was above its resting height and going down
    bool leaving_ = false;      // a drop has started and the ball has not touched down yet
    bool hadDropPoint_ = false; // a drop point was pending after the last frame
    float lastDropPoint_ = 0;   // the first of them
    float leftRestY_ = 0;       // the resting height the ball had when its last drop started
    float lastY_ = 0;
    int landings_ = 0;
    int offFloor_ = 0;
    long frame_ = 0;
    std::string firstMiss_;
};

} // namespace game
