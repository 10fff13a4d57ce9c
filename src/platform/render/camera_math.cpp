/*
 * Maps points between world, view, clip and screen space for both kinds of camera. ViewMatrix and
 * ProjectionMatrix are the base for drawing and for WorldToScreenPoint, while ScreenPointToRay
 * goes the other way directly from the camera's fields, without inverting a matrix. The two
 * directions must therefore keep the same aspect, field of view and y flip. The functions keep no
 * state.
 */
#include "platform/render/camera_math.h"

namespace engine {
namespace {

// A screen of zero height gives 1 rather than a division by zero.
float Aspect(Vec2 screenSize) {
    return screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
}

float TanHalfFov(const CameraView& camera) {
    // Dividing by 360 instead of 180 halves the angle: 60 degrees gives tan 30, about 0.577.
    return std::tan(camera.fieldOfView * std::numbers::pi_v<float> / 360.0f);
}

} // namespace

Vec3 CameraForward(const CameraView& camera) {
    return camera.rotation * Vec3{0, 0, 1};
}

Mat4 ViewMatrix(const CameraView& camera) {
    Vec3 right = camera.rotation * Vec3{1, 0, 0};
    Vec3 up = camera.rotation * Vec3{0, 1, 0};
    Vec3 forward = CameraForward(camera);
    Vec3 p = camera.position;
    Mat4 v;
    // Indices are column, then row. The rows are the camera's axes, and the last column moves the
    // camera to the origin.
    v.m[0][0] = right.x, v.m[1][0] = right.y, v.m[2][0] = right.z, v.m[3][0] = -Dot(right, p);
    v.m[0][1] = up.x, v.m[1][1] = up.y, v.m[2][1] = up.z, v.m[3][1] = -Dot(up, p);
    // Forward is negated because the camera looks along +z but view space looks down -z: a point 5
    // units ahead gets view z -5.
    v.m[0][2] = -forward.x, v.m[1][2] = -forward.y, v.m[2][2] = -forward.z;
    v.m[3][2] = Dot(forward, p);
    return v;
}

Mat4 ProjectionMatrix(const CameraView& camera, Vec2 screenSize) {
    float aspect = Aspect(screenSize);
    if (camera.projection == Projection::Orthographic) {
        float half = camera.orthographicSize;
        return Mat4::Orthographic(half * aspect, half, camera.nearClip, camera.farClip);
    }
    return Mat4::Perspective(camera.fieldOfView, aspect, camera.nearClip, camera.farClip);
}

Mat4 ViewProjectionMatrix(const CameraView& camera, Vec2 screenSize) {
    return ProjectionMatrix(camera, screenSize) * ViewMatrix(camera);
}

Ray ScreenPointToRay(const CameraView& camera, Vec2 screenPoint, Vec2 screenSize) {
    float aspect = Aspect(screenSize);
    float ndcX = screenSize.x > 0 ? 2 * screenPoint.x / screenSize.x - 1 : 0;
    // Pixel y runs down and clip y runs up, hence the flip: on a screen 600 high, y 150 gives 0.5.
    float ndcY = screenSize.y > 0 ? 1 - 2 * screenPoint.y / screenSize.y : 0;
    if (camera.projection == Projection::Orthographic) {
        float half = camera.orthographicSize;
        Vec3 local{ndcX * half * aspect, ndcY * half, camera.nearClip};
        return {camera.position + camera.rotation * local, CameraForward(camera)};
    }
    float t = TanHalfFov(camera);
    Vec3 local{ndcX * t * aspect, ndcY * t, 1};
    Vec3 direction = Normalized(camera.rotation * local);
    // Uses the unnormalised local vector, whose z is 1, so scaling by nearClip lands exactly on
    // the near plane.
    return {camera.position + camera.rotation * (local * camera.nearClip), direction};
}

Vec3 WorldToScreenPoint(const CameraView& camera, Vec3 world, Vec2 screenSize) {
    Vec3 view = ViewMatrix(camera).TransformPoint(world);
    const Mat4 p = ProjectionMatrix(camera, screenSize);
    float clipX = p.m[0][0] * view.x + p.m[1][0] * view.y + p.m[2][0] * view.z + p.m[3][0];
    float clipY = p.m[0][1] * view.x + p.m[1][1] * view.y + p.m[2][1] * view.z + p.m[3][1];
    float clipW = p.m[0][3] * view.x + p.m[1][3] * view.y + p.m[2][3] * view.z + p.m[3][3];
    // Keeps the division finite for a point level with a perspective camera, where w is 0.
    float w = clipW != 0 ? clipW : 1e-6f;
    float ndcX = clipX / w, ndcY = clipY / w;
    return {(ndcX * 0.5f + 0.5f) * screenSize.x, (0.5f - ndcY * 0.5f) * screenSize.y, -view.z};
}

} // namespace engine
