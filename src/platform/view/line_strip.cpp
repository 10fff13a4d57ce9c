#include "platform/view/line_strip.h"

namespace engine {

void LineStrip::AppendTo(DrawList& list) const {
    if (points_.size() < 2) return;
    list.lines.AddSlot().points = points_;
}

} // namespace engine
