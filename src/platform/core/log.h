#pragma once
// The engine's debug log: plain text lines.
//
// Every line goes to stderr (unless muted) and to the listeners, so tests can read what the game
// logged without scraping a stream. Logging is main-thread only, like everything else.
#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

// Writes one line. The text must not end with a newline; one is added.
void Line(std::string_view text);

// A listener sees every later line until the returned id is removed.
using Listener = std::function<void(std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int id);

// Stops (or resumes) echoing lines to stderr; listeners still see them.
void SetEchoToStderr(bool echo);

} // namespace engine::log
