/*
 * Checks how strips of points, each with a width and a colour, become triangles that face the
 * camera. Build puts the strips into one vertex list and one index list, two vertices for a point
 * and six indices for a segment, and starts afresh on each call. The camera looks straight along
 * z, so a strip in the plane z = 0 must widen within that plane.
 */
#include "platform/render/line_strip_builder.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

CameraView LookingDownZ() {
    CameraView c;
    c.position = {0, 0, -10};
    return c;
}

TEST(LineStripBuilder, EachPointBecomesTwoVerticesWidthApartFacingTheCamera) {
    ReusedList<LineStripItem> strips;
    strips.AddSlot().points = {{{0, 0, 0}, 2, {1, 0, 0, 1}}, {{0, 4, 0}, 1, {0, 1, 0, 0.5f}}};
    LineStripBuilder b;
    b.Build(strips, LookingDownZ());
    ASSERT_EQ(b.Vertices().size(), 4u);
    ASSERT_EQ(b.Indices().size(), 6u);
    // A vertical strip seen head-on spreads sideways along x, in the view plane.
    EXPECT_NEAR(std::abs(b.Vertices()[0].position.x - b.Vertices()[1].position.x), 2, 1e-5f);
    EXPECT_NEAR(std::abs(b.Vertices()[2].position.x - b.Vertices()[3].position.x), 1, 1e-5f);
    for (const ColorVertex& v : b.Vertices())
        EXPECT_NEAR(v.position.z, 0, 1e-5f);
    EXPECT_EQ(b.Vertices()[3].color, (Color{0, 1, 0, 0.5f}));
}

TEST(LineStripBuilder, RepeatedPointsBorrowTheirNeighboursDirection) {
    // A fresh trail: the head sits exactly on the newest recorded point.
    ReusedList<LineStripItem> strips;
    // The first segment has no length, and normalising it would give NaN. With the direction of
    // the last segment, the points widen along x by half their width of 1, hence 0.5.
    strips.AddSlot().points = {{{0, 0, 0}, 1, {}}, {{0, 0, 0}, 1, {}}, {{0, 3, 0}, 1, {}}};
    LineStripBuilder b;
    b.Build(strips, LookingDownZ());
    ASSERT_EQ(b.Vertices().size(), 6u);
    for (const ColorVertex& v : b.Vertices()) {
        EXPECT_TRUE(std::isfinite(v.position.x));
        EXPECT_NEAR(std::abs(v.position.x), 0.5f, 1e-5f);
    }
}

TEST(LineStripBuilder, StripsThatCannotShowAddNothing) {
    ReusedList<LineStripItem> strips;
    strips.AddSlot().points = {{{1, 1, 1}, 1, {}}};
    // Two points in one place have no neighbour with a direction to borrow.
    strips.AddSlot().points = {{{1, 1, 1}, 1, {}}, {{1, 1, 1}, 1, {}}};
    strips.AddSlot().points = {{{0, 0, 0}, 1, {}}, {{1, 0, 0}, 1, {}}};
    LineStripBuilder b;
    b.Build(strips, LookingDownZ());
    EXPECT_EQ(b.Vertices().size(), 4u); // only the last strip
    // Skipped strips leave no gap in the vertex numbering.
    EXPECT_EQ(b.Indices().front(), 0u);
}

TEST(LineStripBuilder, ManyStripsShareOneIndexedArray) {
    ReusedList<LineStripItem> strips;
    for (int i = 0; i < 3; ++i) {
        float x = static_cast<float>(i);
        strips.AddSlot().points = {{{x, 0, 0}, 1, {}}, {{x, 1, 0}, 1, {}}, {{x, 2, 0}, 1, {}}};
    }
    LineStripBuilder b;
    b.Build(strips, LookingDownZ());
    EXPECT_EQ(b.Vertices().size(), 18u);
    EXPECT_EQ(b.Indices().size(), 3u * 2 * 6);
    // A strip takes 6 vertices, so the last one starts at 12 and its third point owns 16 and 17.
    EXPECT_EQ(b.Indices().back(), 16u); // third point of the last strip, left side
    strips.Clear();
    b.Build(strips, LookingDownZ());
    EXPECT_TRUE(b.Vertices().empty());
}

} // namespace
} // namespace engine
