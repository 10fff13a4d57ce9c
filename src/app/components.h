#pragma once
// Every component type the scene data may name, from every module: the one place a module's
// types are added to the registry the loader uses.
#include "platform/data/component_registry.h"

namespace app {

void RegisterComponents(engine::ComponentRegistry& registry);

} // namespace app
