// Track generation: every build step checked against the layout rules and the order of its
// random draws, the opening, floor changes, long obstacles and gems, the finish line.
#include "run_fixture.h"

#include "platform/core/physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

using engine::Vec3;
using runtest::RunScene;
using runtest::TileEnd;

constexpr float kTol = 1e-3f;

// Far along the track a float holds about 7 digits: compare to a few units in the last place.
float Tol(float expected) {
    return kTol + 4e-7f * std::abs(expected);
}

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, Tol(expected.x));
    EXPECT_NEAR(actual.y, expected.y, Tol(expected.y));
    EXPECT_NEAR(actual.z, expected.z, Tol(expected.z));
}

// True when both generators will give the same next draws.
bool SameState(engine::Random a, engine::Random b) {
    for (int i = 0; i < 4; ++i) {
        if (a.Draw(1 << 30) != b.Draw(1 << 30)) return false;
    }
    return true;
}

// What the controller held before a build step.
struct Before {
    float d, x, y, end;
    bool lastRight, pending, row;
    int obstacles, stretches;
    size_t obstacleCount, gemCount, tileCount, jumpCount;
    engine::Random random;
};

Before Snapshot(RunScene& s) {
    GameController& g = s.gc();
    return {g.obstacleDistance,      g.floorSpawnPosX,
            g.floorSpawnPosY,        TileEnd(*g.floorList.back().Get()),
            g.didBuildRightObstacle, g.willChangeFloor,
            g.didBuildGemRow,        g.obstaclesBuiltCounter,
            g.floorsBuiltCounter,    g.obstacleList.size(),
            g.gemList.size(),        g.floorList.size(),
            g.jumpList.size(),       s.scene.random()};
}

// Checks one build step (no finish line) against the rules; returns whether it placed an
// obstacle. `r` replays the draws the step must have made, in their order.
bool CheckStep(RunScene& s, const Before& b) {
    GameController& g = s.gc();
    engine::Random r = b.random;
    const float s0 = s.scene.FindTemplate("floorTemplate")->root.scale.z;
    float x = b.x, y = b.y, end = b.end;
    if (b.pending) {
        // The new floor lies on the free lane's side of the last obstacle.
        x += b.lastRight ? -6 : 6;
        y -= 15;
        EXPECT_EQ(g.ballMovesList.back(), b.lastRight ? 0 : 1);
        EXPECT_EQ(g.jumpList.size(), b.jumpCount + 1);
        EXPECT_NEAR(g.jumpList.back(), b.end - 20, kTol) << "drop point: the old floor's end - 20";
        EXPECT_EQ(g.floorList.size(), b.tileCount + 1);
        end = g.jumpList.back() + g.startObstacleDistance * 1.85f + s0; // before the 0.35 move
    } else if (b.obstacles > 2) {
        EXPECT_EQ(g.willChangeFloor, r.Draw(2) == 0)
            << "the floor-change draw decides the next step";
    }
    EXPECT_NEAR(g.floorSpawnPosX, x, kTol);
    EXPECT_NEAR(g.floorSpawnPosY, y, kTol);
    end += b.d;
    if (b.stretches < 3) {
        EXPECT_EQ(g.floorsBuiltCounter, b.stretches + 1);
        EXPECT_EQ(g.obstacleList.size(), b.obstacleCount) << "opening stretch: no obstacle";
        EXPECT_EQ(g.gemList.size(), b.gemCount);
        EXPECT_NEAR(TileEnd(*g.floorList.back().Get()), end, Tol(end));
        EXPECT_TRUE(SameState(s.scene.random(), r)) << "an opening stretch draws nothing";
        return false;
    }
    // Obstacles alternate strictly: after a right-lane obstacle comes a left-lane one.
    EXPECT_EQ(g.didBuildRightObstacle, !b.lastRight);
    EXPECT_EQ(g.obstacleList.size(), b.obstacleCount + 1);
    engine::Object& obstacle = *g.obstacleList.back().Get();
    ExpectNear(obstacle.Position(), {x + (b.lastRight ? -3.0f : 3.0f), y + 1.6f, end - b.d * 0.5f});
    bool isLong = r.Draw(3) == 0;
    EXPECT_EQ(obstacle.LocalScale().z > 10, isLong) << "the obstacle draw picks the long one";
    EXPECT_EQ(g.didBuildBigObstacle, isLong);
    if (isLong) end += b.d; // an extra empty segment after a long obstacle
    bool gem = r.Draw(5) == 0;
    size_t gems = g.gemList.size() - b.gemCount;
    EXPECT_EQ(gems > 0, gem);
    if (gem) {
        bool row = r.Draw(2) == 0 && !b.row && isLong;
        EXPECT_EQ(gems, row ? 5u : 1u);
        EXPECT_EQ(g.didBuildGemRow, b.row || row);
        Vec3 c{x + (b.lastRight ? 3.0f : -3.0f), y + 1.6f,
               end - b.d * 0.5f + 25 - (isLong ? 75 : 0)};
        ExpectNear(g.gemList[b.gemCount].Get()->Position(), c);
        const float rowOffsets[] = {-25, -50, 50, 25}; // in their order of creation
        for (size_t i = 1; i < gems; ++i)
            ExpectNear(g.gemList[b.gemCount + i].Get()->Position(),
                       c + Vec3{0, 0, rowOffsets[i - 1]});
    }
    EXPECT_TRUE(SameState(s.scene.random(), r)) << "a step makes exactly its draws, in order";
    EXPECT_FLOAT_EQ(g.obstacleDistance, b.d * 1.003f);
    EXPECT_EQ(g.obstaclesBuiltCounter, b.pending ? 1 : b.obstacles + 1);
    engine::Object& tile = *g.floorList.back().Get();
    // After a floor change the new tile moves on by 0.35 x the grown segment length.
    float moved = b.pending ? 0.35f * g.obstacleDistance : 0;
    EXPECT_NEAR(TileEnd(tile), end + moved, Tol(end));
    if (b.pending) {
        // The new floor's tile lies under its lanes, 15 lower, its near end past the gap.
        float nearEnd = g.jumpList.back() + g.startObstacleDistance * 1.85f + moved;
        ExpectNear(tile.Position(), {x, y, nearEnd});
    }
    return true;
}

