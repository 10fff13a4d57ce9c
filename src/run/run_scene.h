#pragma once
// The run's scene built in code: the cameras and sky, the run's labels and progress bar, the run
// controller with its templates, tuning values, colour themes and texts, and the ball.
//
// This is the scene the headless runs, the benchmark and the tests play until the scene loads
// from data; its values are the ones the data files carry. Tuning values already set on the
// scene (`Scene::SetTuning`) override the defaults: "obstacleSpeed", "startObstacleDistance",
// "floorSpawnPosY", "distanceForOnePoint", "startTimescale".
#include "platform/core/scene.h"

namespace game {

// Adds the templates and objects to `scene` inside one load, so every creation step runs (the
// run controller's first) before `BuildRunScene` returns and before any first-run step.
void BuildRunScene(engine::Scene& scene);

} // namespace game
