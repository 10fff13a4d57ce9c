// Rounds: starting one, the reset that lays out the next, the revive count-down and the revive.
#include "run_fixture.h"

#include "platform/view/label.h"
#include "platform/view/particle_effect.h"
#include "run/autoplay.h"
#include "run/player.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        EXPECT_EQ(g.floorList.front()->Position(), (engine::Vec3{0, -1.75f, 0}));
        EXPECT_GE(g.obstacleList.size(), 5u) << "the opening is built again";
        EXPECT_EQ(g.trackPercentageBar->LocalScale(), (engine::Vec3{0, 1, 1}));
        EXPECT_EQ(g.leftLevelLabel->Get<engine::Label>()->Text(), "12");
        EXPECT_EQ(g.rightLevelLabel->Get<engine::Label>()->Text(), "13");
    }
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

TEST(Round, TheReviveCountDownShowsThreeTwoOneThenRevives) {
    LogCapture log;
    RunScene s;
    LaunchWithSpin(s);
    GameController& g = s.gc();
    g.StartNewGame();
    g.HitObstacle();
    s.Frame(70);
    s.scene.time().SetTimeScale(1); // as the ad layer leaves it when the advert closes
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
