/*
 * Picks the std::async policy that starts work on another thread.
 */
#include "platform/core/workers.h"

namespace engine {

std::launch WorkerLaunch() {
    return std::launch::async;
}

} // namespace engine
