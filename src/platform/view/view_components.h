#pragma once
// The scene-data types of the view components: Camera, Materials, MeshRenderer, Label,
// ParticleEffect, Sky and LineStrip (field names and formats in view_components.cpp).
#include "platform/data/component_registry.h"

namespace engine {

void RegisterViewComponents(ComponentRegistry& registry);

} // namespace engine
