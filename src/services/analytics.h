#pragma once
// The analytics services the game's behaviours call: the social service's app events and the
// attribution service's start.
//
// The application installs the desktop ones over the analytics log in the player's data dir
// before the scene loads; until then (tests, scenes made in code) the game runs on the same
// services over a log kept in memory, so a behaviour never has to ask whether there are any.
#include "platform/analytics/analytics_log.h"
#include "platform/analytics/attribution_service.h"
#include "platform/analytics/social_service.h"
#include "platform/core/scene.h"

#include <filesystem>
#include <memory>

namespace game {

struct AnalyticsSlot {
    std::unique_ptr<engine::AnalyticsLog> log;
    std::unique_ptr<engine::SocialService> social;
    std::unique_ptr<engine::AttributionService> attribution;
};

// Desktop services recording to `dataDir`/analytics.jsonl (memory only when `dataDir` is empty).
void InstallDesktopAnalytics(engine::Scene& scene, const std::filesystem::path& dataDir);

engine::SocialService& Social(engine::Scene& scene);
engine::AttributionService& Attribution(engine::Scene& scene);
// What was recorded in this launch, in order (see `engine::AnalyticsLog::Lines`).
const engine::AnalyticsLog& AnalyticsRecord(engine::Scene& scene);

} // namespace game
