#include "platform/view/line_strip.h"

#include <algorithm>

namespace engine {

void LineStrip::AppendTo(DrawList& list) const {
    if (points_.size() < 2) return;
    auto& out = list.lines.AddSlot().points;
    // Grow geometrically: a trail gaining a point a frame must not reallocate every frame.
    if (out.capacity() < points_.size()) out.reserve(std::max(points_.size(), 2 * out.capacity()));
    out.assign(points_.begin(), points_.end());
}

} // namespace engine
