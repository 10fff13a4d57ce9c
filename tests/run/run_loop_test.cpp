// The run loop: taps and lanes, distance points, the speed-up, recycling, and the drop onto the
// next floor frame by frame.
#include "run_fixture.h"

#include "effects/plus_one.h"
#include "platform/core/tweens.h"
#include "support/tween_curve.h"

#include "platform/view/label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using runtest::RunScene;

// A launched scene with a round running for one frame and no distance points in the way.
// NOTE: the extra frame keeps the tests' teleports out of the frame the opening was placed in:
// the physics sees a teleport by its frame number, so a second one in that frame would be swept.
void StartRound(RunScene& s) {
    s.Build();
    s.gc().currentLevel = 30; // a level longer than its opening
    s.Frame();
    s.gc().StartNewGame();
    s.gc().distanceForOnePoint = 1e9f;
    s.Frame();
}

TEST(RunLoop, EachTapSwitchesLaneMovesTheCameraAndScoresTheLevel) {
    struct Case {
        bool startLeft;
        int level;
    };
    for (Case c : {Case{true, 1}, Case{false, 1}, Case{true, 3}, Case{false, 7}}) {
        SCOPED_TRACE(testing::Message() << "left " << c.startLeft << " level " << c.level);
        RunScene s;
        StartRound(s);
        GameController& g = s.gc();
        for (engine::Handle h : g.obstacleList)
            s.scene.Destroy(h); // nothing to crash into while the tweens play out
        g.obstacleList.clear();
        g.jumpList.clear(); // and no drop
        g.currentLevel = c.level;
        float x0 = g.ballXDestination;
        ASSERT_EQ(g.playerIsLeft, x0 < 0);
        if (g.playerIsLeft != c.startLeft) {
            s.Tap();
            s.Frame(160);
        }
        x0 = g.ballXDestination;
        int score = g.score;
        size_t labels = s.trace.Of("place", "kind=plusOneGO").size();
        s.Tap();
        s.Frame();
        float x1 = x0 + (c.startLeft ? 5.0f : -5.0f);
        EXPECT_FLOAT_EQ(g.ballXDestination, x1);
        EXPECT_EQ(g.playerIsLeft, !c.startLeft);
        EXPECT_EQ(g.score, score + c.level);
        EXPECT_EQ(g.scoreLabel->Get<engine::Label>()->Text(), std::to_string(score + c.level));
        EXPECT_EQ(s.trace.Of("place", "kind=plusOneGO").size(), labels + 1) << "a floating +N";
        s.Frame(160);
        EXPECT_FLOAT_EQ(s.ball().Position().x, x1);
        // The camera rests 1 towards the floor's centre from the ball's lane.
        EXPECT_FLOAT_EQ(s.camera().Position().x, x1 + (c.startLeft ? -1.0f : 1.0f));
        EXPECT_NEAR(g.scoreLabel->LocalScale().x, 1, 1e-6) << "the score label pops back to 1";
        s.Tap();
        s.Frame(160);
        EXPECT_FLOAT_EQ(s.ball().Position().x, x0) << "the next tap moves it back";
    }
}

TEST(RunLoop, TapsDoNothingBeforeARoundOrAfterTheFinish) {
    RunScene s;
    s.Launch();
    GameController& g = s.gc();
    float x = g.ballXDestination;
    s.Tap();
    s.Frame(10);
    EXPECT_EQ(g.ballXDestination, x) << "menu: gameOver is set";
    EXPECT_EQ(g.score, 0);
    g.StartNewGame();
    g.didFinish = true;
    s.Tap();
    s.Frame();
    EXPECT_EQ(g.ballXDestination, x) << "after the finish line";
    EXPECT_EQ(g.score, 0);
}

TEST(RunLoop, DistancePointDropsTheSurplus) {
    RunScene s;
    s.Launch();
    GameController& g = s.gc();
    g.StartNewGame();
    g.obstacleSpeed = 30;
    s.scene.time().SetTimeScale(1);
    struct Step {
        double seconds; // one frame of this length: advance = 1800 x seconds
        int points;     // points after it
        float counter;  // distanceScoreCounter after it
    };
    // 120 in one frame: one point, and the 20 beyond 100 are lost.
    const Step steps[] = {{1.0 / 15, 1, 0}, {0.055, 1, 99.02f}, {0.001, 2, 0}};
    for (const Step& step : steps) {
        s.clock.step = step.seconds;
        float before = g.distanceTravelled;
        s.Frame();
        EXPECT_EQ(g.score, step.points);
        EXPECT_NEAR(g.distanceScoreCounter, step.counter, 0.01);
        EXPECT_NEAR(g.distanceTravelled - before, 1800 * step.seconds * s.scene.time().TimeScale(),
                    0.05);
    }
}

