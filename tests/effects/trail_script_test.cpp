/*
 * Drives a trail component frame by frame and checks which points it holds, where they have
 * drifted and what it hands to the strip drawn beside it. A table of cases pins the boundaries of
 * lifetime, minimum distance and time scale by naming the oldest surviving point; separate tests
 * cover the untouched trail, the fade, the render output and a missing strip. Throughout, the head
 * sits at index 0 and the oldest point at the back, and the head has no spawn time, so the points
 * outnumber the spawn times by one.
 */
#include "effects/trail_script.h"

#include "frame_driver.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/render/line_strip_builder.h"
#include "platform/view/drawable.h"
#include "platform/view/line_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

// Frame k (1-based) runs at game time (k - 1) x 0.25 x timeScale.
struct TrailCase {
    const char* name;
    Vec3 velocity;
    float timeScale;
    std::function<Vec3(int frame)> path; // the object's position during frame k
    int frames;
    size_t wantPoints; // head included
    // Compared exactly, which works because the frame steps of 0.25 and 0.125 are exact in binary,
    // so their sums carry no rounding.
    double wantOldestSpawn;
    Vec3 wantOldest;
};

Vec3 Still(int) {
    return {};
}
// One unit along x per frame: every frame records a point.
Vec3 AlongX(int frame) {
    return {static_cast<float>(frame - 1), 0, 0};
}
// At rest, then `reach` along x from the second frame on.
std::function<Vec3(int)> StepTo(float reach) {
    return [reach](int frame) { return Vec3{frame == 1 ? 0 : reach, 0, 0}; };
}

const float kMinDistance = 0.1f;
// The smallest float above the minimum, so the two distance cases differ by a single representable
// step.
const float kJustBeyond = std::nextafter(kMinDistance, 1.0f);

// The expected values follow from the frame times. AlongX for 6 frames ends at time 1.25: the
// point from 0 has outlived its 1 s, those from 0.25 to 1.25 remain, and five points plus the head
// make 6. With drift at half speed, frame 10 runs at 1.125, so the oldest point left is the one
// from 0.125, aged exactly 1 s and moved by -10.
const TrailCase kCases[] = {
    {"still and no drift: head plus one point", {}, 1, Still, 5, 2, 0.0, {}},
    {"still: the expired point is recorded again that frame", {}, 1, Still, 6, 2, 1.25, {}},
    {"a point at exactly t + lifetime is kept", {}, 1, AlongX, 5, 6, 0.0, {0, 0, 0}},
    {"the first frame past t + lifetime drops it", {}, 1, AlongX, 6, 6, 0.25, {1, 0, 0}},
    {"exactly the minimum distance records nothing", {}, 1, StepTo(kMinDistance), 2, 2, 0.0, {}},
    {"just beyond the minimum distance records one", {}, 1, StepTo(kJustBeyond), 2, 3, 0.0, {}},
    {"drift: one point a frame, oldest moved by -v t",
     {0, 0, 10},
     1,
     Still,
     5,
     6,
     0.0,
     {0, 0, -10}},
    {"half time scale halves the drift", {0, 0, 10}, 0.5f, Still, 5, 6, 0.0, {0, 0, -5}},
    {"half time scale: kept at game time t + lifetime",
     {0, 0, 10},
     0.5f,
     Still,
     9,
     10,
     0.0,
     {0, 0, -10}},
    {"half time scale: dropped on the next frame",
     {0, 0, 10},
     0.5f,
     Still,
     10,
     10,
     0.125,
     {0, 0, -10}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the bytes of the struct.
void PrintTo(const TrailCase& c, std::ostream* os) {
    *os << c.name;
}

class TrailCases : public ::testing::TestWithParam<TrailCase> {};

TEST_P(TrailCases, PointsAfterFrames) {
    const TrailCase& c = GetParam();
    testing::FrameDriver driver;
    driver.scene.time().SetTimeScale(c.timeScale);
    engine::Object& ball = driver.scene.Create("ball");
    ball.Add<engine::LineStrip>();
    TrailScript& trail = ball.Add<TrailScript>();
    trail.lifetime = 1;
    trail.minimumVertexDistance = kMinDistance;
    trail.velocity = c.velocity;

    for (int frame = 1; frame <= c.frames; ++frame) {
        // The object moves before the frame runs, so the head must already show this frame's
        // position, not the last one's.
        ball.SetPosition(c.path(frame));
        driver.Frames(1);
        // Fatal, because the checks after the loop read the back of both lists as the same oldest
        // point.
        ASSERT_EQ(trail.Points().size(), trail.SpawnTimes().size() + 1) << "frame " << frame;
        ASSERT_EQ(trail.Points()[0], c.path(frame)) << "the head is the object, frame " << frame;
    }
    EXPECT_EQ(trail.Points().size(), c.wantPoints);
    EXPECT_EQ(trail.SpawnTimes().back(), c.wantOldestSpawn);
    EXPECT_EQ(trail.Points().back(), c.wantOldest);
}

// Cases are named by index because GoogleTest does not accept the spaces and punctuation of their
// descriptions in a test name.
INSTANTIATE_TEST_SUITE_P(Trail, TrailCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Trail, NewTrailHoldsOnlyTheHeadAndLeavesTheStripEmptyUntilItsFirstFrame) {
    testing::FrameDriver driver;
    engine::Object& ball = driver.scene.Create("ball");
    ball.SetPosition({1, 2, 3});
    auto& strip = ball.Add<engine::LineStrip>();
    TrailScript& trail = ball.Add<TrailScript>();
    EXPECT_EQ(trail.Points(), (std::vector<Vec3>{{1, 2, 3}}));
    EXPECT_TRUE(strip.Points().empty());
    driver.Frames(1);
    // The first frame records a point where the head stands, so the same position appears twice.
    EXPECT_EQ(trail.Points(), (std::vector<Vec3>{{1, 2, 3}, {1, 2, 3}}));
    EXPECT_EQ(strip.Points().size(), 2u);
}

TEST(Trail, StripGetsEveryPointHeadFirstAndFadesTowardsTheOldest) {
    testing::FrameDriver driver;
    engine::Object& ball = driver.scene.Create("ball");
    auto& strip = ball.Add<engine::LineStrip>();
    TrailScript& trail = ball.Add<TrailScript>();
    trail.velocity = {0, 0, 4};
    trail.startWidth = 1;
    trail.endWidth = 0.2f;
    trail.startColor = {1, 0.5f, 0, 1};
    trail.endColor = {1, 0.5f, 0, 0};
    driver.Frames(6);

    const auto& drawn = strip.Points();
    ASSERT_EQ(drawn.size(), trail.Points().size());
    // With fewer than three points there would be none between the ends, and the fade would be
    // checked only at its two extremes.
    ASSERT_GE(drawn.size(), 3u);
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].position, trail.Points()[i]);
    EXPECT_EQ(drawn.front().color, trail.startColor);
    EXPECT_EQ(drawn.back().color, trail.endColor);
    EXPECT_FLOAT_EQ(drawn.front().width, 1);
    EXPECT_FLOAT_EQ(drawn.back().width, 0.2f);
    for (size_t i = 1; i < drawn.size(); ++i) {
        // Strictly smaller at every step, so two points at the same position must still differ in
        // alpha and width.
        EXPECT_LT(drawn[i].color.a, drawn[i - 1].color.a) << i;
        EXPECT_LT(drawn[i].width, drawn[i - 1].width) << i;
    }
}

