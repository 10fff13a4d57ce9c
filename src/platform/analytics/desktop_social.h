#pragma once
// The social service on the desktop: every app event (and the start) recorded by the analytics
// log. Its standard level-achieved event and level parameter are "level_achieved" and "level".
#include "platform/analytics/analytics_log.h"
#include "platform/analytics/social_service.h"

namespace engine {

class DesktopSocial final : public SocialService {
public:
    explicit DesktopSocial(AnalyticsLog& log) : log_(log) {}

    void Initialize() override;
    void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                     const EventParameters* parameters) override;
    std::string_view LevelAchievedEvent() const override { return "level_achieved"; }
    std::string_view LevelParameter() const override { return "level"; }

    bool Initialized() const { return initialized_; }

private:
    AnalyticsLog& log_;
    bool initialized_ = false;
};

} // namespace engine
