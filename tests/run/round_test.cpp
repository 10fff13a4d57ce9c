// Rounds: starting one, the reset that lays out the next, the revive count-down and the revive.
#include "run_fixture.h"

#include "platform/core/tweens.h"
#include "platform/view/label.h"
#include "platform/view/particle_effect.h"
#include "run/autoplay.h"
#include "run/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace game {
namespace {

using runtest::LogCapture;
using runtest::RunScene;
using runtest::TileEnd;

// Counts its enable switches: stands for the ball's spin.
class SpinProbe final : public engine::Behaviour {
public:
    void OnEnabled() override { ++enabled; }
    void OnDisabled() override { ++disabled; }
    int enabled = 0, disabled = 0;
};

// A scene whose ball has a spin, launched into the menu state. The first frame lays out the
// track and puts the equipped ball in place of the scene's; its parts, the probe among them, are
// handed over in the second.
SpinProbe& LaunchWithSpin(RunScene& s, int level = 30) {
    s.Build();
    s.gc().currentLevel = level;
    s.Frame();
    auto& spin = s.ball().Add<SpinProbe>();
    s.ball().Get<Player>()->rotateScript = &spin;
    s.Frame();
    return spin;
}

TEST(Round, StartingARoundPlaysTheTrackAlreadyLaidOut) {
    RunScene s;
    SpinProbe& spin = LaunchWithSpin(s, 9);
    GameController& g = s.gc();
    EXPECT_FALSE(spin.IsEnabled()) << "no spin until a round starts";
    size_t obstacles = g.obstacleList.size();
    g.didBuildGemRow = true;
    g.didShowEncouragingText = true;
    g.StartNewGame();
    EXPECT_FALSE(g.gameOver);
    EXPECT_TRUE(spin.IsEnabled());
    EXPECT_FALSE(g.didBuildGemRow);
    EXPECT_FALSE(g.didShowEncouragingText);
    EXPECT_EQ(g.roundsPlayed, 1);
    EXPECT_EQ(g.adCounter, 1);
    EXPECT_TRUE(g.powerLevelParticles[0]->ActiveSelf());
    EXPECT_TRUE(g.speedParticles->Get<engine::ParticleEffect>()->IsPlaying());
    EXPECT_FLOAT_EQ(s.scene.time().TimeScale(), 0.87f);
    EXPECT_EQ(g.obstacleList.size(), obstacles) << "nothing is built by the start";
    EXPECT_EQ(s.trace.Of("state", "what=round_start level=9 endless=false").size(), 1u);
}

TEST(Round, ResetLaysOutTheNextRound) {
    for (bool resetCamera : {true, false}) {
        SCOPED_TRACE(resetCamera);
        RunScene s;
        SpinProbe& spin = LaunchWithSpin(s);
        GameController& g = s.gc();
        g.StartNewGame();
        g.ballMovesList = {0};
        g.StartRoutine(g.DelayedMoveCamDown());
        s.Frame(200); // the ball drops one floor
        g.PowerLevelUp();
        s.camera().SetPosition({7, 1, 2});
        std::vector<engine::Handle> old(g.obstacleList);
        old.insert(old.end(), g.floorList.begin(), g.floorList.end());
        g.currentLevel = 12;
        g.Reset(resetCamera);
        s.Frame();
        EXPECT_TRUE(std::none_of(old.begin(), old.end(), [](engine::Handle h) { return bool(h); }))
            << "every old tile and obstacle is gone";
        EXPECT_TRUE(g.gameOver);
        EXPECT_FLOAT_EQ(s.scene.time().TimeScale(), 0.8f);
        EXPECT_NEAR(g.distanceToTravel, 8000 * 0.8f * (12 / 20.0f * 0.75f + 0.25f), 0.01f)
            << "measured at 0.8";
        EXPECT_EQ(g.distanceTravelled, 0);
        EXPECT_EQ(g.powerLevel, 0);
        EXPECT_FALSE(g.powerLevelParticles[0]->ActiveSelf()) << "no effect in the menu";
        EXPECT_FALSE(spin.IsEnabled());
        EXPECT_FALSE(g.speedParticles->Get<engine::ParticleEffect>()->IsPlaying());
        engine::Vec3 ball = s.ball().Position();
        EXPECT_EQ(ball.y, 0) << "back at height 0";
        EXPECT_TRUE(ball.x == 2.5f || ball.x == -2.5f);
        EXPECT_EQ(g.playerIsLeft, ball.x < 0);
        EXPECT_EQ(g.ballXDestination, ball.x);
        EXPECT_EQ(g.ballYDestination, 0);
        EXPECT_TRUE(s.ball().ActiveSelf());
        const engine::Vec3 camera =
            resetCamera ? engine::Vec3{0, 13, -24.2f} : engine::Vec3{7, 1, 2};
        EXPECT_EQ(s.camera().Position(), camera);
        ASSERT_EQ(g.floorList.size() >= 1, true);
        EXPECT_EQ(g.floorList.front()->Position(), (engine::Vec3{0, g.floorStartY, 0}));
        EXPECT_GE(g.obstacleList.size(), 5u) << "the opening is built again";
        EXPECT_EQ(g.trackPercentageBar->LocalScale(), (engine::Vec3{0, 1, 1}));
        EXPECT_EQ(g.leftLevelLabel->Get<engine::Label>()->Text(), "12");
        EXPECT_EQ(g.rightLevelLabel->Get<engine::Label>()->Text(), "13");
    }
}

// The floor's height is the scene's value, at start-up and at every reset.
TEST(Round, EveryOpeningLaysTheFloorAtTheScenesHeight) {
    RunScene s;
    s.Override(R"({"objects": {"GameController": {"GameController": {"floorSpawnPosY": -4.5}}}})");
    s.Launch();
    GameController& g = s.gc();
    ASSERT_FALSE(g.floorList.empty());
    EXPECT_EQ(g.floorList.front()->Position(), (engine::Vec3{0, -4.5f, 0}));
    EXPECT_EQ(s.trace.Of("place", "kind=floorTemplate pos=(0,-4.5,0)").size(), 1u);
    g.StartNewGame();
    s.Frame(64);
    g.Reset(true);
    s.Frame();
    ASSERT_FALSE(g.floorList.empty());
    EXPECT_EQ(g.floorList.front()->Position(), (engine::Vec3{0, -4.5f, 0}));
    EXPECT_EQ(s.trace.Of("place", "kind=floorTemplate pos=(0,-4.5,0)").size(), 2u);
}

TEST(Round, AGemRowBuiltInOneRoundsOpeningBlocksRowsUntilTheNextStart) {
    RunScene s;
    LaunchWithSpin(s);
    GameController& g = s.gc();
    g.didBuildGemRow = true;
    for (int i = 0; i < 30; ++i) {
        g.Reset(true);
        // Rows are five gems 25 apart; no two gems of this opening stand 25 apart in a lane.
        for (size_t a = 0; a + 1 < g.gemList.size(); ++a) {
            float dz = g.gemList[a + 1]->Position().z - g.gemList[a]->Position().z;
            EXPECT_GT(std::abs(dz), 30) << "no row in the opening";
        }
    }
    g.StartNewGame();
    EXPECT_FALSE(g.didBuildGemRow);
}

TEST(Round, EndlessResetsPlayLevelOneInADrawnTheme) {
    RunScene s;
    LaunchWithSpin(s);
    GameController& g = s.gc();
    g.SetEndlessMode(true);
    g.currentLevel = 14;
    engine::Random replay = s.scene.random();
    g.Reset(true);
    EXPECT_EQ(g.currentLevel, 1);
    int theme = replay.Draw(static_cast<int>(g.colorPackages.size()));
    EXPECT_EQ(g.floorColor, g.colorPackages[static_cast<size_t>(theme)].floorColor)
        << "the theme is the reset's first draw";
    EXPECT_FALSE(g.didBuildFinish);
}

// 0.75 s of real time for each number, whatever the time scale the count-down starts at (the ad
// layer leaves it at 1; the count-down does not rely on that).
TEST(Round, TheReviveCountDownShowsThreeTwoOneThenRevives) {
    for (float scale : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        LogCapture log;
        RunScene s;
        LaunchWithSpin(s);
        GameController& g = s.gc();
        g.StartNewGame();
        g.HitObstacle();
        s.Frame(70);
        s.scene.time().SetTimeScale(scale);
        engine::Object& label = *g.reviveCountDownLabel.Get();
        g.Call("ReviveCountDown");
        g.Call("ReviveCountDown"); // a second one while it runs ends at once
        std::vector<std::string> shown;
        int revivedAt = -1;
        for (int k = 0; k < 64 * 3 && revivedAt < 0; ++k) {
            if (label.ActiveSelf()) {
                std::string text = label.Get<engine::Label>()->Text();
                if (shown.empty() || shown.back() != text) shown.push_back(text);
            }
            if (!g.gameOver) revivedAt = k;
            s.Frame();
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
        // 0.75 s each: 48 frames of 1/64 s, the revive right after the third.
        EXPECT_EQ(revivedAt, 3 * 48);
        EXPECT_FALSE(label.ActiveSelf());
        EXPECT_FALSE(g.reviveCountDownRunning);
        EXPECT_EQ(s.trace.Of("state", "what=revive").size(), 1u);
    }
}

// The revive's camera sweeps sideways back to the ball (0.75 s, exponential ease-out), the
// streaks play again, and the gems stay where they were.
TEST(Round, AReviveSweepsTheCameraToTheBallRestartsTheStreaksAndLeavesTheGems) {
    LogCapture log;
    RunScene s(6);
    LaunchWithSpin(s);
    GameController& g = s.gc();
    g.StartNewGame();
    s.Frame(10);
    g.HitObstacle();
    s.Frame(5);
    ASSERT_FALSE(g.speedParticles->Get<engine::ParticleEffect>()->IsPlaying());
    ASSERT_FALSE(g.gemList.empty());
    std::vector<float> gemZ;
    for (engine::Handle h : g.gemList)
        gemZ.push_back(h->Position().z);
    const float x0 = g.ballXDestination + 7; // the camera as a slide left it
    s.camera().SetPosition({x0, 13, -24.2f});
    const float ballX = s.ball().Position().x;
    g.Revive();
    EXPECT_TRUE(g.speedParticles->Get<engine::ParticleEffect>()->IsPlaying());
    for (size_t i = 0; i < gemZ.size(); ++i)
        EXPECT_EQ(g.gemList[i]->Position().z, gemZ[i]) << "gem " << i;
    const double start = s.scene.time().ScaledTime();
    for (int k = 0; k < 64; ++k) {
        s.Frame();
        float t = static_cast<float>((s.scene.time().ScaledTime() - start) / 0.75);
        float expected =
            x0 + (ballX - x0) * engine::Evaluate(engine::Ease::OutExpo, std::min(t, 1.0f));
        ASSERT_NEAR(s.camera().Position().x, expected, 1e-3) << "at " << t << " of the sweep";
        if (t >= 1) break;
    }
    EXPECT_FLOAT_EQ(s.camera().Position().x, ballX) << "the sweep has ended on the ball";
}

TEST(Round, AReviveShiftsTheTrackAheadAndDropsTheFloorsLeftBehind) {
    LogCapture log;
    RunScene s;
    LaunchWithSpin(s);
    GameController& g = s.gc();
    s.scene.Create("Bot").Add<Autoplay>(0.0, 1);
    g.StartNewGame();
    // Play until the ball first touches the next floor, while the last obstacles of the floor it
    // left are still listed (they go 450 behind), then crash.
    ASSERT_TRUE(s.FrameUntil([&] {
        return g.gameOver || (g.ballYDestination < -14 && s.ball().Position().y < -14.5f);
    }));
    ASSERT_FALSE(g.gameOver);
    g.HitObstacle();
    s.Frame(100);
    const float ballY = s.ball().Position().y;
    std::vector<engine::Handle> higher;
    std::vector<std::pair<engine::Handle, float>> kept;
    for (engine::Handle h : g.floorList) {
        if (h->Position().y > ballY) higher.push_back(h);
    }
    for (engine::Handle h : g.obstacleList) {
        if (h->Position().y > ballY + 3) {
            higher.push_back(h);
        } else {
            kept.emplace_back(h, h->Position().z);
        }
    }
    ASSERT_FALSE(higher.empty()) << "obstacles of the floor left behind are still listed";
    engine::Object& own =
        *g.floorList[g.floorList.size() > 1 && g.floorList[0]->Position().y > ballY ? 1 : 0].Get();
    const float ownZ = own.Position().z, ownLength = own.LocalScale().z;
    float distance = g.distanceTravelled, jump = g.jumpList.empty() ? 0 : g.jumpList.front();
    float finishZ = g.finishTransform ? g.finishTransform->Position().z : 0;
    float cameraZ = s.camera().Position().z;
    g.Revive();
    EXPECT_FALSE(g.gameOver);
    EXPECT_TRUE(s.ball().ActiveSelf());
    EXPECT_EQ(log.Lines().back(), "REVIVED");
    EXPECT_EQ(g.floorList.front(), own.handle()) << "the floors left behind are gone";
    EXPECT_NEAR(own.Position().z, ownZ, 1e-2) << "the ball's floor still starts where it stood";
    EXPECT_NEAR(own.LocalScale().z, ownLength + 1000, 1e-2);
    for (auto& [h, z] : kept)
        EXPECT_NEAR(h->Position().z, z + 1000, 1e-2);
    EXPECT_EQ(g.obstacleList.size(), kept.size());
    if (!g.jumpList.empty()) {
        EXPECT_NEAR(g.jumpList.front(), jump + 1000, 1e-2);
    }
    if (g.finishTransform) {
        EXPECT_NEAR(g.finishTransform->Position().z, finishZ + 1000, 1e-2);
    }
    EXPECT_NEAR(g.distanceTravelled, std::max(0.0f, distance - 1000), 1e-2);
    EXPECT_NEAR(s.camera().Position().z, cameraZ + 1000, 1e-3) << "pushed ahead, then sweeps back";
    EXPECT_FLOAT_EQ(s.scene.time().TimeScale(), 1.3f) << "the level's starting speed";
    s.Frame();
    for (engine::Handle h : higher)
        EXPECT_FALSE(h);
    s.Frame(64);
    EXPECT_NEAR(s.camera().Position().z, cameraZ, 1) << "back behind the ball";
    EXPECT_FALSE(g.gameOver) << "the obstacle that was hit stands 1000 ahead";
    g.HitObstacle();
    g.Revive();
    size_t revives = s.trace.Of("state", "what=revive").size();
    g.Revive();
    EXPECT_EQ(s.trace.Of("state", "what=revive").size(), revives) << "no crash pending: nothing";
}

TEST(Round, AReviveEarlyInARunStartsTheDistanceAtZeroAndSurvivesAnEmptyTrack) {
    LogCapture log;
    RunScene s;
    LaunchWithSpin(s);
    GameController& g = s.gc();
    g.StartNewGame();
    s.Frame(10);
    g.HitObstacle();
    g.Revive();
    EXPECT_EQ(g.distanceTravelled, 0);
    g.HitObstacle();
    for (engine::Handle h : g.floorList)
        s.scene.Destroy(h);
    s.Frame();
    g.floorList.clear();
    g.Revive();
    EXPECT_FALSE(g.gameOver) << "no tile left: the stretch back is skipped";
}

TEST(Round, TheSecondChanceFlagLastsUntilTheRoundIsGivenUp) {
    RunScene s;
    LaunchWithSpin(s);
    GameController& g = s.gc();
    g.StartNewGame();
    g.didShowSecondChance = true; // offered and taken in this round
    g.HitFinish();
    s.Frame(64 * 5);
    ASSERT_TRUE(g.gameOver) << "reset after the finish";
    EXPECT_TRUE(g.didShowSecondChance) << "a finish keeps it";
    g.StartNewGame();
    g.HitObstacle();
    g.GameOver();
    EXPECT_FALSE(g.didShowSecondChance);
}

} // namespace
} // namespace game