TEST(RunLoop, TimeScaleRisesEveryFrameWithoutBoundInLevelsAndTo175InEndless) {
    RunScene s;
    s.Launch();
    s.gc().StartNewGame();
    s.gc().obstacleList.clear(); // nothing to crash into
    float start = s.scene.time().TimeScale();
    s.Frame(500);
    EXPECT_NEAR(s.scene.time().TimeScale(), start + 500 * 0.0002f, 1e-4);
    s.scene.time().SetTimeScale(3);
    s.Frame();
    EXPECT_NEAR(s.scene.time().TimeScale(), 3.0002f, 1e-5) << "levels: no upper bound";
    s.gc().SetEndlessMode(true);
    s.scene.time().SetTimeScale(1.7499f);
    s.Frame(10);
    EXPECT_NEAR(s.scene.time().TimeScale(), 1.7501f, 1e-5) << "endless stops once at 1.75";
    EXPECT_EQ(s.trace.Of("timescale").size(), 3u) << "only the rule sets are announced";
}

TEST(RunLoop, RecyclingTakesOneFromTheFrontPerFrameAndGrowsTheTrack) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    auto setZ = [](engine::Handle h, float z) {
        engine::Vec3 p = h->Position();
        p.z = z;
        h->SetPosition(p);
    };
    g.distanceToTravel = 1e9f; // no finish line yet: every recycled obstacle builds a step
    engine::Handle first = g.obstacleList[0], second = g.obstacleList[1];
    setZ(first, -450.5f);
    setZ(second, -451);
    size_t count = g.obstacleList.size();
    auto obstaclesPlaced = [&s] { return s.trace.Of("place", "kind=obstacleTemplate").size(); };
    size_t placed = obstaclesPlaced();
    s.Frame();
    EXPECT_FALSE(first) << "destroyed at the end of the frame";
    EXPECT_EQ(g.obstacleList.front(), second) << "one per frame";
    EXPECT_EQ(g.obstacleList.size(), count) << "a build step replaced it";
    EXPECT_EQ(obstaclesPlaced(), placed + 1);
    s.Frame();
    EXPECT_FALSE(second);
    // Once the finish line stands the track grows no more.
    g.didBuildFinish = true;
    setZ(g.obstacleList.front(), -460);
    count = g.obstacleList.size();
    s.Frame();
    EXPECT_EQ(g.obstacleList.size(), count - 1);

    // A tile goes when its far end is more than 100 behind z = 0; a gem at 450 behind.
    engine::Handle tile = g.floorList.front();
    float length = tile->LocalScale().z;
    setZ(tile, -(length + 100) + 1);
    s.Frame();
    EXPECT_TRUE(tile) << "its end is 99 behind";
    setZ(tile, -(length + 100) - 1);
    s.Frame();
    EXPECT_FALSE(tile);
    ASSERT_FALSE(g.gemList.empty());
    engine::Handle gem = g.gemList.front();
    setZ(gem, -449);
    s.Frame();
    EXPECT_TRUE(gem);
    setZ(gem, -451);
    s.Frame();
    EXPECT_FALSE(gem);
}

