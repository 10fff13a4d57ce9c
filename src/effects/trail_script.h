#pragma once
// A fading trail behind its object, drawn by the engine::LineStrip on the same object.
//
// Contract, once per frame in the after-frame phase (so it sees the frame's final positions):
// 1. every recorded point older than `lifetime` seconds of game time is dropped (strictly older:
//    a point recorded at t survives a frame whose game time is exactly t + lifetime);
// 2. every recorded point moves by -`velocity` x the scaled frame time (the head does not);
// 3. a point is recorded at the object when there is none yet, or when the object is farther
//    than `minimumVertexDistance` from the newest one; never more than one point a frame;
// 4. the head (index 0) is set to the object's world position;
// 5. the strip gets every point, head first, its width and colour going from the start values
//    at the head to the end values at the oldest point.
// A trail therefore holds at most about lifetime x frame rate + 1 points. Steady play allocates
// nothing once that many are held.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

#include <vector>

namespace engine {
class LineStrip;
}

namespace game {

class TrailScript final : public engine::Behaviour {
public:
    // Scene values.
    float lifetime = 5;                 // seconds of game time a recorded point lives
    float minimumVertexDistance = 0.1f; // world units
    engine::Vec3 velocity;              // world units per second; points drift by minus this
    float startWidth = 0.5f;            // at the head
    float endWidth = 0.0f;              // at the oldest point
    engine::Color startColor{1, 1, 1, 1};
    engine::Color endColor{1, 1, 1, 0}; // a transparent tail: the trail fades along its length

    void Created() override;
    void AfterFrame() override;

    // World positions, head first; index 1 is the newest recorded point.
    const std::vector<engine::Vec3>& Points() const { return points; }
    // Game time at which points[i + 1] was recorded: newest first, the oldest at the back.
    const std::vector<double>& SpawnTimes() const { return spawnTimes; }

private:
    void AddPoint(engine::Vec3 position);
    void RemovePoint();
    void Expire(double now);
    void Drift(float deltaTime);
    void Record(engine::Vec3 position);
    void Draw();

    engine::LineStrip* line = nullptr;
    std::vector<engine::Vec3> points;
    // NOTE: kept as a vector aligned with points[1..] rather than a queue, so a full trail
    // recycles its storage instead of allocating queue blocks as it turns over.
    std::vector<double> spawnTimes;
};

} // namespace game
