#pragma once
// Copies the database's write-ahead log back into the database file on a thread of its own.
//
// A checkpoint syncs the disk twice, which takes milliseconds on a phone: done inside a write on
// the main thread it would stall a frame. Here it runs on a worker with its own connection, as
// a passive checkpoint, which never blocks the main thread's writes; the log restarts from its
// beginning at the next write after a checkpoint caught up. The worker starts at the first
// request and stops with the object.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace engine {

class Checkpointer {
public:
    explicit Checkpointer(std::filesystem::path database);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Asks for one checkpoint soon; requests made while one is pending merge. Cheap.
    void Request();

private:
    void Run();

    std::filesystem::path database_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace engine
