#pragma once
// Turns line strips into camera-facing ribbons of triangles, all strips into one vertex and one
// index array so they draw in a single call. Needs no graphics context.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/camera_view.h"
#include "platform/render/draw_list.h"

namespace engine {

struct ColorVertex {
    Vec3 position;
    Color color;
};

class LineStripBuilder {
public:
    // Replaces the output with the ribbons of `strips` as seen from `camera`. Each point becomes
    // two vertices, `width` apart across the strip; segments of zero length are skipped over
    // when picking directions.
    void Build(const ReusedList<LineStripItem>& strips, const CameraView& camera);

    const std::vector<ColorVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }

private:
    void AddStrip(const std::vector<LinePoint>& points, const CameraView& camera);
    static bool FirstDirection(const std::vector<LinePoint>& points, Vec3& direction);

    std::vector<ColorVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace engine
