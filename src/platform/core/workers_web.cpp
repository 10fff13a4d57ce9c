#include "platform/core/workers.h"

namespace engine {

std::launch WorkerLaunch() {
    return std::launch::deferred; // a page has no threads
}

} // namespace engine
