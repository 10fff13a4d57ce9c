#pragma once
// The consent screen's scene-data type:
//   GDPR  on the consent screen's root. Object references: pages (at least 4: the code opens
//         0, 1 and 3), consentSwitchBGs (exactly 2, each with a MeshRenderer: analytics,
//         adverts), consentSwitches (exactly 2: the knobs, analytics, adverts). Values:
//         consentSwitchBGColors (exactly 2: off, on).
#include "platform/data/component_registry.h"

namespace game {

void RegisterConsent(engine::ComponentRegistry& registry);

} // namespace game
