// The web page has no threads: each job runs at once, on the main thread, in queue order (a job
// queued by a running job runs right after it), and the data dir is then synced to the
// browser's storage. The files are in memory until that sync, so a job costs the frame little.
#include "platform/mobile/disk_worker.h"

#include "platform/core/saved_files.h"

namespace engine {

DiskWorker::DiskWorker() = default;

DiskWorker::~DiskWorker() {
    stopping_ = true;
}

void DiskWorker::Queue(Job job) {
    jobs_.push_back(std::move(job));
    if (busy_) return; // the running job's loop below takes it
    busy_ = true;
    while (!jobs_.empty()) {
        Job next = std::move(jobs_.front());
        jobs_.pop_front();
        next();
    }
    busy_ = false;
    KeepSavedFiles();
}

void DiskWorker::Drain() {}

void DiskWorker::Loop() {}

} // namespace engine
