// Lines held on a worker thread reach the log only when the main thread writes them.
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct Heard {
    std::vector<std::string> lines;
    int id = log::AddListener([this](std::string_view line) { lines.emplace_back(line); });
    ~Heard() { log::RemoveListener(id); }
};

TEST(LogHold, AWorkersLinesWaitForTheMainThreadAndKeepTheirOrder) {
    log::SetEchoToStderr(false);
    Heard heard;
    std::vector<std::string> held;
    std::thread worker([&] {
        log::HoldLines hold(held);
        log::Line("audio: first");
        log::Line("audio: second");
    });
    worker.join();
    log::Line("main: before");
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"main: before"}));
    log::WriteHeld(held);
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"main: before", "audio: first", "audio: second"}));
    log::SetEchoToStderr(true);
}

// The hold is of its own thread alone, and ends with it.
TEST(LogHold, OtherThreadsAndLaterLinesAreWrittenAtOnce) {
    log::SetEchoToStderr(false);
    Heard heard;
    std::vector<std::string> held;
    {
        log::HoldLines hold(held);
        std::thread other([] { log::Line("other thread"); });
        other.join();
        log::Line("held");
    }
    log::Line("after");
    EXPECT_EQ(held, (std::vector<std::string>{"held"}));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"other thread", "after"}));
    log::SetEchoToStderr(true);
}

} // namespace
} // namespace engine
