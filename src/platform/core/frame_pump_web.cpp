#include "platform/core/frame_pump.h"

#include <emscripten.h>

namespace engine {
namespace {

void Step(void* arg) {
    const auto& frame = *static_cast<const std::function<bool()>*>(arg);
    if (!frame()) emscripten_cancel_main_loop();
}

} // namespace

void RunFrames(const std::function<bool()>& frame) {
    // 0 frames per second: requestAnimationFrame. The last argument unwinds the caller without
    // returning, keeping its stack, so `frame` may go on using the caller's locals.
    emscripten_set_main_loop_arg(Step, const_cast<std::function<bool()>*>(&frame), 0, 1);
}

} // namespace engine
