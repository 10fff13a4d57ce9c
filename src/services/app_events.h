#pragma once
// The social service's app-event log as the engagement services send to it: an event name and
// an optional value to sum. Every event is one debug-log line "app event <name>" (with
// " value <v>" when it has one), so the sending is visible wherever the game runs.
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct AppEvents {
    // Where the events go besides the log line; empty: the log line alone.
    std::function<void(std::string_view name, std::optional<double> value)> sink;
};

inline void SendAppEvent(engine::Scene& scene, std::string_view name,
                         std::optional<double> value = std::nullopt) {
    std::string line = "app event " + std::string(name);
    if (value) line += " value " + std::to_string(*value);
    engine::log::Line(line);
    if (auto& sink = scene.Service<AppEvents>().sink) sink(name, value);
}

} // namespace game