// Endless mode has no finish line, so the track goes on through many floors: built, switched to
// endless, and one frame run, the scene is ready for build steps to be taken by hand.
void StartEndless(RunScene& s) {
    s.Build();
    s.gc().SetEndlessMode(true);
    s.Frame();
}

TEST(Track, EveryBuildStepFollowsTheLayoutRulesAndDrawOrder) {
    // Endless mode: no finish line, so the track goes on through many floors. After the opening,
    // each seed runs a few hundred more steps, checking every one; every 50 steps stand for a
    // new round, which may have its own gem row.
    int totalRows = 0;
    for (uint64_t seed : {1u, 2u, 3u, 17u, 99u}) {
        SCOPED_TRACE(seed);
        RunScene s(seed);
        StartEndless(s);
        GameController& g = s.gc();
        int floorChanges = 0, longOnes = 0, rows = 0;
        for (int step = 0; step < 300; ++step) {
            if (step % 50 == 0) g.didBuildGemRow = false;
            Before b = Snapshot(s);
            g.BuildFloorAndObstacle2();
            CheckStep(s, b);
            floorChanges += b.pending;
            longOnes += g.didBuildBigObstacle && g.obstacleList.size() > b.obstacleCount;
            rows += g.didBuildGemRow && !b.row;
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(floorChanges, 10);
        EXPECT_GT(longOnes, 30);
        EXPECT_LE(rows, 6) << "at most one gem row per round";
        totalRows += rows;
    }
    EXPECT_GT(totalRows, 3);
}

TEST(Track, ObstaclesStandInListOrderEachPastTheOneBefore) {
    // The bot stops looking along a lane at the first obstacle that begins past what it looks
    // at: that holds while every obstacle's box begins beyond the end of the one listed before.
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RunScene s(seed);
        StartEndless(s);
        GameController& g = s.gc();
        for (int step = 0; step < 300; ++step)
            g.BuildFloorAndObstacle2();
        ASSERT_GT(g.obstacleList.size(), 100u);
        float lastFar = -1e9f;
        for (size_t i = 0; i < g.obstacleList.size(); ++i) {
            const auto& box = *g.obstacleList[i].Get()->Get<engine::Collider>();
            const float c = box.WorldCenter().z, half = box.WorldHalfExtents().z;
            EXPECT_GT(c - half, lastFar) << "obstacle " << i;
            lastFar = c + half;
        }
    }
}

