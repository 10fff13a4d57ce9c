#pragma once
// The shop's nine balls as templates built in code, for the tests' scene (assets/scene/shop.json
// holds the same nine for the game, and a test keeps them equal): each root carries the tag
// "Player", a trigger sphere of radius 1 (the same for every ball, so no ball plays harder than
// another) and the `Player` behaviour wired to its parts: the visible child
// "Visible" (spun by a `Rotate`, coloured by the power level), the "Shadow" and one particle
// effect for each of the seven power levels, "PowerLevel0" to "PowerLevel6", all inactive until
// the run controller switches one on. Some carry a "Trail".
#include "platform/core/scene.h"

#include <string>

namespace game {

inline constexpr int kShopBallCount = 9;

// "ShopBall0" to "ShopBall8".
std::string ShopBallTemplateName(int itemNo);

// The shop's picture of item `itemNo`'s ball: its shape and extras in the UI pass, in the
// ball's own colour, `scale` times the ball's size, turned a little to show its depth.
engine::TemplateNode ShopBallPicture(int itemNo, float scale);

// Adds the nine templates to `scene`. The colours of a new copy's ball and effects are the run
// controller's power-level colours at the time (white without a run controller).
void AddShopBallTemplates(engine::Scene& scene);

} // namespace game
