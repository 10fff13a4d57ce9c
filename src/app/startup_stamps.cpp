/*
 * Collects named wall-clock times in one process-wide list and writes them to stderr as a single
 * line. The environment is read once, when one of these functions is first called, and that answer
 * holds for the rest of the process.
 */
#include "app/startup_stamps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace app::startup {
namespace {

struct Stamps {
    bool on = std::getenv("GAME_STARTUP_STAMPS") != nullptr;
    bool printed = false;
    std::mutex mutex;
    // Keeps the pointers as given, so a phase's text must outlive the printing.
    std::vector<std::pair<const char*, long long>> marks;
};

Stamps& stamps() {
    static Stamps s;
    return s;
}

long long NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

void Mark(const char* phase) {
    Stamps& s = stamps();
    if (!s.on) return;
    // Taken before the lock, so a wait for another thread does not shift the time; marks of racing
    // threads may then be listed slightly out of order.
    const long long now = NowMicros();
    std::lock_guard lock(s.mutex);
    s.marks.emplace_back(phase, now);
}

bool On() {
    return stamps().on;
}

void Print() {
    Stamps& s = stamps();
    if (!s.on) return;
    std::lock_guard lock(s.mutex);
    if (s.printed) return;
    s.printed = true;
    std::string line = "startup:";
    for (const auto& [phase, micros] : s.marks)
        line += std::string(" ") + phase + " " + std::to_string(micros);
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace app::startup
