#pragma once
// The scene-data types of the ads subsystem: "AdController" (no fields: its ad unit
// identifiers and key are settings, read through the ad layer).
#include "platform/data/component_registry.h"

namespace game {

void RegisterAds(engine::ComponentRegistry& registry);

} // namespace game
