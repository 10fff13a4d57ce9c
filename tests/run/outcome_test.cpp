// Contacts and outcomes: crash, finish and game over, one outcome per run, gems, collectibles,
// the power level and its effects, the encouraging message.
#include "run_fixture.h"

#include "platform/core/physics.h"
#include "platform/view/label.h"
#include "platform/view/material.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "run/player.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game {
namespace {

using runtest::RunScene;

// A round of a long level, running for one frame.
void StartRound(RunScene& s, int level = 30) {
    s.Build();
    // Set once Build has made the controller but before any frame runs, so the first frames
    // already see this level.
    s.gc().currentLevel = level;
    s.Frame(2); // the equipped ball hands its parts over in the second frame
    s.gc().StartNewGame();
    s.Frame();
}

// An object the ball touches in the next contacts phase.
engine::Object& TouchingBall(RunScene& s, const std::string& tag, int colliders = 1) {
    // The object sits exactly on the ball, so each of its colliders overlaps it: two colliders
    // raise two contacts in one phase. The tag decides what a contact means to the ball.
    engine::Object& o = s.scene.Create(tag);
    o.SetTag(tag);
    o.SetPosition(s.ball().Position());
    for (int i = 0; i < colliders; ++i)
        engine::Collider::AddBox(o, {}, {1, 1, 1});
    return o;
}

std::string Text(engine::Handle label) {
    return label->Get<engine::Label>()->Text();
}

std::vector<bool> ActiveEffects(GameController& g) {
    // Entry i tells whether effect i is switched on by its own flag, whatever the state of its
    // parents, in a form that compares directly with a row of expected values.
    std::vector<bool> on;
    for (engine::Handle h : g.powerLevelParticles)
        on.push_back(h->ActiveSelf());
    return on;
}

TEST(Outcome, ACrashFreezesTheRunAndShowsTheShareCompletedASecondLater) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    // Runs without a tap until an obstacle is hit, so the crash comes through the real contact
    // path and not from a direct call to HitObstacle.
    ASSERT_TRUE(s.FrameUntil([&g] { return g.gameOver; })) << "no tap: the ball meets an obstacle";
    engine::Vec3 at = s.ball().Position();
    EXPECT_FALSE(s.ball().ActiveSelf());
    EXPECT_FALSE(g.speedParticles->Get<engine::ParticleEffect>()->IsPlaying());
    // Only x is taken from the ball; the particles are placed at y and z of 0. Number formats x as
    // the trace does, so the strings can match.
    std::string pos = "pos=(" + runtest::RecordingTrace::Number(at.x) + ",0,0)";
    EXPECT_EQ(s.trace.Of("place", "kind=gameOverParticles " + pos).size(), 1u);
    EXPECT_EQ(s.trace.Of("place", "kind=gameOverParticles2 " + pos).size(), 1u);
    EXPECT_EQ(s.trace.Of("state", "what=crash").size(), 1u);
    // Taken right after the crash as the reference for the standstill checked below.
    float distance = g.distanceTravelled, scale = s.scene.time().TimeScale();
    std::string before = Text(g.gameOverPercentageLabel);
    s.Frame(30);
    EXPECT_EQ(g.distanceTravelled, distance) << "the track stands still";
    EXPECT_EQ(s.scene.time().TimeScale(), scale);
    EXPECT_EQ(Text(g.gameOverPercentageLabel), before) << "not before 1 s";
    // The label's wait of one second runs in scaled time. Counting 64 frames to a second, that
    // takes 64 / scale frames, with 2 more as margin.
    s.Frame(static_cast<int>(64 / scale) + 2);
    // A bar scale of 38 is the full track, so 19 would read 19 / 38 * 100 = 50. The fraction is
    // cut off and the result capped at 99, since a crashed run has not been completed.
    int pct = std::min(99, static_cast<int>(g.trackPercentageBar->LocalScale().x / 38 * 100));
    EXPECT_EQ(Text(g.gameOverPercentageLabel), std::to_string(pct) + "% COMPLETED");
}

TEST(Outcome, TheShareCompletedNeverReads100) {
    struct Case {
        float bar;
        bool endless;
        const char* text;
    };
    // The fourth case needs the cap: 38 / 38 gives 100, shown as 99. The third gets there by
    // truncation, from about 99.9. In endless mode the bar is ignored and a fixed text appears.
    const Case cases[] = {{0, false, "0% COMPLETED"},
                          {19, false, "50% COMPLETED"},
                          {38 * 0.999f, false, "99% COMPLETED"},
                          {38, false, "99% COMPLETED"},
                          {19, true, "WELL DONE!"}};
    RunScene s;
    s.Launch();
    GameController& g = s.gc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g.endlessModeEnabled = c.endless;
        g.trackPercentageBar->SetLocalScale({c.bar, 1, 1});
        // With a delay of 0 the routine needs a single frame to write the label, so one launched
        // scene serves all the cases.
        g.StartRoutine(g.DelayedGameOverScreen(0));
        s.Frame();
        EXPECT_EQ(Text(g.gameOverPercentageLabel), c.text);
    }
}

