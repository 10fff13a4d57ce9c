/*
 * Sends each log line to stderr and the listeners, or into a vector while the calling thread holds
 * its lines. State is one instance shared by the program, while held is separate per thread, so a
 * hold on one thread leaves the others writing.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine::log {
namespace {

struct State {
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
    bool echo = true;
};

State& state() {
    static State s;
    return s;
}

thread_local std::vector<std::string>* held = nullptr;

} // namespace

void Line(std::string_view text) {
    if (held) {
        held->emplace_back(text);
        return;
    }
    State& s = state();
    if (s.echo) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    // A listener may remove itself while being called: walk a copy.
    auto listeners = s.listeners;
    for (auto& [id, listener] : listeners) {
        listener(text);
    }
}

int AddListener(Listener listener) {
    State& s = state();
    s.listeners.emplace_back(s.nextId, std::move(listener));
    // Ids only grow, so a removed listener's id is not handed out again.
    return s.nextId++;
}

void RemoveListener(int id) {
    auto& l = state().listeners;
    std::erase_if(l, [id](const auto& entry) { return entry.first == id; });
}

void SetEchoToStderr(bool echo) {
    state().echo = echo;
}

} // namespace engine::log

namespace engine::log {

HoldLines::HoldLines(std::vector<std::string>& into) : previous_(held) {
    held = &into;
}

HoldLines::~HoldLines() {
    // Brings back the outer hold, so nested holds must end innermost first.
    held = previous_;
}

void WriteHeld(std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        Line(line);
    lines.clear();
}

} // namespace engine::log
