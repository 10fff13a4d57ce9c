#pragma once
// The whole scene while the run's and the shop's scenes are still built in code: the run's scene
// (`BuildRunScene`), the shop's (`BuildShopScene`) and the menus' scene data
// (assets/scene/menus.json) loaded over them, as one load, so every creation step runs once all
// are there.
//
// The run controller is handed the menu objects that the run's own scene data will name once it
// exists: its score label (ScoreAnchor/ScoreLabel, whose anchor places the run's and the menu's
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