TEST(Outcome, ARunHasOneOutcomeHoweverManyContactsOneStepRaises) {
    struct Case {
        std::vector<std::string> tags; // touched in this order, in one contacts phase
        bool crashed, finished;
    };
    // Both orders of the mixed pair are needed, as the outcome touched first must win. The equal
    // pairs check that a repeat adds nothing.
    const Case cases[] = {{{"Obstacle", "Finish"}, true, false},
                          {{"Finish", "Obstacle"}, false, true},
                          {{"Obstacle", "Obstacle"}, true, false},
                          {{"Finish", "Finish"}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags[0] + " + " + c.tags[1]);
        RunScene s;
        StartRound(s);
        GameController& g = s.gc();
        int level = g.currentLevel;
        // Through the physics (the first outcome hides the ball, so the second contact of the
        // phase is not dispatched), and straight to the ball's handler as a second enter.
        std::vector<engine::Object*> touched;
        for (const std::string& tag : c.tags)
            touched.push_back(&TouchingBall(s, tag));
        s.Frame();
        // Both objects overlap the ball, yet only one contact is dispatched in the phase.
        EXPECT_EQ(s.trace.Of("contact").size(), 1u);
        auto* player = s.ball().Get<Player>();
        // Calling the handler directly bypasses the hidden ball, so the controller's own guard
        // against a second outcome is tested as well.
        for (engine::Object* o : touched)
            player->OnContact(*o);
        EXPECT_EQ(g.gameOver, c.crashed);
        EXPECT_EQ(g.didFinish, c.finished);
        EXPECT_EQ(s.trace.Of("state", "what=crash").size(), c.crashed ? 1u : 0u);
        EXPECT_EQ(s.trace.Of("place", "kind=gameOverParticles ").size(), c.crashed ? 1u : 0u);
        EXPECT_EQ(s.trace.Of("state", "what=finish").size(), c.finished ? 1u : 0u);
        // A finish raises the level exactly once, a crash leaves it alone.
        EXPECT_EQ(g.currentLevel, level + (c.finished ? 1 : 0));
        // Nor can a later call add a second outcome.
        g.HitFinish();
        g.HitObstacle();
        EXPECT_EQ(g.currentLevel, level + (c.finished ? 1 : 0));
        EXPECT_EQ(s.trace.Of("state", "what=crash").size(), c.crashed ? 1u : 0u);
    }
}

TEST(Outcome, AGemCountsOnceHoweverManyContactsItRaises) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    // Two colliders on one gem raise two contacts in the same phase, and the count below must
    // still go up by one.
    engine::Object& gem = TouchingBall(s, "Gem", 2);
    engine::Handle gemHandle = gem.handle(); // the gem itself is gone after the frame
    g.gemList.push_back(gemHandle);
    engine::Vec3 at = gem.Position();
    s.Frame();
    EXPECT_EQ(g.gemCount, 1);
    // The gem also has to leave the list, or the controller would keep a handle to a destroyed
    // object.
    EXPECT_TRUE(std::find(g.gemList.begin(), g.gemList.end(), gemHandle) == g.gemList.end());
    EXPECT_EQ(s.trace
                  .Of("place", "kind=gemCollectParticles pos=(" +
                                   runtest::RecordingTrace::Number(at.x) + ",0,0)")
                  .size(),
              1u);
    engine::Object& other = s.scene.Create("Gem2");
    // Called directly this time. The object still exists during the second call because
    // destruction waits for the frame, so being marked for it is what stops the double count: 1 +
    // 1 = 2.
    g.GemCollected(other);
    g.GemCollected(other); // already taken: pending destruction
    EXPECT_EQ(g.gemCount, 2);
    s.Frame();
    // The default of -1 cannot be a gem count, so reading it back shows that nothing has been
    // stored.
    EXPECT_EQ(s.store().Get(keys::GemCount, -1), -1) << "stored only at the end of a run";
}

