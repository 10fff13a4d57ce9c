#pragma once
// The attribution service on the desktop: its start is recorded by the analytics log with the
// configuration (the token masked), once per launch, and only with its component hosted on a
// scene object, as on a device.
#include "platform/analytics/analytics_log.h"
#include "platform/analytics/attribution_service.h"
#include "platform/core/behaviour.h"

namespace engine {

// The service's own component; its host object lives as long as the scene.
class AttributionComponent final : public Behaviour {};

class DesktopAttribution final : public AttributionService {
public:
    explicit DesktopAttribution(AnalyticsLog& log) : log_(log) {}

    void AddComponent(Object& host) override;
    void Start(const AttributionConfig& config) override;

    bool Started() const { return started_; }

private:
    AnalyticsLog& log_;
    Handle host_;
    bool started_ = false;
};

} // namespace engine
