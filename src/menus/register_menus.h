#pragma once
// Registers the menus' scene-data component types (both built in the behaviours pass):
//
//   CustomButton   { "myTapEvent": [ { "target": "MenuController", "handler": "SelectLevel",
//                                      "arg": 3 }, ... ] }      default: no actions
//
//   MenuController { every field of `MenuController` marked "scene", by its own name }
//     Object references (scene paths). Required: startMenu, scoreLabel, bestScoreLabel,
//     finishScreen, finish_levelXLabel, finish_completeLabel, gameOver_screen,
//     gameOver_secondChance, gameOver_secondChanceBG, gameOver_newGame,
//     gameOver_countDownLabel, levelSelectionGO, levelSelection, leftSelector, rightSelector,
//     levelSelectionLabel, menu_levelSelectionButton, levelSelectionHighlight, tapToPlayText,
//     vibrateSpriteR, startGameCollider, gameModeBtn, gameModeButtonLabel. Optional (screens of
//     other parts of the game, or values with a fallback): uiCam (default: the scene's UI
//     camera), comingSoonText, ballShopGO, shopExclamation, gdprPopup, gdprExclamation,
//     gemCountLabel, progressBarContainer.
//     Lists of references: menuBtns (at least 4), menuBtnsAll, vibrateSprites (at least 2),
//     levelSelectionButtonBGs, levelSelectionButtonLocks, levelSelectionButtonNumbers (20 each).
//     Values: levelSelectionButtonColors (at least 2 colours), gameModeStrings (2 texts),
//     tapticEnabled (default false: a saved choice comes back as it was left), iTunesLink
//     (default "").
//   Every "...Label", "...Text" and number reference must name an object with a Label, every
//   sprite renderer (gameOver_secondChanceBG, levelSelectionButtonBGs) one with a MeshRenderer.
//
// `ClearSavedState` is deliberately not a scene-data type: it wipes all progress, and only the
// command line's --wipe-saved-state reaches it.
#include "platform/data/component_registry.h"

namespace game {

void RegisterMenus(engine::ComponentRegistry& registry);

} // namespace game
