// The web page has no worker threads, and its database is held in exclusive locking mode (the
// browser's file system shares no memory between connections), so no second connection could
// copy the log back anyway. Requests are dropped: the write that takes the log to its limit
// copies it back on the main connection (`Database::OnCommit`), and closing the database copies
// the rest. A file system in memory makes that copy cheap.
#include "platform/store/checkpointer.h"

#include <utility>

namespace engine {

Checkpointer::Checkpointer(std::filesystem::path database) : database_(std::move(database)) {}

// The flags only record what was asked; nothing waits on them.
Checkpointer::~Checkpointer() {
    stopping_ = true;
}

void Checkpointer::Request() {
    requested_ = true;
}

void Checkpointer::Run() {}

} // namespace engine
