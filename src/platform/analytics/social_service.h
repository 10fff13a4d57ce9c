#pragma once
// The social service's app-event log, as the game uses it: start it once, then log named app
// events with an optional value to sum and optional text parameters. Results are never
// reported back; the game never waits for the service.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using EventParameters = std::map<std::string, std::string, std::less<>>;

class SocialService {
public:
    virtual ~SocialService() = default;

    // Starts the service (no callbacks, no application identifier from the game). Events
    // logged before it are kept all the same.
    virtual void Initialize() = 0;
    virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum = {},
                             const EventParameters* parameters = nullptr) = 0;

    // The service's own names of its standard level-achieved event and of its level parameter.
    virtual std::string_view LevelAchievedEvent() const = 0;
    virtual std::string_view LevelParameter() const = 0;
};

} // namespace engine
