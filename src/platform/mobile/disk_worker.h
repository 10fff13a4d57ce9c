#pragma once
// One thread that does the desktop services' disk writes, so that no write makes a frame wait.
//
// Contract:
// - Jobs run one at a time, in the order they were queued, on the worker's own thread; a job
//   touches only what it was given (never the scene, the log or another service's state) and
//   hands anything the game should hear to `Scene::answers()`.
// - The destructor runs every job still queued, then joins: what was asked before exit lands.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class DiskWorker {
public:
    using Job = std::function<void()>;

    DiskWorker();
    ~DiskWorker();
    DiskWorker(const DiskWorker&) = delete;
    DiskWorker& operator=(const DiskWorker&) = delete;

    void Queue(Job job);
    // Blocks until every job queued before this call has run (tests, and shutdown order).
    void Drain();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace engine
