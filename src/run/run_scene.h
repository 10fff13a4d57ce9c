#pragma once
// The run's scene built in code: the cameras and sky, the run's labels and progress bar, the run
// controller with its templates, tuning values, colour themes and texts, and the ball.
//
// This is the scene the benchmark and the tests play; the game loads the same from
// assets/scene/run.json, and a test holds the two to the same rounds. Its values are the ones the
// data carries; only its effects leave by a plain timer where the data uses the effect
// behaviours, and its score and result labels are the menus' in the data. Tuning values already
// set on the scene (`Scene::SetTuning`) override the defaults: "obstacleSpeed",
// "startObstacleDistance", "floorSpawnPosY", "distanceForOnePoint", "startTimescale".
#include "platform/core/scene.h"

namespace game {

// Adds the templates and objects to `scene` inside one load, so every creation step runs (the
// run controller's first) before `BuildRunScene` returns and before any first-run step.
void BuildRunScene(engine::Scene& scene);

} // namespace game
