#pragma once
// Checks the run's scene values that the run core would otherwise divide by or index with.
#include "platform/core/scene.h"

#include <string>

namespace game {

// Empty when the run's scene values are usable; otherwise one line per problem, each naming the
// object and the value: a missing run controller or track template, no colour themes, no
// encouraging texts, a ball without power-level effects or with more effects than
// powerLevelColors.
std::string ValidateRunScene(engine::Scene& scene);

} // namespace game
