#pragma once
// Implemented by every scene component that shows something: it appends its part of the
// frame's picture to the draw list.
#include "platform/render/draw_list.h"

namespace engine {

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void AppendTo(DrawList& list) const = 0;
};

// Fills `list` (cleared first) with every live, enabled drawable of the scene, the cameras and
// the sky. Needs no graphics context: headless runs and tests can look at what would be drawn.
class Scene;
void CollectDrawList(Scene& scene, DrawList& list);

} // namespace engine
