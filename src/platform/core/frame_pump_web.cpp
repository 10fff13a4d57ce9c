#include "platform/core/frame_pump.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/stack.h>

namespace engine {
namespace {

const std::function<bool()>* current = nullptr;

// Each animation frame runs on a stack that starts below the frames of RunFrames' caller, which
// the page keeps: unwinding to the browser's event loop resets the stack pointer (C++ exception
// trampolines restore it on the way out), and a frame run from the top would write over the
// caller's locals that `frame` still uses.
EM_JS(void, StartAnimationFrames, (uintptr_t stackTop), {
    function tick() {
        var saved = stackSave();
        stackRestore(stackTop);
        var more = 0;
        try {
            if (Module.preMainLoop) Module.preMainLoop();
            more = _engine_run_frame();
            if (Module.postMainLoop) Module.postMainLoop();
        } finally {
            stackRestore(saved);
        }
        if (more) requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
});

} // namespace
} // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE int engine_run_frame() {
    return (*engine::current)() ? 1 : 0;
}

namespace engine {

void RunFrames(const std::function<bool()>& frame) {
    current = &frame;
    // A margin below this call's own frame, aligned as the stack must be.
    const uintptr_t top = (emscripten_stack_get_current() - 4096) & ~uintptr_t{15};
    StartAnimationFrames(top);
    emscripten_unwind_to_js_event_loop();
}

} // namespace engine
