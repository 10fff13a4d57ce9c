/*
 * Keeps a head at points[0] followed by recorded points, newest first, and copies them to the
 * strip after each frame. Points are added and removed in both vectors together, so spawnTimes
 * stays one entry shorter than points. Created must run first, because AfterFrame writes
 * points[0].
 */
#include "effects/trail_script.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/view/line_strip.h"

namespace game {

void TrailScript::Created() {
    line = object().Get<engine::LineStrip>();
    if (!line) {
        engine::log::Line("TrailScript on \"" + object().Name() +
                          "\": no LineStrip on the object, the trail is not drawn");
    }
    points.assign(1, object().Position());
    spawnTimes.clear();
}

void TrailScript::AfterFrame() {
    const engine::Vec3 here = object().Position();
    Expire(time().ScaledTime());
    // Drifting before recording leaves a point added this frame exactly at the object until the
    // next frame.
    Drift(time().DeltaTime());
    Record(here);
    points[0] = here;
    Draw();
}

void TrailScript::AddPoint(engine::Vec3 position) {
    points.insert(points.begin() + 1, position);
    spawnTimes.insert(spawnTimes.begin(), time().ScaledTime());
}

void TrailScript::RemovePoint() {
    spawnTimes.pop_back();
    points.pop_back();
}

// The oldest time is at the back, so the loop can stop at the first survivor; spawnTimes runs out
// before the head could be popped.
void TrailScript::Expire(double now) {
    while (!spawnTimes.empty() && now > spawnTimes.back() + double{lifetime})
        RemovePoint();
}

void TrailScript::Drift(float deltaTime) {
    const engine::Vec3 offset = -velocity * deltaTime;
    for (size_t i = 1; i < points.size(); ++i)
        points[i] += offset;
}

void TrailScript::Record(engine::Vec3 position) {
    if (points.size() < 2 || Length(position - points[1]) > minimumVertexDistance)
        AddPoint(position);
}

void TrailScript::Draw() {
    if (!line) return;
    std::vector<engine::LinePoint>& out = line->Points();
    out.resize(points.size());
    // A lone head divides by 1, avoiding 0/0. With five points last is 4, so index 2 gets along
    // 0.5 and, by default, width 0.25.
    const float last = points.size() > 1 ? static_cast<float>(points.size() - 1) : 1.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float along = static_cast<float>(i) / last;
        out[i].position = points[i];
        out[i].width = startWidth + (endWidth - startWidth) * along;
        out[i].color = engine::Lerp(startColor, endColor, along);
    }
}

} // namespace game
