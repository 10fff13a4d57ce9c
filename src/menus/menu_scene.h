#pragma once
// The whole scene for the tests, with the run's and the shop's parts built in code: the run's
// scene (`BuildRunScene`), the shop's (`BuildShopScene`) and the menus' scene data
// (assets/scene/menus.json) loaded over them, as one load, so every creation step runs once all
// are there. The game itself loads all three parts from data (assets/manifest.json); tests hold
// the data to this scene.
//
// The run controller is handed the menu objects that the run's scene data names too: its score
// label (ScoreAnchor/ScoreLabel, whose anchor places the run's and the menu's
// score), its result label (GameOverScreen/ResultLabel), the theme-tinted frames of the menu
// buttons (every "Frame" of a "Button"; menuBtnSprites) and the level-selection backdrop
// (LevelSelectionScreen/Backdrop; levelSelectionButtonBG). The code-built labels they replace
// are removed.
#include "platform/core/scene.h"

#include <filesystem>

namespace game {

// Throws engine::LoadError (file and place named) when the menus' data is broken.
void BuildRunSceneWithMenus(engine::Scene& scene,
                            const std::filesystem::path& assetsDir = GAME_ASSETS_DIR);

} // namespace game
