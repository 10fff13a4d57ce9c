/*
 * Checks the camera's two conversions, world point to pixel and pixel to ray, against points
 * worked out by hand and then against each other, for perspective and orthographic views. The
 * screen is portrait, 540 by 960, so its aspect ratio is 0.5625 and its centre is pixel (270,
 * 480). Pixel y runs downwards while world y runs upwards, and the z of a projected point is its
 * depth along the view direction.
 */
#include "platform/render/camera_math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr Vec2 kScreen{540, 960};

void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

CameraView TiltedCamera() {
    CameraView c;
    c.position = {1, 5, -10};
    c.rotation = Quat::Euler({20, 30, 0});
    c.fieldOfView = 60;
    return c;
}

TEST(CameraMath, RayThroughTheScreenCentreRunsAlongTheViewDirection) {
    for (CameraView c : {TiltedCamera(), CameraView::Orthographic(5)}) {
        Ray ray = ScreenPointToRay(c, kScreen * 0.5f, kScreen);
        ExpectNear(ray.direction, CameraForward(c));
        // The ray starts on the near plane, not at the camera's own position.
        ExpectNear(ray.origin, c.position + CameraForward(c) * c.nearClip);
    }
}

TEST(CameraMath, UnrotatedCameraSeesPlusXOnTheRightAndPlusYUp) {
    CameraView c;
    c.position = {0, 0, -10};
    Vec3 right = WorldToScreenPoint(c, {1, 0, 0}, kScreen);
    Vec3 up = WorldToScreenPoint(c, {0, 1, 0}, kScreen);
    EXPECT_GT(right.x, kScreen.x / 2);
    EXPECT_NEAR(right.y, kScreen.y / 2, 1e-3f);
    EXPECT_LT(up.y, kScreen.y / 2); // screen y grows downwards
    EXPECT_NEAR(right.z, 10, 1e-4f);
}

TEST(CameraMath, WorldToScreenOfAKnownPoint) {
    // A point on the edge of the vertical field of view lands on the top edge of the screen.
    CameraView c;
    c.fieldOfView = 90;
    // At 90 degrees the half height seen at depth 4 is 4 * tan(45 degrees) = 4, so y = 4 is
    // exactly the top edge.
    Vec3 p = WorldToScreenPoint(c, {0, 4, 4}, kScreen);
    EXPECT_NEAR(p.x, 270, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f);
    EXPECT_NEAR(p.z, 4, 1e-5f);
    // Horizontally the aspect ratio narrows it: x = 2 at depth 4 is 2 / (4 * 0.5625) of the half
    // width.
    Vec3 q = WorldToScreenPoint(c, {2, 0, 4}, kScreen);
    // 2 / 2.25 of the half width 270 is 240, so the point lands at x = 510.
    EXPECT_NEAR(q.x, 270 + 270 * (2 / (4 * 0.5625f)), 1e-2f);
}

TEST(CameraMath, PointBehindThePerspectiveCameraHasNegativeDepth) {
    EXPECT_LT(WorldToScreenPoint(TiltedCamera(), {0, 5, -30}, kScreen).z, 0);
}

TEST(CameraMath, RayAndProjectionAgreeEverywhereOnScreen) {
    for (CameraView c : {TiltedCamera(), CameraView::Orthographic(7)}) {
        for (Vec2 s : {Vec2{0, 0}, Vec2{540, 960}, Vec2{100, 800}, Vec2{400, 30}}) {
            Ray ray = ScreenPointToRay(c, s, kScreen);
            // Points along one ray share one pixel, so the distance of 25 must not matter.
            Vec3 back = WorldToScreenPoint(c, ray.At(25), kScreen);
            EXPECT_NEAR(back.x, s.x, 1e-2f);
            EXPECT_NEAR(back.y, s.y, 1e-2f);
        }
    }
}

TEST(CameraMath, OrthographicSizeIsHalfTheVisibleHeight) {
    CameraView c = CameraView::Orthographic(5);
    c.position = {2, 3, -10};
    Vec3 top = WorldToScreenPoint(c, {2, 8, 0}, kScreen);
    EXPECT_NEAR(top.y, 0, 1e-3f);
    // Width follows the aspect ratio: half width = 5 * 540 / 960.
    Vec3 right = WorldToScreenPoint(c, {2 + 5 * 0.5625f, 3, 50}, kScreen);
    // This point is 60 deep and the one above only 10: orthographic depth does not scale the
    // offset.
    EXPECT_NEAR(right.x, 540, 1e-2f);
    EXPECT_NEAR(right.y, 480, 1e-3f);
    // Rays are parallel and start on the near plane beside the camera.
    Ray corner = ScreenPointToRay(c, {0, 0}, kScreen);
    ExpectNear(corner.direction, {0, 0, 1});
    // Pixel (0, 0) is the top left: x = 2 - 2.8125 = -0.8125 and y = 3 + 5 = 8.
    ExpectNear(corner.origin, {2 - 5 * 0.5625f, 8, -10 + c.nearClip});
}

TEST(CameraMath, ViewProjectionMapsTheNearAndFarPlanesToTheDepthRange) {
    CameraView c = TiltedCamera();
    Mat4 vp = ViewProjectionMatrix(c, kScreen);
    Vec3 f = CameraForward(c);
    EXPECT_NEAR(vp.TransformPoint(c.position + f * c.nearClip).z, -1, 1e-3f);
    EXPECT_NEAR(vp.TransformPoint(c.position + f * c.farClip).z, 1, 1e-3f);
}

} // namespace
} // namespace engine
