#pragma once
// Who calls the frames of a windowed run: a loop of ours on a desktop or phone, the browser's
// animation frames on the web.
#include <functional>

namespace engine {

// Calls `frame` once per displayed frame until it returns false.
// - Native: a plain loop; returns after the call that returned false.
// - Web: each animation frame of the page calls it, so the page stays responsive and is paced by
//   the browser. The call never returns to its caller, whose stack (and so every local it
//   holds) stays valid for `frame`; after the call that returned false the frames stop.
void RunFrames(const std::function<bool()>& frame);

} // namespace engine