// The drop's timeline at time scale 1 with frames of 1/64 s, counted from the frame it starts
// in. Each wait and each tween counts from the frame after it starts and ends in the first frame
// whose time reaches its length: the 0.2 s wait after 13 frames, 0.3 s after 20, and so on.
TEST(RunLoop, DropTimelineFrameByFrame) {
    struct Case {
        bool left;
        int move;
        float x;
        bool leftAfter;
    };
    const Case cases[] = {{true, 0, -3.5f, false},
                          {false, 0, -3.5f, false},
                          {true, 1, 3.5f, true},
                          {false, 1, 3.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " move " << c.move);
        RunScene s;
        s.Launch(); // menu: the time scale stays at 1 and nothing else moves
        GameController& g = s.gc();
        g.playerIsLeft = c.left;
        g.ballXDestination = c.left ? -2.5f : 2.5f;
        s.ball().SetPosition({g.ballXDestination, 0, 0});
        g.ballMovesList = {c.move};
        const float y0 = g.ballYDestination;
        const float camY0 = s.camera().Position().y;
        ASSERT_EQ(s.scene.time().TimeScale(), 1);
        g.StartRoutine(g.DelayedMoveCamDown());
        EXPECT_FLOAT_EQ(g.ballXDestination, c.x) << "the near lane of the new floor";
        EXPECT_EQ(g.playerIsLeft, c.leftAfter);
        EXPECT_FALSE(g.canMoveCam);
        float landingX = 0, peak = y0, cameraX = c.x + (c.leftAfter ? 1.0f : -1.0f);
        for (int k = 1; k <= 100; ++k) {
            s.Frame();
            SCOPED_TRACE(k);
            peak = std::max(peak, s.ball().Position().y);
            if (k == 53) landingX = s.ball().Position().x;
            EXPECT_EQ(g.playerShadow->ActiveSelf(), k < 13 || k >= 73)
                << "shadow hidden 0.2 to 1.1 s";
            EXPECT_EQ(g.ballYDestination, k < 33 ? y0 : y0 - 15) << "lowered when the hop ends";
            EXPECT_EQ(g.powerLevel, k < 53 ? 0 : 1) << "landing";
            EXPECT_EQ(g.canMoveCam, k >= 77) << "the camera's sideways tween ends at 1.2 s";
            if (k == 33) {
                EXPECT_FLOAT_EQ(s.ball().Position().y, y0 + 4) << "top of the hop";
            }
            if (k == 72) {
                EXPECT_FLOAT_EQ(s.camera().Position().y, y0 - 15 + 13)
                    << "the camera went for the lowered height: the hop ended before it started";
            }
            if (k == 77) {
                EXPECT_FLOAT_EQ(s.ball().Position().x, c.x);
                EXPECT_FLOAT_EQ(s.camera().Position().x, cameraX);
            }
            if (k < 33) {
                EXPECT_FLOAT_EQ(s.camera().Position().y, camY0);
            }
        }
        EXPECT_FLOAT_EQ(peak, y0 + 4);
        EXPECT_FLOAT_EQ(s.ball().Position().y, y0 - 15) << "the bounce lands at 1.4 s";
        auto landing = s.trace.Of("place", "kind=landingParticles");
        ASSERT_EQ(landing.size(), 1u);
        EXPECT_NE(landing[0].find("pos=(" + runtest::RecordingTrace::Number(landingX) + "," +
                                  runtest::RecordingTrace::Number(y0 - 15) + ",0)"),
                  std::string::npos)
            << landing[0];
    }
}

TEST(RunLoop, ATapDuringTheDropTakesTheOtherLaneOfTheNewFloorAndLeavesTheCamera) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    g.ballMovesList = {1};
    g.jumpList.clear(); // this drop alone
    g.StartRoutine(g.DelayedMoveCamDown());
    float dropX = g.ballXDestination;
    float cameraX = dropX + (g.playerIsLeft ? 1.0f : -1.0f);
    s.Frame(5);
    s.Tap();
    s.Frame(90); // past the drop's 1.4 s
    EXPECT_FLOAT_EQ(g.ballXDestination, dropX + (dropX > 0 ? 5.0f : -5.0f));
    EXPECT_FLOAT_EQ(s.ball().Position().x, g.ballXDestination);
    EXPECT_FLOAT_EQ(s.camera().Position().x, cameraX) << "the drop's tween kept the camera";
    EXPECT_TRUE(g.canMoveCam);
}

TEST(RunLoop, ADropRunsToItsEndAfterACrash) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    g.ballMovesList = {0};
    float y0 = g.ballYDestination;
    g.StartRoutine(g.DelayedMoveCamDown());
    s.Frame(5);
    g.HitObstacle();
    ASSERT_TRUE(g.gameOver);
    s.Frame(400);
    EXPECT_FALSE(s.ball().ActiveSelf());
    EXPECT_EQ(g.powerLevel, 1);
    EXPECT_EQ(g.ballYDestination, y0 - 15);
    EXPECT_FLOAT_EQ(s.ball().Position().y, y0 - 15);
    EXPECT_TRUE(g.playerShadow->ActiveSelf());
}

TEST(RunLoop, DropPointsStartOnePerFrame) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    g.jumpList = {10, 20};
    g.ballMovesList = {0, 1};
    s.Frame();
    EXPECT_EQ(g.jumpList.size(), 1u);
    EXPECT_EQ(g.ballMovesList.size(), 1u);
    s.Frame();
    EXPECT_TRUE(g.jumpList.empty());
    EXPECT_TRUE(g.ballMovesList.empty());
}

