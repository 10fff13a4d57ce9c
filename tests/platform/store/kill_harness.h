#pragma once
// Kills a process that is writing saved values at random moments and checks, after each kill,
// that every write it had acknowledged is in the file. Shared by the kill test and the
// tools/store-kill-soak run; needs no test framework.
#include "platform/store/store.h"

#include "../../support/log_capture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace engine::test {

struct KillReport {
    int kills = 0;
    int64_t acknowledged = 0; // counter values acknowledged over all rounds
    int failures = 0;         // rounds after which an acknowledged write was missing or damaged
    std::string firstFailure;
};

// Child: counts on from the stored counter forever. Each step writes the counter, then an array
// filled with it, then acknowledges the counter on `ackFd`.
[[noreturn]] inline void RunCountingWriter(const std::filesystem::path& dir, int ackFd) {
    log::SetEchoToStderr(false);
    auto store = Store::Open(dir);
    int64_t counter = store->GetLong("KillCounter", 0);
    std::vector<int32_t> items(100);
    for (;;) {
        ++counter;
        store->SetLong("KillCounter", counter);
        std::fill(items.begin(), items.end(), static_cast<int32_t>(counter));
        store->SetIntArray("KillItems", items);
        if (write(ackFd, &counter, sizeof counter) != sizeof counter) _exit(1);
    }
}

// Reads acknowledgements until `count` arrived (count < 0: until the writer is gone); returns the
// last one, or `last` if none came.
inline int64_t ReadAcks(int fd, int count, int64_t last) {
    for (int n = 0; count < 0 || n < count; ++n) {
        int64_t value = 0;
        size_t got = 0;
        while (got < sizeof value) {
            const ssize_t r = read(fd, reinterpret_cast<char*>(&value) + got, sizeof value - got);
            if (r <= 0) return last;
            got += static_cast<size_t>(r);
        }
        last = value;
    }
    return last;
}

inline void SpinFor(std::chrono::microseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
    }
}

// What the file holds after a kill, checked against the last acknowledged counter.
inline std::string CheckAfterKill(const std::filesystem::path& dir, int64_t acknowledged) {
    LogCapture logs; // a kill must leave nothing to complain about
    auto store = Store::Open(dir);
    const int64_t counter = store->GetLong("KillCounter", 0);
    const std::vector<int32_t> items = store->GetIntArray("KillItems", 0, 100);
    const bool itemsWhole =
        items.size() == 100 &&
        std::all_of(items.begin(), items.end(), [&](int32_t v) { return v == items.front(); });
    if (!store->IsPersistent() || !logs.Lines().empty()) {
        return "store logged: " + (logs.Lines().empty() ? std::string("?") : logs.Lines()[0]);
    }
    if (counter < acknowledged || items.front() < acknowledged || !itemsWhole ||
        counter - items.front() > 1 || counter - items.front() < 0) {
        return "acknowledged " + std::to_string(acknowledged) + ", file holds counter " +
               std::to_string(counter) + " and items " + std::to_string(items.front());
    }
    return {};
}

// Runs `kills` rounds on `dir`. Each round forks a counting writer, kills it with SIGKILL after
// a random number of acknowledgements (0 to maxAcks, so some kills land during start-up) plus a
// random delay of up to 300 us, and checks the file.
inline KillReport RunKillRounds(const std::filesystem::path& dir, int kills, int maxAcks,
                                uint32_t seed) {
    std::mt19937 random(seed);
    KillReport report;
    int64_t acknowledged = 0;
    for (int round = 0; round < kills; ++round) {
        const int acks = std::uniform_int_distribution<int>(0, maxAcks)(random);
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300)(random));
        int fds[2];
        if (pipe(fds) != 0) return report;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            RunCountingWriter(dir, fds[1]);
        }
        close(fds[1]);
        const int64_t before = acknowledged;
        acknowledged = ReadAcks(fds[0], acks, acknowledged);
        SpinFor(delay);
        kill(child, SIGKILL);
        acknowledged = ReadAcks(fds[0], -1, acknowledged); // sent before the kill
        close(fds[0]);
        waitpid(child, nullptr, 0);
        report.kills++;
        report.acknowledged += acknowledged - before;
        const std::string failure = CheckAfterKill(dir, acknowledged);
        if (!failure.empty() && report.failures++ == 0) {
            report.firstFailure = "kill " + std::to_string(round + 1) + ": " + failure;
        }
    }
    return report;
}

} // namespace engine::test
