/*
 * Widens each strip of points into a ribbon facing the camera. Build empties both arrays, then
 * AddStrip appends one strip at a time, offsetting its indices by the vertices already there.
 * FirstDirection gives a strip its starting direction and rejects one that has none.
 */
#include "platform/render/line_strip_builder.h"

#include "platform/render/camera_math.h"

namespace engine {
namespace {

constexpr float kTiny = 1e-6f;

Vec3 TowardsEye(const CameraView& camera, Vec3 point) {
    if (camera.projection == Projection::Orthographic) return -CameraForward(camera);
    Vec3 d = camera.position - point;
    // A point at the eye itself has no direction to it, so the view axis stands in.
    return Length(d) > kTiny ? Normalized(d) : -CameraForward(camera);
}

} // namespace

void LineStripBuilder::Build(const ReusedList<LineStripItem>& strips, const CameraView& camera) {
    vertices_.clear();
    indices_.clear();
    for (const LineStripItem& strip : strips)
        AddStrip(strip.points, camera);
}

bool LineStripBuilder::FirstDirection(const std::vector<LinePoint>& points, Vec3& direction) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        Vec3 d = points[i].position - points[i - 1].position;
        if (Length(d) > kTiny) {
            direction = Normalized(d);
            return true;
        }
    }
    return false;
}

void LineStripBuilder::AddStrip(const std::vector<LinePoint>& points, const CameraView& camera) {
    Vec3 direction;
    // With a starting direction found ahead, points repeated at the front of a strip still get a
    // side.
    if (points.size() < 2 || !FirstDirection(points, direction)) return;
    const std::size_t n = points.size();
    const Vec3 cameraRight = camera.rotation * Vec3{1, 0, 0};
    auto base = static_cast<std::uint32_t>(vertices_.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Direction at a point: across its neighbours, so joints bend smoothly.
        Vec3 across = points[std::min(i + 1, n - 1)].position - points[i > 0 ? i - 1 : 0].position;
        // Where the neighbours coincide, as when a line doubles back, the previous direction
        // stays.
        if (Length(across) > kTiny) direction = Normalized(across);
        Vec3 side = Cross(direction, TowardsEye(camera, points[i].position));
        // A line running straight at the eye gives a zero cross product.
        side = Length(side) > kTiny ? Normalized(side) : cameraRight;
        Vec3 half = side * (points[i].width * 0.5f);
        vertices_.push_back({points[i].position + half, points[i].color});
        vertices_.push_back({points[i].position - half, points[i].color});
    }
    for (std::uint32_t s = 0; s + 1 < n; ++s) {
        // With base 10 and s = 1, a is 12: triangles 12, 13, 14 and 13, 15, 14.
        std::uint32_t a = base + 2 * s;
        indices_.insert(indices_.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
}

} // namespace engine
