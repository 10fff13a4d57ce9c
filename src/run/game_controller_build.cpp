// Track generation: the build step that lays the track out one segment at a time, the floor
// change of a drop, and the opening of a run.
//
// NOTE: the random draws of a build step come in one fixed order (floor change, obstacle, gem,
// gem row) and only where stated; one extra or missing draw changes every run after it.
#include "run/game_controller.h"

#include "services/scene_access.h"

namespace game {

namespace {
constexpr float kLaneOffset = 3;        // obstacles and gems: floor centre line +- 3
constexpr float kObjectHeight = 1.6f;   // above the floor
constexpr float kFinishHeight = 1.5f;   // above the floor
constexpr float kFloorDrop = 15;        // each new floor lies this much lower
constexpr float kFloorShift = 6;        // and this much to the side
constexpr float kGemAhead = 25;         // beside a normal obstacle
constexpr float kGemBackForLong = 75;   // beside a long obstacle
constexpr float kRowSpacing = 25;       // between gems of a row
constexpr float kDropPointBefore = 20;  // drop point: before the old floor's end
constexpr float kNewFloorGap = 1.85f;   // x startObstacleDistance
constexpr float kNewFloorShift = 0.35f; // x the new obstacleDistance
constexpr float kGrowth = 1.003f;       // obstacleDistance after each obstacle
} // namespace

engine::Object* GameController::NewestTile() const {
    return floorList.empty() ? nullptr : floorList.back().Get();
}

// The end of the track: the newest tile's end (its pivot is at its near end, z scale = length).
float GameController::TrackEnd() const {
    engine::Object* tile = NewestTile();
    return tile ? tile->Position().z + tile->LocalScale().z : 0;
}

float GameController::BallZ() const {
    engine::Object* ball = playerBall.Get();
    return ball ? ball->Position().z : 0;
}

void GameController::Lengthen(engine::Object& tile, float d) {
    engine::Vec3 scale = tile.LocalScale();
    scale.z += d;
    tile.SetLocalScale(scale);
    TraceTile(tile);
}

void GameController::BuildFloorAndObstacle2() {
    engine::Object* tile = NewestTile();
    if (!tile) return; // every run opens with a tile; nothing to extend without one
    const float d = obstacleDistance;
    if (!endlessModeEnabled &&
        obstacleDistance + distanceTravelled + (TrackEnd() - BallZ()) >= distanceToTravel) {
        if (didBuildFinish) return;
        didBuildFinish = true;
        Lengthen(*tile, d);
        finishTransform =
            Place(finishGO, {floorSpawnPosX, floorSpawnPosY + kFinishHeight, TrackEnd()});
        return;
    }
    bool changedFloor = false;
    if (willChangeFloor) {
        ballMovesList.push_back(didBuildRightObstacle ? 0 : 1);
        floorSpawnPosX += didBuildRightObstacle ? -kFloorShift : kFloorShift;
        SetFloorChangeVariables();
        willChangeFloor = false;
        changedFloor = true;
    } else if (obstaclesBuiltCounter > 2 && random().Draw(2) == 0) {
        willChangeFloor = true; // the change is built by the next step
    }
    Lengthen(*NewestTile(), d);
    if (floorsBuiltCounter < 3) {
        ++floorsBuiltCounter; // opening stretch: no obstacle, no gem, no draw
        return;
    }
    obstacleSpawnPos = floorSpawnPosX + (didBuildRightObstacle ? -kLaneOffset : kLaneOffset);
    didBuildRightObstacle = !didBuildRightObstacle;
    BuildObstacle(d);
    BuildGems(d);
    ++obstaclesBuiltCounter;
    obstacleDistance *= kGrowth;
    if (changedFloor) {
        // The new floor moves on; this step's obstacle and gems stay where they were placed.
        engine::Object& newest = *NewestTile();
        engine::Vec3 p = newest.Position();
        p.z += kNewFloorShift * obstacleDistance;
        newest.SetPosition(p);
        TraceTile(newest);
    }
}

// A normal obstacle (2 in 3) or a long one followed by an extra empty segment.
void GameController::BuildObstacle(float d) {
    engine::Vec3 at{obstacleSpawnPos, floorSpawnPosY + kObjectHeight, TrackEnd() - d * 0.5f};
    if (random().Draw(3) != 0) {
        obstacleList.push_back(Place(obstacleTemplate, at));
        didBuildBigObstacle = false;
    } else {
        obstacleList.push_back(Place(obstacleTemplateLong, at));
        Lengthen(*NewestTile(), d);
        didBuildBigObstacle = true;
    }
}

// A gem in the free lane (1 in 5); beside a long obstacle, once per round, a row of five.
void GameController::BuildGems(float d) {
    if (random().Draw(5) != 0) return;
    float x = floorSpawnPosX + (didBuildRightObstacle ? -kLaneOffset : kLaneOffset);
    // E is read now, after a long obstacle's second lengthening.
    float z = TrackEnd() - d * 0.5f + kGemAhead;
    if (didBuildBigObstacle) z -= kGemBackForLong;
    const engine::Vec3 c{x, floorSpawnPosY + kObjectHeight, z};
    gemList.push_back(Place(gemGO, c));
    // NOTE: the row draw is made whenever a gem was placed, before the other conditions.
    if (random().Draw(2) != 0 || didBuildGemRow || !didBuildBigObstacle) return;
    didBuildGemRow = true;
    for (float offset : {-kRowSpacing, -2 * kRowSpacing, 2 * kRowSpacing, kRowSpacing})
        gemList.push_back(Place(gemGO, {c.x, c.y, c.z + offset}));
}

// A new floor 15 lower: the drop point before the old floor's end, and its first tile after a
// gap measured with the run's starting segment length.
void GameController::SetFloorChangeVariables() {
    floorSpawnPosY -= kFloorDrop;
    obstaclesBuiltCounter = 0;
    float j = TrackEnd() - kDropPointBefore;
    jumpList.push_back(j);
    engine::Vec3 at{floorSpawnPosX, floorSpawnPosY, j + startObstacleDistance * kNewFloorGap};
    floorList.push_back(Place(floorTemplate, at));
}

// The first tile of a run, under the ball, and the counters of the opening.
void GameController::OpenTrack(float floorY) {
    floorList.push_back(Place(floorTemplate, {0, floorY, BallZ()}));
    floorsBuiltCounter = 0;
    obstacleDistance = startObstacleDistance;
}

// The lane draw of a run's opening: left or right lane with equal chance.
void GameController::PlaceBallOnDrawnLane(float y) {
    bool left = random().Draw(2) != 0;
    playerIsLeft = left;
    if (engine::Object* ball = playerBall.Get())
        ball->SetPosition({left ? -2.5f : 2.5f, y, ball->Position().z});
}

} // namespace game
