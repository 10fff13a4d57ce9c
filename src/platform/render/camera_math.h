#pragma once
// Camera projections as pure math: the matrices the renderer draws with and the screen-point ray
// and world-to-screen projection that game code calls. Needs no graphics context, so headless
// runs give the same answers as a window.
//
// Screen points are in drawable pixels with the origin at the top-left corner and y down, the
// same convention as the pointer positions in FrameInput.
#include "platform/core/math.h"
#include "platform/render/camera_view.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
    Vec3 At(float distance) const { return origin + direction * distance; }
};

// World to view space (OpenGL convention: the camera at the origin looking down -z).
Mat4 ViewMatrix(const CameraView& camera);

// View to clip space for a screen of the given size (width / height is the aspect ratio).
Mat4 ProjectionMatrix(const CameraView& camera, Vec2 screenSize);

// ProjectionMatrix * ViewMatrix.
Mat4 ViewProjectionMatrix(const CameraView& camera, Vec2 screenSize);

// The camera's viewing direction in world space (its local +z).
Vec3 CameraForward(const CameraView& camera);

// The ray from the near plane through a screen point. For a perspective camera the rays fan out
// from the camera position; for an orthographic one they are parallel to the view direction.
Ray ScreenPointToRay(const CameraView& camera, Vec2 screenPoint, Vec2 screenSize);

// A world point's screen position: x and y in pixels (top-left origin), z its distance in front
// of the camera along the view direction, in world units.
// NOTE: a point behind a perspective camera has z <= 0 and meaningless x and y; check z first.
Vec3 WorldToScreenPoint(const CameraView& camera, Vec3 world, Vec2 screenSize);

} // namespace engine
