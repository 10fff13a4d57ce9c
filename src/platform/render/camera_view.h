#pragma once
// What a camera contributes to a frame: its projection, its place in the world and the colour it
// clears to. Plain data; needs no graphics context.
#include "platform/core/math.h"

namespace engine {

enum class Projection { Perspective, Orthographic };

// A camera looks along its local +z with +y up, so with no rotation world +x is to the right of
// the screen and +y is up. The aspect ratio always comes from the screen it is drawn to.
struct CameraView {
    Projection projection = Projection::Perspective;
    float fieldOfView = 60;     // vertical, in degrees (perspective)
    float orthographicSize = 5; // half the visible height, in world units (orthographic)
    float nearClip = 0.3f;      // distances along the view direction, in world units
    float farClip = 1000;
    Vec3 position;
    Quat rotation;
    Color background{0, 0, 0, 1}; // the world camera clears to this; the UI camera clears nothing
    // Distance fog of the world camera: from fogStart to fogEnd (world units from the camera)
    // boxes, spheres and sprites fade into the sky behind them (the background without a sky).
    // fogEnd 0 means no fog.
    float fogStart = 0;
    float fogEnd = 0;

    static CameraView Orthographic(float halfHeight) {
        CameraView camera;
        camera.projection = Projection::Orthographic;
        camera.orthographicSize = halfHeight;
        return camera;
    }
};

} // namespace engine
