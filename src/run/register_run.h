#pragma once
// The run core's scene-data types:
//   GameController  the run controller. Object references: uiCam, leftLevelLabel,
//                   rightLevelLabel, scoreLabel, trackPercentageBar, speedParticles,
//                   reviveCountDownLabel, encouragingTextLabel, gameOverPercentageLabel,
//                   crossPromoT, levelSelectionButtonBG (all optional), floorShadowColorSprites
//                   and menuBtnSprites (lists, optional). Templates: floorTemplate,
//                   obstacleTemplate, obstacleTemplateLong, gemGO, finishGO (required),
//                   landingParticles, gameOverParticles, gameOverParticles2,
//                   finishPlayerParticles, plusOneGO, gemCollectParticles (optional). Values:
//                   obstacleSpeed, startObstacleDistance (above 0), floorSpawnPosY,
//                   distanceForOnePoint (100), startTimescale (1); the shared materials by name
//                   floorMat, floorShadowMat, obstacleMat, skyBoxMat; powerLevelColors (one
//                   colour per power level); colorPackages (themes in level order, each five
//                   colours: floor, floor shadow, obstacle, camera, camera top); encouragingString
//                   (the texts, at least one).
//   Player          on the ball's root: playerGO (default: the root), playerGOChild,
//                   playerGOShadow, particles (one object per power level, at least one), and
//                   rotateScript (optional: the object whose Rotate spins the ball); paths inside
//                   the ball's template.
// Refused at load with the file and place: an empty theme list, a theme of other than five
// colours, no texts, no power-level colours or effects. That the ball's effects do not outnumber
// the colours is checked once the scene stands (`ValidateRunScene`).
#include "platform/data/component_registry.h"

namespace game {

void RegisterRun(engine::ComponentRegistry& registry);

} // namespace game
