/*
 * Passes app events to the analytics log whether or not the service was started, and records the
 * start itself only once.
 */
#include "platform/analytics/desktop_social.h"

namespace engine {

void DesktopSocial::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    log_.Record("social", "start", std::nullopt, nullptr);
}

void DesktopSocial::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                const EventParameters* parameters) {
    log_.Record("social", name, valueToSum, parameters);
}

} // namespace engine