TEST(Trail, WholeTrailIsOneStripInTheFrameAndOneRibbonForTheRenderer) {
    testing::FrameDriver driver;
    engine::Object& ball = driver.scene.Create("ball");
    ball.Add<engine::LineStrip>();
    TrailScript& trail = ball.Add<TrailScript>();
    trail.velocity = {0, 0, 4};
    driver.Frames(8);

    engine::DrawList list;
    engine::CollectDrawList(driver.scene, list);
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.lines[0].points.size(), trail.Points().size());
    engine::LineStripBuilder builder;
    builder.Build(list.lines, engine::CameraView{});
    // Each point becomes two vertices, and each gap between neighbours two triangles of three
    // indices: 6 points would give 12 vertices and 30 indices.
    EXPECT_EQ(builder.Vertices().size(), 2 * trail.Points().size());
    EXPECT_EQ(builder.Indices().size(), 6 * (trail.Points().size() - 1));
}

TEST(Trail, WithoutAStripItStillRecordsAndSaysWhatIsMissing) {
    testing::FrameDriver driver;
    std::vector<std::string> lines;
    engine::log::SetEchoToStderr(false);
    int listener = engine::log::AddListener([&](std::string_view l) { lines.emplace_back(l); });
    engine::Object& ball = driver.scene.Create("ball");
    TrailScript& trail = ball.Add<TrailScript>();
    driver.Frames(2);
    // Removed before the first assertion that can leave the test early, since the listener holds a
    // reference to the local `lines`.
    engine::log::RemoveListener(listener);
    engine::log::SetEchoToStderr(true);
    EXPECT_EQ(trail.Points().size(), 2u);
    // Two frames ran without a strip, yet one line is expected: the message must not repeat every
    // frame.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"ball\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("LineStrip"), std::string::npos) << lines[0];
}

} // namespace
} // namespace game
