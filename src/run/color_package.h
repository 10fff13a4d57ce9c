#pragma once
// One level colour theme: the five colours a level is painted in.
#include "platform/core/math.h"

namespace game {

struct ColorPackage {
    engine::Color floorColor;       // floor tiles
    engine::Color floorShadowColor; // floor shadow faces, decorative sprites, speed streaks
    engine::Color obstacleColor;    // obstacles, menu buttons, the encouraging message
    engine::Color camColor;         // camera background and lower sky colour
    engine::Color camColor_Top;     // upper sky colour
};

} // namespace game
