#pragma once
// Every component type the scene data may name, from every module: the one place a module's
// types are added to the registry the loader uses (the game and the tests of its data).
#include "platform/data/component_registry.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry);

} // namespace game
