#pragma once
// A polyline drawn as a ribbon facing the camera, with width and colour per point (trails).
// Whoever owns the points (a trail behaviour) rewrites them; the renderer draws all strips of a
// frame together.
#include "platform/core/behaviour.h"
#include "platform/render/draw_list.h"
#include "platform/view/drawable.h"

#include <vector>

namespace engine {

class LineStrip final : public Behaviour, public Drawable {
public:
    std::vector<LinePoint>& Points() { return points_; }
    const std::vector<LinePoint>& Points() const { return points_; }
    void AppendTo(DrawList& list) const override;

private:
    std::vector<LinePoint> points_;
};

} // namespace engine
