#pragma once
// Registers the ball shop as a scene-data component type (built in the behaviours pass; every
// field is required):
//   BallShop { "ballTemplates": ["ShopBall0", ...],     one template per item
//              "percentageContainers": ["Shop/Item0/Container", ...],   decides the item count
//              "percentageArray": [...], "requirementStrings": ["REACH LEVEL 3", ...],
//              "unlockableArray": [...], "questionMarkArray": [...],   one entry per item
//              "requirementPopup": "...", "requirementPopupLabel": "...",
//              "requirementPopupLabel2": "...", "requirementBar": "...", "equipBG": "..." }
// There are at most 100 items, and every per-item list has at least one entry per item.
#include "platform/data/component_registry.h"

namespace game {

void RegisterShop(engine::ComponentRegistry& registry);

} // namespace game
