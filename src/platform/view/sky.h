#pragma once
// A vertical sky gradient behind the world, carried by any object (usually the world camera).
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/view/drawable.h"

#include <optional>

namespace engine {

class Sky final : public Behaviour, public Drawable {
public:
    Sky(Color bottom, Color top) : bottom(bottom), top(top) {}
    void AppendTo(DrawList& list) const override { list.sky = {true, bottom, top, middle}; }

    Color bottom;
    Color top;
    std::optional<Color> middle;
};

} // namespace engine
