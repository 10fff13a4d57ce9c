#pragma once
// The component types of the device-services subsystem: "AttributionStarter" (no fields).
#include "platform/data/component_registry.h"

namespace game {

void RegisterServices(engine::ComponentRegistry& registry);

} // namespace game
