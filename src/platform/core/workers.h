#pragma once
// Work the app would hand to a thread of its own: a desktop or phone runs it on one, a web page
// (which has no threads) runs it when its result is first asked for.
#include <future>

namespace engine {

// std::launch::async where worker threads exist, else std::launch::deferred.
std::launch WorkerLaunch();

} // namespace engine
