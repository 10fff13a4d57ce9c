/*
 * Calls the frame back to back; any pacing is the callback's.
 */
#include "platform/core/frame_pump.h"

namespace engine {

void RunFrames(const std::function<bool()>& frame) {
    while (frame()) {
    }
}

} // namespace engine
