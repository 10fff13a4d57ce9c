/*
 * Keeps one log and the two services writing to it in a slot on the scene. The accessors go
 * through Slot, which installs a set kept in memory on first use if none is there.
 */
#include "services/analytics.h"

#include "platform/analytics/desktop_attribution.h"
#include "platform/analytics/desktop_social.h"

namespace game {
namespace {

AnalyticsSlot& Slot(engine::Scene& scene) {
    AnalyticsSlot& slot = scene.Service<AnalyticsSlot>();
    if (!slot.log) InstallDesktopAnalytics(scene, {});
    return slot;
}

} // namespace

void InstallDesktopAnalytics(engine::Scene& scene, const std::filesystem::path& dataDir) {
    AnalyticsSlot& slot = scene.Service<AnalyticsSlot>();
    // The services are built on a reference to the log, so they must go before it is replaced.
    slot.social.reset();
    slot.attribution.reset();
    slot.log = std::make_unique<engine::AnalyticsLog>(scene, dataDir);
    slot.social = std::make_unique<engine::DesktopSocial>(*slot.log);
    slot.attribution = std::make_unique<engine::DesktopAttribution>(*slot.log);
}

engine::SocialService& Social(engine::Scene& scene) {
    return *Slot(scene).social;
}

engine::AttributionService& Attribution(engine::Scene& scene) {
    return *Slot(scene).attribution;
}

const engine::AnalyticsLog& AnalyticsRecord(engine::Scene& scene) {
    return *Slot(scene).log;
}

} // namespace game