TEST(Outcome, ACollectibleRaisesThePowerLevelAndLeavesTheTrack) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    // Only the handle is kept: the object is destroyed during the frame, after which the handle
    // tests false while a reference would dangle.
    engine::Handle first = TouchingBall(s, "Collectible").handle();
    // Collectibles share the obstacle list, so taking one has to remove its entry there.
    g.obstacleList.push_back(first);
    s.Frame();
    EXPECT_EQ(g.powerLevel, 1);
    EXPECT_FALSE(first) << "destroyed";
    EXPECT_TRUE(std::find(g.obstacleList.begin(), g.obstacleList.end(), first) ==
                g.obstacleList.end());
    // There are seven effects, so the highest level is 6, the last index.
    g.powerLevel = static_cast<int>(g.powerLevelParticles.size()) - 1; // the top
    engine::Object& second = TouchingBall(s, "Collectible");
    engine::Handle secondHandle = second.handle();
    g.obstacleList.push_back(secondHandle);
    s.Frame();
    EXPECT_EQ(g.powerLevel, 6) << "nothing changes at the top";
    EXPECT_FALSE(secondHandle) << "but it is still taken";
    EXPECT_FALSE(g.gameOver) << "a collectible ends nothing";
}

TEST(Outcome, PowerLevelEffectsAndColours) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    // After each rise: the effects that are on (effect 0 alone at rest).
    const std::vector<std::vector<bool>> expected = {
        {1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 0},
        {0, 0, 1, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 0, 1}};
    // Here level counts the rises, not the power level itself. The effect of the current level is
    // on together with one companion: effect 0 at level 1, effect 1 at level 2 and effect 2 from
    // level 3 on. The last row repeats the one before it because the seventh rise stays at 6.
    for (size_t level = 0; level < expected.size(); ++level) {
        SCOPED_TRACE(level);
        if (level > 0) g.PowerLevelUp();
        EXPECT_EQ(g.powerLevel, std::min<int>(static_cast<int>(level), 6));
        EXPECT_EQ(ActiveEffects(g), expected[level]);
        EXPECT_EQ(g.playerMat->GetColor(), g.powerLevelColors[static_cast<size_t>(g.powerLevel)]);
    }
    // One call returns from the top to the resting state, however many rises came before.
    g.PowerLevelOver();
    EXPECT_EQ(g.powerLevel, 0);
    EXPECT_EQ(ActiveEffects(g), expected[0]);
    EXPECT_EQ(g.playerMat->GetColor(), g.powerLevelColors[0]);
}

TEST(Outcome, ABallWithoutARendererHasNoMaterialAndStillSwitchesEffects) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    // Kept only to compare identity with the ball's material.
    auto* shared = s.scene.Service<engine::MaterialLibrary>().Find("Ball").get();
    ASSERT_TRUE(g.playerMat);
    EXPECT_NE(g.playerMat.get(), shared) << "the ball's own instance, not the shared material";
    // A child with no MeshRenderer, so there is nothing to take a material from.
    engine::Object& plain = s.scene.Create("PlainChild", &s.ball());
    // Equips the same ball again with the plain child. The old material must be cleared, or power
    // level colours would go to a renderer that is no longer the ball's.
    g.SetUpPlayer(s.ball().handle(), plain.handle(), g.playerShadow, g.powerLevelParticles,
                  nullptr);
    EXPECT_FALSE(g.playerMat) << "the previous ball's material is not kept";
    // Must work with no material to colour; the effects and the level still change.
    g.PowerLevelUp();
    EXPECT_EQ(g.powerLevel, 1);
    EXPECT_TRUE(g.powerLevelParticles[1]->ActiveSelf());
}

TEST(Outcome, FinishingALevelSavesItWithTheScoreAndResetsThreeSecondsLater) {
    RunScene s;
    StartRound(s, 5);
    GameController& g = s.gc();
    // Preset to values that the finish has to change or carry over: the counter must return to 0,
    // while the score must be saved and survive.
    g.gameOverCounter = 2;
    g.score = 77;
    // Below 0.8, so that the raise made by the finish can be seen.
    s.scene.time().SetTimeScale(0.5f);
    std::vector<std::string> writes;
    s.store().SetWriteListener([&writes](std::string_view key, const engine::StoredValue& v) {
        // Values that are not int32_t, such as arrays, are recorded under a placeholder, so their
        // contents are not compared.
        const int32_t* number = std::get_if<int32_t>(&v);
        writes.push_back(std::string(key) + "=" + (number ? std::to_string(*number) : "<list>"));
    });
    g.HitFinish();
    EXPECT_EQ(g.currentLevel, 6);
    EXPECT_EQ(g.gameOverCounter, 0);
    EXPECT_FLOAT_EQ(s.scene.time().TimeScale(), 0.8f) << "raised to 0.8";
    EXPECT_FALSE(s.ball().ActiveSelf());
    EXPECT_FALSE(g.gameOver) << "the track keeps moving behind the finish screen";
    EXPECT_EQ(s.trace.Of("place", "kind=finishPlayerParticles").size(), 1u);
    const std::vector<std::string> saved = {"SavedScore=77",     "BestScore=77", "CurrentLevel=6",
                                            "MaxLevelReached=6", "AdCounter=1",  "RoundsPlayed=1",
                                            "GemCount=0"};
    // Compares whole vectors, so the order of the writes counts as well as their values. The level
    // is saved as 6, already raised from 5.
    EXPECT_EQ(writes, saved);
    float distance = g.distanceTravelled;
    // The tap and the distance covered afterwards would both earn points during play; here the
    // score has to stay at 77.
    s.Tap();
    s.Frame(64 * 2);
    EXPECT_GT(g.distanceTravelled, distance);
    EXPECT_EQ(g.score, 77) << "no taps nor distance points after the finish";
    EXPECT_TRUE(s.trace.Of("state", "what=reset").empty());
    // At a time scale of 0.8 and 64 frames to a second, the first 128 frames cover 1.6 s of game
    // time and these bring it to 3.2 s, just past the three seconds of the reset.
    s.Frame(64 * 2);
    EXPECT_EQ(s.trace.Of("state", "what=reset").size(), 1u);
    EXPECT_TRUE(g.gameOver);
    EXPECT_TRUE(s.ball().ActiveSelf());
    EXPECT_EQ(g.score, 77) << "the score carries into the next level";
    EXPECT_FALSE(g.didFinish);
}

