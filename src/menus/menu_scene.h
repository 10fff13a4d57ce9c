#pragma once
// The menu screens built in code: main menu with its settings column and start area, finish
// banner, game-over screen, level selection and the ball shop's frame, with the menu controller
// wired to them and every button bound by handler name.
//
// This is the menu scene the headless runs and the tests play until the scenes load from data;
// its layout and texts are the ones the data files carry.
//
// Layout: every screen lies in the UI camera's view, inside |x| <= 2.45 and |y| <= 4.4, which
// stays on screen from 9:16 to 9:21 and on tablets with the cameras as the run controller fits
// them. Buttons lie nearer the UI camera than the start area behind them, so a tap on a button
// never starts a round. Every text is white on a dark plate or over a dark veil, whatever the
// colour theme; every tappable area is at least 0.9 units on a side.
#include "platform/core/scene.h"

namespace game {

// Adds the menu objects to a scene that already holds the run's scene (`BuildRunScene`), inside
// one load, so the menu controller's creation step has run when this returns. It also takes
// the run's score label, result label and progress bar into the menu layout and hands the run
// controller the menu's theme-tinted button frames.
void BuildMenuScene(engine::Scene& scene);

} // namespace game
