#pragma once
// The scene-data types of the desktop services' overlays: RatingCard and LeaderboardScreen
// (fields in rating_card.h and leaderboard_screen.h).
#include "platform/data/component_registry.h"

namespace engine {

void RegisterMobileComponents(ComponentRegistry& registry);

} // namespace engine