TEST(RunLoop, TheTrackMovesTowardsTheBallAtTheWorldSpeed) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    engine::Object& obstacle = *g.obstacleList.front().Get();
    engine::Object& tile = *g.floorList.front().Get();
    float d0 = g.distanceTravelled;
    double time0 = s.scene.time().ScaledTime();
    float z0 = obstacle.Position().z, t0 = tile.Position().z,
          j0 = g.jumpList.empty() ? 0 : g.jumpList[0];
    s.Frame(16);
    float moved = g.distanceTravelled - d0;
    EXPECT_GT(moved, 0);
    EXPECT_NEAR(obstacle.Position().z, z0 - moved, 1e-2);
    EXPECT_NEAR(tile.Position().z, t0 - moved, 1e-2);
    if (!g.jumpList.empty()) {
        EXPECT_NEAR(g.jumpList[0], j0 - moved, 1e-2);
    }
    // obstacleSpeed x 60 units per second of game time.
    EXPECT_NEAR(moved, g.obstacleSpeed * 60 * (s.scene.time().ScaledTime() - time0), 0.5);
}

} // namespace
} // namespace game

namespace game {
namespace {

// A drop starts in the frame that finds its point nearer than 50 ahead of the ball, before the
// frame moves the points on.
TEST(RunLoop, ADropStartsWhenItsPointIsNearerThan50) {
    struct Case {
        float ahead;
        bool startsThisFrame;
    } cases[] = {{49.9f, true}, {50, false}, {55, false}, {65, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        RunScene s;
        StartRound(s);
        GameController& g = s.gc();
        g.jumpList = {s.ball().Position().z + c.ahead};
        g.ballMovesList = {0};
        s.Frame();
        EXPECT_EQ(g.jumpList.empty(), c.startsThisFrame);
        EXPECT_EQ(g.ballMovesList.empty(), c.startsThisFrame);
    }
}

// A point is earned once the distance counted reaches the point's length, exactly at it too.
TEST(RunLoop, ADistancePointAtExactlyItsLength) {
    struct Case {
        float pointLength;
        int points;
    } cases[] = {{56.25f, 1}, {std::nextafter(56.25f, 100.0f), 0}, {56.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointLength);
        RunScene s;
        StartRound(s);
        GameController& g = s.gc();
        g.SetEndlessMode(true); // no rise of the time scale above 1.75: an exact advance
        s.scene.time().SetTimeScale(2);
        g.obstacleSpeed = 30; // 30 x 60 x 2 / 64 = 56.25 per frame
        g.distanceForOnePoint = c.pointLength;
        g.distanceScoreCounter = 0;
        int before = g.score;
        s.Frame();
        EXPECT_EQ(g.score - before, c.points);
    }
}

} // namespace
} // namespace game

namespace game {
namespace {

// Where the ball and the camera stand after each frame.
struct Track4 {
    std::vector<float> ballX, ballY, cameraX, cameraY;
    std::vector<double> time; // game time
};

Track4 Record(RunScene& s, int frames) {
    Track4 t;
    auto note = [&] {
        t.ballX.push_back(s.ball().Position().x);
        t.ballY.push_back(s.ball().Position().y);
        t.cameraX.push_back(s.camera().Position().x);
        t.cameraY.push_back(s.camera().Position().y);
        t.time.push_back(s.scene.time().ScaledTime());
    };
    note(); // index 0: before the first frame
    for (int k = 0; k < frames; ++k) {
        s.Frame();
        note();
    }
    return t;
}

using test::CurveMiss;

// Each tween of a tap and of a drop, checked frame by frame over its whole length: after frame
// start + j it stands at from + (to - from) x curve(game time since frame start / seconds). A
// shorter or longer tween, or another curve, leaves it elsewhere part-way. Nothing else moves the
// ball or the camera meanwhile.
TEST(RunLoop, TheTapsAndTheDropsTweensKeepTheirLengthsAndCurves) {
    struct Case {
        const char* name;
        bool drop; // else a tap
        std::vector<float> Track4::*value;
        int start; // the frame after which the tween counts
        float seconds;
        engine::Ease ease;
    } cases[] = {
        {"tap: ball sideways", false, &Track4::ballX, 0, 0.5f, engine::Ease::OutExpo},
        {"tap: camera sideways", false, &Track4::cameraX, 0, 0.8f, engine::Ease::OutExpo},
        {"drop: ball sideways", true, &Track4::ballX, 0, 1.2f, engine::Ease::OutExpo},
        {"drop: camera sideways", true, &Track4::cameraX, 0, 1.2f, engine::Ease::OutExpo},
        {"drop: hop", true, &Track4::ballY, 13, 0.3f, engine::Ease::Linear},
        {"drop: bounce down", true, &Track4::ballY, 33, 0.9f, engine::Ease::OutBounce},
        {"drop: camera down", true, &Track4::cameraY, 33, 0.6f, engine::Ease::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunScene s;
        s.Launch();
        GameController& g = s.gc();
        const int length = static_cast<int>(std::ceil(c.seconds * 64)); // at time scale 1 or less
        Track4 t;
        if (c.drop) {
            g.ballMovesList = {1};
            g.StartRoutine(g.DelayedMoveCamDown());
            t = Record(s, c.start + length + 4);
        } else {
            g.StartNewGame(); // taps steer only in a round
            for (engine::Handle h : g.obstacleList)
                s.scene.Destroy(h);
            g.obstacleList.clear();
            g.jumpList.clear();
            s.Frame();
            s.scene.time().SetTimeScale(1); // then rising by 0.0002 a frame
            s.Tap();
            s.Frame(); // takes the tap: its tweens count from the next frame
            t = Record(s, length + 4);
        }
        const std::vector<float>& v = t.*c.value;
        const float from = v[static_cast<size_t>(c.start)];
        // The tween's last frame, and its end value there; the hop goes straight on into the
        // bounce, every other one rests for the 4 frames after it.
        int end = 1;
        while (t.time[static_cast<size_t>(c.start + end)] - t.time[static_cast<size_t>(c.start)] <
               c.seconds - 1e-6)
            ++end;
        const int last = end + (c.ease == engine::Ease::Linear ? 0 : 4);
        const float to = v[static_cast<size_t>(c.start + end)];
        ASSERT_GT(std::abs(to - from), 0.5f) << "it moves";
        float best = CurveMiss(t.time, v, c.start, last, from, to, c.seconds, c.ease);
        EXPECT_LT(best, 2e-3f) << "off its curve by " << best;
    }
}

// The score label's pop at each score: at once 0.65 of its size, then back to 1 over 0.5 s with
// an elastic ease-out, also when it comes while the last pop still plays (that one is stopped,
// so the new pop starts from 0.65 again).
TEST(RunLoop, EachScorePopsTheLabelFromItsShrunkSize) {
    for (double secondPopAfter : {-1.0, 0.1, 0.25}) {
        SCOPED_TRACE(secondPopAfter);
        RunScene s;
        StartRound(s);
        GameController& g = s.gc();
        engine::Object& label = *g.scoreLabel.Get();
        g.AddScore(1);
        if (secondPopAfter > 0) {
            s.Frame(static_cast<int>(secondPopAfter * 64));
            g.AddScore(1);
        }
        EXPECT_FLOAT_EQ(label.LocalScale().x, 0.65f);
        std::vector<float> scale{label.LocalScale().x};
        std::vector<double> time{s.scene.time().ScaledTime()};
        for (int k = 0; k < 40; ++k) {
            s.Frame();
            scale.push_back(label.LocalScale().x);
            time.push_back(s.scene.time().ScaledTime());
        }
        EXPECT_LT(CurveMiss(time, scale, 0, 40, 0.65f, 1, 0.5f, engine::Ease::OutElastic), 2e-3f);
        EXPECT_EQ(label.LocalScale(), (engine::Vec3{1, 1, 1}));
    }
}

// The progress bar: distance over 1.03 x the level's length, times 38, never beyond 38.
TEST(RunLoop, TheProgressBarShowsTheShareTravelledUpToFull) {
    struct Case {
        float share; // of the level's length x 1.03
        float bar;
    } cases[] = {{0.1f, 3.8f}, {0.45f, 17.1f}, {0.97f, 36.86f}, {1.0f, 38}, {1.3f, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        RunScene s;
        StartRound(s);
        GameController& g = s.gc();
        g.didShowEncouragingText = true;
        s.Frame();
        float advance = g.distanceTravelled;
        s.Frame();
        advance = g.distanceTravelled - advance; // one frame's travel, nearly the next one's
        g.distanceTravelled = c.share * g.distanceToTravel * 1.03f - advance;
        s.Frame();
        EXPECT_NEAR(g.trackPercentageBar->LocalScale().x, c.bar, 0.05f);
        EXPECT_EQ(g.trackPercentageBar->LocalScale().y, 1);
    }
}

// The floating "+N" of a tap rides with the camera: a child of it, so it stays on the screen
// while the camera follows the ball.
TEST(RunLoop, ATapsFloatingLabelIsAChildOfTheCamera) {
    RunScene s;
    StartRound(s);
    s.Tap();
    s.Frame();
    auto placed = s.trace.Of("place", "kind=plusOneGO");
    ASSERT_EQ(placed.size(), 1u);
    engine::Object* label = nullptr;
    for (engine::Object* child : s.camera().Children()) {
        if (child->Get<PlusOne>()) label = child;
    }
    ASSERT_NE(label, nullptr) << "under the camera: " << placed[0];
}

} // namespace
} // namespace game
