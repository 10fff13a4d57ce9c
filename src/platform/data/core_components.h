#pragma once
// Registers the scene-data types of the engine core:
//   BoxCollider    { "center": [0, 0, 0], "size": [1, 1, 1], "reportsContacts": false }
//   SphereCollider { "center": [0, 0, 0], "radius": 0.5,      "reportsContacts": false }
// (the values shown are the defaults). Both are parts (`BuildPass::Parts`).
#include "platform/data/component_registry.h"

namespace engine {

void RegisterCoreComponents(ComponentRegistry& registry);

} // namespace engine