namespace game {
namespace {

// The next round as a reset lays it out, and the travel until its first distance point.
std::string NextRound(RunScene& s) {
    GameController& g = s.gc();
    std::string out;
    auto add = [&out](const char* what, engine::Vec3 v) {
        out += std::string(what) + " " + runtest::RecordingTrace::Number(v.x) + "," +
               runtest::RecordingTrace::Number(v.y) + "," + runtest::RecordingTrace::Number(v.z) +
               "\n";
    };
    for (engine::Handle h : g.floorList) {
        add("tile", h->Position());
        add("  scale", h->LocalScale());
    }
    for (engine::Handle h : g.obstacleList)
        add("obstacle", h->Position());
    for (engine::Handle h : g.gemList)
        add("gem", h->Position());
    for (float point : g.jumpList)
        out += "drop point " + runtest::RecordingTrace::Number(point) + "\n";
    for (int move : g.ballMovesList)
        out += "drop move " + std::to_string(move) + "\n";
    add("ball", s.ball().Position());
    g.StartNewGame();
    int score = g.score;
    float from = g.distanceTravelled;
    s.FrameUntil([&] { return g.score != score || g.gameOver; }, 64 * 5);
    out +=
        "first point after " + runtest::RecordingTrace::Number(g.distanceTravelled - from) + "\n";
    return out;
}

// Whatever the last round left in the run state, a reset lays out the same next round: the same
// track, the same drops the same way, and the first distance point after a whole point's travel.
// A drop list left over would send the next round's first drop the wrong way; a pending floor
// change or an obstacle count left over would move its floors.
TEST(Round, AResetLaysOutTheSameRoundWhateverTheLastOneLeft) {
    struct Case {
        const char* left;
        std::function<void(GameController&, bool)> leave; // as a clean round leaves it, or not
    } cases[] = {
        {"a pending floor change", [](GameController& g, bool left) { g.willChangeFloor = left; }},
        {"drop moves not yet made",
         [](GameController& g, bool left) {
             g.ballMovesList = left ? std::vector<int>{1, 0, 1} : std::vector<int>{};
         }},
        {"obstacles counted on the floor",
         [](GameController& g, bool left) { g.obstaclesBuiltCounter = left ? 7 : 0; }},
        {"distance towards the next point",
         [](GameController& g, bool left) {
             g.distanceScoreCounter = left ? g.distanceForOnePoint - 1 : 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        std::string rounds[2];
        for (int spoiled = 0; spoiled < 2; ++spoiled) {
            RunScene s(4);
            s.Build();
            s.gc().currentLevel = 30;
            s.Frame();
            s.gc().StartNewGame();
            s.Frame(20);
            c.leave(s.gc(), spoiled != 0);
            s.gc().Reset(true);
            rounds[spoiled] = NextRound(s);
        }
        EXPECT_EQ(rounds[1], rounds[0]);
    }
}

// A reset draws the first obstacle's side, then the ball's lane (level mode: the theme is no
// draw).
TEST(Round, AResetDrawsTheFirstObstaclesSideThenTheBallsLane) {
    int differing = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        RunScene s(seed);
        s.Launch();
        GameController& g = s.gc();
        engine::Random r = s.scene.random();
        g.Reset(true);
        bool firstRight = r.Draw(2) == 0;
        bool ballLeft = r.Draw(2) != 0;
        differing += firstRight == ballLeft; // the two draws came out differently
        EXPECT_EQ(g.obstacleList.front()->Position().x > 0, !firstRight)
            << "after a right-lane draw the first obstacle stands left";
        EXPECT_EQ(s.ball().Position().x, ballLeft ? -2.5f : 2.5f);
    }
    EXPECT_GT(differing, 0) << "some seed tells the order";
}

// The encouraging message draws its side, then its text.
TEST(Round, TheEncouragingMessageDrawsItsSideThenItsText) {
    int differing = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        RunScene s(seed);
        s.Launch();
        GameController& g = s.gc();
        engine::Random r = s.scene.random();
        g.ShowEncouragingText();
        int side = r.Draw(2);
        size_t text = static_cast<size_t>(r.Draw(static_cast<int>(g.encouragingString.size())));
        differing += static_cast<size_t>(side) != text;
        EXPECT_EQ(g.encouragingTextLabel->LocalPosition().x, side != 0 ? 2.0f : -2.0f);
        EXPECT_EQ(g.encouragingTextLabel->Get<engine::Label>()->Text(),
                  g.encouragingString.at(text));
    }
    EXPECT_GT(differing, 0);
}

} // namespace
} // namespace game
