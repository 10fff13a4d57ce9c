#pragma once
// Every component type the scene data may name, from every module: the one place a module's
// types are added to the registry the loader uses. It knows every module and no module needs
// it: the app, the tests of the game and the benchmarks load the scene through it.
#include "platform/data/component_registry.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry);

} // namespace game
