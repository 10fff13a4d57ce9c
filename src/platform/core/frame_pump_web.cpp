#include "platform/core/frame_pump.h"

#include <emscripten.h>

namespace engine {
namespace {

// Waits for the page's next animation frame, the browser's event loop running meanwhile (the
// build's asyncify keeps this call's stack, and its callers', while it waits). A hidden tab gets
// no animation frames, so the game waits there until the tab is shown again.
EM_ASYNC_JS(void, NextAnimationFrame, (),
            { await new Promise(function(resolve) { requestAnimationFrame(resolve); }); });

// The page's hooks around each frame (page.js), for its status line and the first frame's time.
EM_JS(void, BeforeFrame, (), {
    if (Module.preMainLoop) Module.preMainLoop();
});
EM_JS(void, AfterFrame, (), {
    if (Module.postMainLoop) Module.postMainLoop();
});

} // namespace

void RunFrames(const std::function<bool()>& frame) {
    for (;;) {
        NextAnimationFrame();
        BeforeFrame();
        bool more = frame();
        AfterFrame();
        if (!more) return;
    }
}

} // namespace engine
