#pragma once
// Registers the world effects as scene-data component types (built in the behaviours pass, but
// `Rotate` with the parts, so a behaviour's build finds it on another object of its tree; the
// values shown are the defaults, "required" marks a field without one):
//   TrailScript    { "lifetime": 5, "minimumVertexDistance": 0.1, "velocity": [0, 0, 0],
//                    "startWidth": 0.5, "endWidth": 0, "startColor": [1, 1, 1, 1],
//                    "endColor": [1, 1, 1, 0] }   needs a LineStrip on the same object
//   Rotate         { "rotationV3": [0, 0, 0], "enabled": true }
//   Move           { "movementSpeed": required }
//   CrashParticles { }                           its speed comes from the run controller
//   WaitAndDestroy { "waitTime": required }
//   PlusOne        { "textL": "." }              the object whose Label it shows
// Times, distances and widths cannot be negative.
#include "platform/data/component_registry.h"

namespace game {

void RegisterEffects(engine::ComponentRegistry& registry);

} // namespace game