TEST(Outcome, GivingUpSavesWithoutTheScoreAndSlowsTheNextLevelRound) {
    for (bool endless : {false, true}) {
        SCOPED_TRACE(endless);
        RunScene s;
        StartRound(s, 4);
        GameController& g = s.gc();
        if (endless) g.SetEndlessMode(true);
        g.score = 30;
        // Set as if the second chance had been offered, so that GameOver has a flag to clear.
        g.didShowSecondChance = true;
        g.HitObstacle();
        // HitObstacle only ends the run; this call gives it up, which saves the results, clears
        // the score and resets the track.
        g.GameOver();
        EXPECT_FALSE(g.didShowSecondChance);
        EXPECT_EQ(g.score, 0);
        EXPECT_EQ(s.store().Get(keys::SavedScore, -1), 0);
        // The best score keeps the 30 points even though the saved score is already 0, and each
        // mode has its own key.
        EXPECT_EQ(s.store().Get(endless ? keys::BestScore_Endless : keys::BestScore, -1), 30);
        // Only level rounds count game overs, so only they slow the next round.
        EXPECT_EQ(g.gameOverCounter, endless ? 0 : 1);
        EXPECT_TRUE(g.gameOver);
        EXPECT_TRUE(s.ball().ActiveSelf()) << "reset: the ball waits in the menu";
        EXPECT_FLOAT_EQ(s.scene.time().TimeScale(), 0.8f);
        g.StartNewGame();
        // For level 4 the start speed is 4 * 0.0375 + 0.4 = 0.55, and one game over lowers it by a
        // factor of 0.8 to 0.44. Endless mode starts at 0.7 regardless.
        EXPECT_FLOAT_EQ(s.scene.time().TimeScale(), endless ? 0.7f : (4 * 0.0375f + 0.4f) * 0.8f);
    }
}

TEST(Outcome, TheEncouragingMessageShowsOnceHalfWayAndGoes) {
    RunScene s;
    StartRound(s);
    GameController& g = s.gc();
    engine::Object& label = *g.encouragingTextLabel.Get();
    ASSERT_FALSE(label.ActiveSelf());
    // The threshold is half of the travel distance lengthened by 3 percent. The test places the
    // run 100 short of it and then 1 past it, so one frame decides each time.
    g.distanceTravelled = g.distanceToTravel * 1.03f * 0.5f - 100;
    s.Frame();
    EXPECT_FALSE(g.didShowEncouragingText);
    g.distanceTravelled = g.distanceToTravel * 1.03f * 0.5f + 1;
    s.Frame();
    ASSERT_TRUE(g.didShowEncouragingText);
    EXPECT_TRUE(label.ActiveSelf());
    // The message appears on either side of the track, so both values of x are accepted.
    EXPECT_TRUE(label.LocalPosition().x == 2 || label.LocalPosition().x == -2);
    const auto& texts = g.encouragingString;
    // Which text is shown is not fixed, so any one from the list will do.
    EXPECT_NE(std::find(texts.begin(), texts.end(), Text(g.encouragingTextLabel)), texts.end());
    EXPECT_EQ(label.Get<engine::Label>()->GetColor(), g.obstacleColor);
    // The animation runs in scaled time, so 1.1 s of it takes 64 * 1.1 / scale frames.
    s.Frame(static_cast<int>(64 * 1.1f / s.scene.time().TimeScale()));
    EXPECT_FALSE(label.ActiveSelf()) << "scaled up, scaled down, hidden";
    g.didShowEncouragingText = true;
    // With the flag set, the message must stay away although the run is still past the halfway
    // mark.
    s.Frame(64);
    EXPECT_FALSE(label.ActiveSelf());
}

} // namespace
} // namespace game
