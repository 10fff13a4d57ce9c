#pragma once
// The engine's debug log: plain text lines.
//
// Every line goes to stderr (unless muted) and to the listeners, so tests can read what the game
// logged without scraping a stream. Logging is main-thread only, like everything else, except
// that a worker thread may hold its lines (HoldLines) for the main thread to write later.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

// Writes one line. The text must not end with a newline; one is added.
void Line(std::string_view text);

// A listener sees every later line until the returned id is removed.
using Listener = std::function<void(std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int id);

// Stops (or resumes) echoing lines to stderr; listeners still see them.
void SetEchoToStderr(bool echo);

// While one lives, the lines its thread writes are appended to `into` instead of being written
// (stderr and listeners untouched), so work done on a worker logs nothing out of turn; the main
// thread then writes them in order with Line(), or drops them when that work no longer counts.
class HoldLines {
public:
    explicit HoldLines(std::vector<std::string>& into);
    ~HoldLines();
    HoldLines(const HoldLines&) = delete;
    HoldLines& operator=(const HoldLines&) = delete;

private:
    std::vector<std::string>* previous_;
};

// Writes each of `lines` with Line(), in order, and empties it.
void WriteHeld(std::vector<std::string>& lines);

} // namespace engine::log
