#pragma once
// A tap made by the game's own bots, as a player's would arrive: the pointer goes down at a
// screen point (pixels, origin top-left), seen by the next frame's input, and the tap is written
// to the trace as a "tap" line with that point (in the frame that made it).
#include "platform/core/input.h"
#include "platform/core/scene.h"

namespace game {

inline void BotTap(engine::Scene& scene, engine::Vec2 at) {
    scene.input().FeedPointerDown(at);
    if (engine::TraceSink* trace = scene.trace())
        trace->Event("tap", {{"x", double{at.x}}, {"y", double{at.y}}});
}

} // namespace game