TEST(Track, OpeningLaysThreePlainStretchesThenObstacles) {
    // The opening's draws: the first obstacle's side, then the ball's lane, then the steps.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        RunScene s(seed);
        s.Launch();
        GameController& g = s.gc();
        engine::Random r(seed);
        bool firstRight = r.Draw(2) == 0;
        bool ballLeft = r.Draw(2) != 0;
        EXPECT_EQ(s.ball().Position().x, ballLeft ? -2.5f : 2.5f);
        EXPECT_EQ(g.playerIsLeft, ballLeft);
        EXPECT_EQ(g.ballXDestination, s.ball().Position().x);
        const float d = g.startObstacleDistance, s0 = 1;
        engine::Object& first = *g.obstacleList.front().Get();
        EXPECT_FLOAT_EQ(first.Position().x, firstRight ? -3.0f : 3.0f);
        EXPECT_FLOAT_EQ(first.Position().z, s0 + 3.5f * d) << "middle of the fourth segment";
        if (first.LocalScale().z < 10) {
            EXPECT_NEAR(g.obstacleList[1].Get()->Position().z, s0 + 4 * d + 0.5f * 1.003f * d,
                        kTol);
        }
        // The tile's first three lengths carry nothing.
        auto tiles = s.trace.Of("tile");
        ASSERT_GE(tiles.size(), 3u);
        EXPECT_NE(
            tiles[2].find("scale=(9,1.5," + runtest::RecordingTrace::Number(s0 + 3 * d) + ")"),
            std::string::npos)
            << tiles[2];
    }
}

TEST(Track, FinishLineStandsAtExactlyTheLevelsLengthAndOnce) {
    RunScene s;
    s.Build();
    s.gc().currentLevel = 30; // longer than the opening
    s.Frame();
    GameController& g = s.gc();
    auto projected = [&g] {
        return g.obstacleDistance + g.distanceTravelled + (TileEnd(*g.floorList.back().Get()) - 0);
    };
    ASSERT_FALSE(g.didBuildFinish);
    // One float step short of the projection: no finish yet (this step builds normally).
    g.distanceToTravel = std::nextafter(projected(), 1e9f);
    size_t obstacles = g.obstacleList.size();
    g.BuildFloorAndObstacle2();
    EXPECT_FALSE(g.didBuildFinish);
    EXPECT_EQ(g.obstacleList.size(), obstacles + 1);
    // Exactly the projection: the finish line, and nothing else, with no draw.
    g.distanceToTravel = projected();
    engine::Random before = s.scene.random();
    float end = TileEnd(*g.floorList.back().Get()), d = g.obstacleDistance;
    g.BuildFloorAndObstacle2();
    ASSERT_TRUE(g.didBuildFinish);
    EXPECT_EQ(g.obstacleList.size(), obstacles + 1);
    EXPECT_TRUE(SameState(before, s.scene.random()));
    EXPECT_NEAR(TileEnd(*g.floorList.back().Get()), end + d, kTol);
    ExpectNear(g.finishTransform.Get()->Position(),
               {g.floorSpawnPosX, g.floorSpawnPosY + 1.5f, end + d});
    // Placed once: later steps change nothing.
    g.BuildFloorAndObstacle2();
    EXPECT_NEAR(TileEnd(*g.floorList.back().Get()), end + d, kTol);
    EXPECT_EQ(s.trace.Of("place", "kind=finishGO").size(), 1u);
}

TEST(Track, AShortLevelPutsTheFinishInTheOpeningStretches) {
    RunScene s;
    // Level 1 at start-up is 2300 long.
    s.Override(
        R"({"objects": {"GameController": {"GameController": {"startObstacleDistance": 2000}}}})");
    s.Launch();
    GameController& g = s.gc();
    EXPECT_TRUE(g.didBuildFinish);
    EXPECT_TRUE(g.obstacleList.empty()) << "no obstacle follows the finish line";
    EXPECT_TRUE(g.gemList.empty());
    EXPECT_NEAR(g.finishTransform.Get()->Position().z, 1 + 2 * 2000, kTol);
}

TEST(Track, EndlessModeNeverPlacesAFinishLine) {
    RunScene s;
    s.Build();
    s.gc().SetEndlessMode(true);
    s.Frame();
    s.gc().distanceToTravel = 1; // would end any level at once
    for (int i = 0; i < 500; ++i)
        s.gc().BuildFloorAndObstacle2();
    EXPECT_FALSE(s.gc().didBuildFinish);
    EXPECT_TRUE(s.trace.Of("place", "kind=finishGO").empty());
}

} // namespace
} // namespace game
