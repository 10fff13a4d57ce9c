#pragma once
// Who calls the frames of a windowed run: a loop of ours on a desktop or phone, the browser's
// animation frames on the web.
#include <functional>

namespace engine {

// Calls `frame` once per displayed frame until it returns false.
// - Native: a plain loop; returns after the call that returned false.
// - Web: a loop too, each of whose turns waits for the page's next animation frame while the
//   browser runs its event loop (the page stays responsive and is paced by the browser); the
//   call returns, as natively, after the call that returned false.
void RunFrames(const std::function<bool()>& frame);

} // namespace engine
