#pragma once
// The shop's part of the scene built in code, for the tests (assets/scene/shop.json holds the
// same for the game, and a test keeps them equal): the nine ball templates and the shop screen,
// laid out for a portrait phone in the UI camera's view (10 units high, centred on x = 0, in
// front of the world between the UI camera and z = 0).
//
// The screen's root object "BallShop" carries the `BallShop` behaviour, starts active (so its
// creation sets the instance before the run controller's first-run step) and waits at local
// x = -25 until the menu slides it in. Objects the menu refers to:
//   "BallShop"                the shop root the shop button opens and closes
//   "BallShop/Header/GemCountLabel"  the gem count label ("X 12")
// Its back button calls "BallShopBtnPressed" on the object `menuControllerPath`.
// Each item's button "BallShop/Item<i>" calls "ShopItemPressed" with i; the popup's full-screen
// blocker "BallShop/RequirementPopup/Blocker" calls "HideRequirementPopup".
#include "platform/core/scene.h"

#include <string>

namespace game {

struct ShopSceneOptions {
    std::string menuControllerPath = "MenuController";
};

// The requirement text of each item, as the popup shows it.
const std::string& ShopRequirementText(int itemNo);

// Adds the templates, then makes the screen inside one load: the shop's creation and enable
// steps run before this returns. Build it after the run controller exists, so its first
// enabling evaluates the unlock rules.
void BuildShopScene(engine::Scene& scene, const ShopSceneOptions& options = {});

} // namespace game
