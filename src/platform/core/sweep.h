#pragma once
// Exact geometric tests behind the physics: swept contact tests and ray casts.
//
// Every swept test takes the motion of one shape's centre relative to the other's as the segment
// `from` -> `to` (t from 0 to 1), with the other shape centred at the origin. Two shapes touch
// when the distance between them is at most `kTouchSlop`, so faces that just meet count.
// NOTE: the box tests treat boxes as axis-aligned; the physics keeps every box aligned with the
// world axes.
#include "platform/core/math.h"

#include <optional>

namespace engine {

// Absolute tolerance, in world units, under which a gap counts as touching.
inline constexpr float kTouchSlop = 1e-4f;

// Clips the ray `origin + t * direction` to the box [-half, half] within [tEnter, tExit].
// Returns false (leaving the interval undefined) if no part of it lies in the box.
bool ClipToBox(Vec3 origin, Vec3 direction, Vec3 half, float& tEnter, float& tExit);

// Boxes: `half` is the sum of both boxes' half extents (the Minkowski sum).
bool SweptBoxTouch(Vec3 from, Vec3 to, Vec3 half);
// Spheres: `radius` is the sum of both radii.
bool SweptSphereTouch(Vec3 from, Vec3 to, float radius);
// A sphere of `radius` whose centre moves along the segment, against the box [-half, half].
// Corners and edges are rounded: a centre passing a corner diagonally outside the radius misses.
bool SweptSphereBoxTouch(Vec3 from, Vec3 to, Vec3 half, float radius);

// Squared distance from `p` to the box [-half, half]; 0 inside.
float BoxDistanceSquared(Vec3 p, Vec3 half);

// Ray casts: `direction` must be normalized. The distance along the ray to the first point
// inside the shape within `maxDistance`; 0 when the origin is already inside.
std::optional<float> RayBox(Vec3 origin, Vec3 direction, Vec3 center, Vec3 half, float maxDistance);
std::optional<float> RaySphere(Vec3 origin, Vec3 direction, Vec3 center, float radius,
                               float maxDistance);

} // namespace engine
