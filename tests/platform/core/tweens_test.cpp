/*
 * Drives tweens in two ways and checks what they write, when they end and which callbacks they
 * run. The fixture tests own a separate `Tweens` and pass it time by hand through Step, with the
 * scene there just to hold the objects. The later tests use the scene's own `Tweens` and let
 * RunFrame advance it, which brings in the order within a frame, routines and the time scale. Step
 * sizes are often binary fractions such as 0.25, so that elapsed times add up without rounding and
 * exact comparisons hold.
 */
#include "platform/core/tweens.h"

#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace engine {
namespace {

// A component with a colour, as labels and sprites have.
class Tint : public Behaviour, public ColorTarget {
public:
    explicit Tint(Color color = {}) : color_(color) {}
    Color GetColor() const override { return color_; }
    void SetColor(Color color) override { color_ = color; }

private:
    Color color_;
};

// A component without a colour. It serves as the object that a colour tween finds nothing to write
// to, and as a way to reach the scene's tweens and routines from a component.
class Host : public Behaviour {};

// Everything a tween could write to, taken in one go.
struct State {
    // World and local positions are both kept, so a case has to state what its tween does to each
    // of them.
    Vec3 world, local, scale;
    Color color;
    float value = 0;
};

// Drives a private `Tweens` by hand; the scene only hosts the objects.
struct TweensFixture : ::testing::Test {
    Scene scene;
    // Declared after the scene it is built on, so it is also destroyed before that scene.
    Tweens tweens{scene};
    Object& target = scene.Create("target");
    uint64_t frame = 0;

    // The frame number goes up before the call, so the first update is frame 1 and no two updates
    // share a number.
    void Step(double seconds) { tweens.Update(seconds, ++frame); }
};

void ExpectNear(const State& got, const State& want) {
    constexpr float e = 1e-4f;
    EXPECT_NEAR(got.world.x, want.world.x, e);
    EXPECT_NEAR(got.world.y, want.world.y, e);
    EXPECT_NEAR(got.world.z, want.world.z, e);
    EXPECT_NEAR(got.local.x, want.local.x, e);
    EXPECT_NEAR(got.local.y, want.local.y, e);
    EXPECT_NEAR(got.local.z, want.local.z, e);
    EXPECT_NEAR(got.scale.x, want.scale.x, e);
    EXPECT_NEAR(got.scale.y, want.scale.y, e);
    EXPECT_NEAR(got.scale.z, want.scale.z, e);
    EXPECT_NEAR(got.color.r, want.color.r, e);
    EXPECT_NEAR(got.color.g, want.color.g, e);
    EXPECT_NEAR(got.color.b, want.color.b, e);
    EXPECT_NEAR(got.color.a, want.color.a, e);
    EXPECT_NEAR(got.value, want.value, e);
}

TEST_F(TweensFixture, EachKindMovesOnlyItsOwnChannelsAndLandsOnTheTarget) {
    Object& parent = scene.Create("parent");
    // The parent is placed but neither turned nor scaled, so world is local plus {10, 20, 30}: the
    // target starts at {11, 22, 33}. A world tween to x = 15 is halfway at 13, which is local 3.
    parent.SetPosition({10, 20, 30});
    // With false the local values are kept.
    target.SetParent(&parent, false);
    target.SetLocalPosition({1, 2, 3});
    Tint& tint = target.Add<Tint>(Color{0.2f, 0.4f, 0.6f, 1});
    float value = 0;
    auto take = [&] {
        return State{target.Position(), target.LocalPosition(), target.LocalScale(),
                     tint.GetColor(), value};
    };
    const State start = take();

    // `halfway` and `end` edit a copy of the starting state, so a channel they leave alone is
    // expected to be unchanged. That is how a tween that writes too much is caught.
    struct Case {
        const char* name;
        std::function<TweenRef(Tweens&)> start;
        std::function<void(State&)> halfway, end;
    };
    const Case cases[] = {
        {"x", [&](Tweens& t) { return t.MoveX(target, 15, 1); },
         [](State& s) { s.world.x = 13, s.local.x = 3; },
         [](State& s) { s.world.x = 15, s.local.x = 5; }},
        {"y", [&](Tweens& t) { return t.MoveY(target, 30, 1); },
         [](State& s) { s.world.y = 26, s.local.y = 6; },
         [](State& s) { s.world.y = 30, s.local.y = 10; }},
        {"z", [&](Tweens& t) { return t.MoveZ(target, 37, 1); },
         [](State& s) { s.world.z = 35, s.local.z = 5; },
         [](State& s) { s.world.z = 37, s.local.z = 7; }},
        {"local x", [&](Tweens& t) { return t.MoveLocalX(target, -1, 1); },
         [](State& s) { s.world.x = 10, s.local.x = 0; },
         [](State& s) { s.world.x = 9, s.local.x = -1; }},
        {"local y", [&](Tweens& t) { return t.MoveLocalY(target, 4, 1); },
         [](State& s) { s.world.y = 23, s.local.y = 3; },
         [](State& s) { s.world.y = 24, s.local.y = 4; }},
        {"local z", [&](Tweens& t) { return t.MoveLocalZ(target, 5, 1); },
         [](State& s) { s.world.z = 34, s.local.z = 4; },
         [](State& s) { s.world.z = 35, s.local.z = 5; }},
        {"scale",
         [&](Tweens& t) {
             return t.Scale(target, {3, 5, 7}, 1);
         },
         [](State& s) {
             s.scale = {2, 3, 4};
         },
         [](State& s) {
             s.scale = {3, 5, 7};
         }},
        {"colour",
         [&](Tweens& t) {
             // From {0.2, 0.4, 0.6, 1} this is halfway at {0.6, 0.2, 0.4, 0.5}: alpha is mixed
             // along with the other three.
             return t.ColorTo(target, {1, 0, 0.2f, 0}, 1);
         },
         [](State& s) {
             s.color = {0.6f, 0.2f, 0.4f, 0.5f};
         },
         [](State& s) {
             s.color = {1, 0, 0.2f, 0};
         }},
        {"alpha", [&](Tweens& t) { return t.Alpha(target, 0, 1); },
         [](State& s) { s.color.a = 0.5f; }, [](State& s) { s.color.a = 0; }},
        {"value", [&](Tweens& t) { return t.Value(target, 2, 4, 1, [&](float v) { value = v; }); },
         [](State& s) { s.value = 3; }, [](State& s) { s.value = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has left its channel at the end value, so the channels go back to the
        // state saved in `start`.
        target.SetLocalPosition({1, 2, 3});
        target.SetLocalScale({1, 1, 1});
        tint.SetColor(start.color);
        value = 0;
        int completions = 0;
        // The chain ends in a reference to the tween that converts to its integer id. Linear
        // easing is set so that half the time is half the way.
        int id = c.start(tweens).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        EXPECT_NE(id, 0);
        Step(0.5);
        State want = start;
        c.halfway(want);
        ExpectNear(take(), want);
        Step(0.5);
        // Built from `start` again, or the halfway edits would remain in the expectation.
        want = start;
        c.end(want);
        ExpectNear(take(), want);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tweens.IsRunning(id));
    }
}

TEST_F(TweensFixture, LandsExactlyOnTheTargetAfterUnevenStepsAndCompletesOnce) {
    // 0.2 + (-1.85 - 0.2) * 1 rounds to -1.8499999 in float: landing must not mix.
    target.SetPosition({0.2f, 0, 0});
    int completions = 0;
    std::vector<float> fractions;
    int id = tweens.MoveX(target, -1.85f, 0.3f)
                 .SetEase(Ease::OutElastic)
                 .OnUpdate([&](float f) { fractions.push_back(f); })
                 .OnComplete([&] { ++completions; });
    // The limit of 30 steps stops the loop if the tween fails to complete. The elastic ease swings
    // around the target on its way, so the check before each step makes sure that the exact end
    // value does not appear before completion.
    for (int i = 0; i < 30 && completions == 0; ++i) {
        EXPECT_NE(target.Position().x, -1.85f);
        Step(1.0 / 60);
    }
    EXPECT_EQ(target.Position().x, -1.85f);
    EXPECT_EQ(completions, 1);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0f);
    // 0.3 s at 60 steps a second is 18 steps; rounding in the sum may cost one more, so this is a
    // lower bound.
    EXPECT_GE(fractions.size(), 18u);
    EXPECT_FALSE(tweens.IsRunning(id));
    EXPECT_EQ(tweens.Count(), 0u);
    // A further step after the landing must not run the completion again.
    Step(1.0 / 60);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweensFixture, ReadsItsStartWhenTheDelayEndsAndCarriesTheLeftoverTime) {
    int updates = 0;
    // The reference is kept so that options can be set in later statements, including the late
    // attempt below.
    TweenRef ref = tweens.MoveX(target, 10, 1).SetEase(Ease::Linear).SetDelay(0.375f);
    ref.OnUpdate([&](float) { ++updates; });
    Step(0.25);
    EXPECT_EQ(target.Position().x, 0);
    EXPECT_EQ(updates, 0);
    ref.SetDelay(10).SetEase(Ease::InExpo); // too late: options are fixed once it steps
    target.MoveTo({2, 0, 0});               // moved during the delay: the tween starts from here
    Step(0.25);                             // 0.125 s past the delay
    // 0.25 + 0.25 - 0.375 leaves 0.125 s of the one-second tween. The distance is 8, from 2 to 10,
    // because the start is read when the delay ends; the expected position is 3.
    EXPECT_FLOAT_EQ(target.Position().x, 2 + 8 * 0.125f);
    EXPECT_EQ(updates, 1);
    Step(0.5);
    EXPECT_FLOAT_EQ(target.Position().x, 2 + 8 * 0.625f);
    // This brings the time past the delay to 0.125 + 0.5 + 0.375 = 1 s, the full length.
    Step(0.375);
    EXPECT_EQ(target.Position().x, 10);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweensFixture, ZeroOrNegativeLengthLandsAtItsFirstStep) {
    struct Case {
        float duration, delay;
        int stepsToLand; // of 0.25 s each
    };
    // Without a delay the first step lands. After 0.25 s neither delay is over, and the second
    // step, at 0.5 s, reaches the 0.5 s delay exactly and passes the 0.3 s one.
    const Case cases[] = {{0, 0, 1}, {-1, 0, 1}, {0, 0.5f, 2}, {-2, 0.3f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " after " << c.delay);
        target.MoveTo({0, 0, 0});
        int completions = 0;
        // A value that no landing reports, so a missing update callback shows up.
        float lastFraction = -1;
        tweens.MoveY(target, 5, c.duration)
            .SetDelay(c.delay)
            .OnUpdate([&](float f) { lastFraction = f; })
            .OnComplete([&] { ++completions; });
        for (int i = 1; i < c.stepsToLand; ++i)
            Step(0.25);
        // Before the landing step there is no partial motion, not even while the delay runs.
        EXPECT_EQ(target.Position().y, 0);
        EXPECT_EQ(completions, 0);
        Step(0.25);
        EXPECT_EQ(target.Position().y, 5);
        EXPECT_EQ(lastFraction, 1.0f);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweensFixture, CancelStopsWritingAndSkipsTheCompletion) {
    bool completed = false;
    int id =
        tweens.MoveX(target, 10, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    Step(0.25);
    tweens.Cancel(id);
    tweens.Cancel(id);     // already ended: ignored
    tweens.Cancel(id + 7); // unknown: ignored
    EXPECT_FALSE(tweens.IsRunning(id));
    // Declared before the chain because the callback captures it by reference. The callback first
    // runs inside Step, when the id has already been assigned.
    int self = 0;
    self = tweens.MoveY(target, 1, 0.5f)
               .OnUpdate([&](float f) {
                   if (f == 1) tweens.Cancel(self); // in its own last step
               })
               .OnComplete([&] { completed = true; });
    for (int i = 0; i < 8; ++i)
        Step(0.25);
    // 0.25 s of a one-second tween to 10 gives 2.5, and the eight later steps must not add to it.
    EXPECT_FLOAT_EQ(target.Position().x, 2.5f);
    // The last write stands even though the tween cancels itself in that same step; what the
    // cancel prevents is the completion.
    EXPECT_EQ(target.Position().y, 1);
    EXPECT_FALSE(completed);
}

TEST_F(TweensFixture, CancelAllTakesOnlyThatObjectsTweens) {
    Object& other = scene.Create("other");
    int completions = 0;
    auto count = [&] { ++completions; };
    tweens.MoveX(target, 1, 0.5f).OnComplete(count);
    tweens.Scale(target, {2, 2, 2}, 0.5f).OnComplete(count);
    int kept = tweens.MoveX(other, 1, 0.5f).OnComplete(count);
    // Called before the first step, so the target must not have moved at all, while the tween of
    // the other object runs to its end.
    tweens.CancelAll(target);
    EXPECT_EQ(tweens.Count(), 1u);
    Step(0.5);
    EXPECT_EQ(target.Position().x, 0);
    EXPECT_EQ(target.LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(other.Position().x, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsRunning(kept));
}

TEST_F(TweensFixture, ActionsMayStartAndCancelTweensDuringTheUpdate) {
    Object& other = scene.Create("other");
    int late = 0;
    std::vector<int> started;
    // The first tween's update cancels the second before it is stepped in the same phase.
    int second = 0;
    // The lambda reads `second` through a reference. It is still 0 here and gets its id on the
    // next line, before the first update runs.
    tweens.MoveX(target, 10, 1).OnUpdate([&](float) { tweens.Cancel(second); });
    second = tweens.MoveX(other, 10, 1).OnComplete([&] { ++late; });
    // A completion starting many tweens (the storage grows under the running loop).
    tweens.MoveY(target, 1, 0).OnComplete([&] {
        // Zero-length tweens would land at once if the running update also stepped them, so z
        // still being 0 after this step shows that they waited.
        for (int i = 0; i < 100; ++i)
            started.push_back(tweens.MoveZ(other, 3, 0));
    });
    Step(0.25);
    EXPECT_EQ(other.Position().x, 0);
    EXPECT_EQ(started.size(), 100u);
    EXPECT_EQ(other.Position().z, 0); // started during the update: they wait for the next one
    Step(0.25);
    EXPECT_EQ(other.Position().z, 3);
    // The cancelled tween must neither have moved x nor have run its completion.
    EXPECT_EQ(late, 0);
    for (int id : started)
        EXPECT_FALSE(tweens.IsRunning(id));
}

TEST_F(TweensFixture, TweensOfDifferentCoordinatesOfOneObjectCombine) {
    // X ends after the first step while Y goes on. The second step must leave the finished x at 4,
    // which would fail if the Y tween wrote back a whole position saved at its start.
    tweens.MoveX(target, 4, 0.5f);
    tweens.MoveY(target, -15, 1);
    Step(0.5);
    Step(0.5);
    EXPECT_EQ(target.Position(), (Vec3{4, -15, 0}));
}

TEST_F(TweensFixture, KeepsRunningOnAnInactiveObject) {
    target.SetActive(false);
    bool completed = false;
    tweens.MoveLocalY(target, 3, 0.5f).OnComplete([&] { completed = true; });
    Step(0.5);
    EXPECT_EQ(target.LocalPosition().y, 3);
    EXPECT_TRUE(completed);
}

TEST_F(TweensFixture, ColourTweensWriteTheFirstColourComponentOrNothing) {
    Object& plain = scene.Create("plain");
    Object& twoTints = scene.Create("two tints");
    // Gives the object a component, so the search for a colour has something to pass over.
    plain.Add<Host>();
    Tint& first = twoTints.Add<Tint>(Color{1, 1, 1, 1});
    Tint& second = twoTints.Add<Tint>(Color{1, 1, 1, 1});
    int completions = 0;
    tweens.ColorTo(plain, {0, 0, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    tweens.Alpha(plain, 0, 0.5f).OnComplete([&] { ++completions; });
    tweens.Alpha(twoTints, 0, 0.5f).OnComplete([&] { ++completions; });
    Step(0.5);
    EXPECT_EQ(completions, 3); // a colour tween without a colour still runs its course
    EXPECT_EQ(first.GetColor(), (Color{1, 1, 1, 0}));
    EXPECT_EQ(second.GetColor(), (Color{1, 1, 1, 1}));
}

// This `Tweens` is not the scene's, so the scene's destroy cannot cancel its tweens: the
// tween has to notice by itself that its object is going or gone.
TEST_F(TweensFixture, ALostTargetStopsSilently) {
    // Three moments for the loss: marked for destruction but not yet removed, fully removed by a
    // frame, and destroyed from the tween's own final update.
    enum class When { PendingBeforeStep, RemovedBeforeStep, InItsLastUpdate };
    const When cases[] = {When::PendingBeforeStep, When::RemovedBeforeStep, When::InItsLastUpdate};
    FixedClock clock(0.25);
    for (When when : cases) {
        SCOPED_TRACE(static_cast<int>(when));
        Object& doomed = scene.Create("doomed");
        Handle handle = doomed.handle();
        int updates = 0;
        bool completed = false;
        tweens.MoveX(doomed, 10, 0.5f)
            .OnUpdate([&](float f) {
                ++updates;
                // The fraction is 1 in the second step, at 0.5 s. The destroy comes after the
                // tween has begun its last step, so the completion has to be held back at that
                // late point.
                if (when == When::InItsLastUpdate && f == 1) scene.Destroy(*handle.Get());
            })
            .OnComplete([&] { completed = true; });
        if (when != When::InItsLastUpdate) scene.Destroy(doomed);
        // A frame carries out the deferred destroy. Without it, the object would still exist when
        // the tween is stepped.
        if (when == When::RemovedBeforeStep) scene.RunFrame(clock);
        Object& newcomer = scene.Create("newcomer"); // may take the freed slot
        Step(0.25);
        Step(0.25);
        Step(0.25);
        // The last case gets updates at 0.25 s and 0.5 s. In the other two the object is lost
        // before the first step, so none may run.
        EXPECT_EQ(updates, when == When::InItsLastUpdate ? 2 : 0);
        EXPECT_FALSE(completed);
        // If the newcomer took the old slot, a tween that looked at the slot alone would move this
        // object instead.
        EXPECT_EQ(newcomer.Position().x, 0);
        EXPECT_EQ(tweens.Count(), 0u);
        // Finishes destroys still pending from this case before the next one creates its objects.
        scene.RunFrame(clock);
    }
}

// --- driven by the scene's own frame loop -------------------------------------------------

Routine WaitThenLook(double seconds, const bool& tweenDone, bool& sawDone, uint64_t& frame,
                     Scene& scene) {
    // The flags and the frame number are references into the test's own variables, so the routine
    // sees their values as they are when it resumes, not as they were when it started.
    co_await WaitSeconds(seconds);
    sawDone = tweenDone;
    frame = scene.Frame();
}

TEST(TweensInSceneTest, ATweenAndAWaitOfEqualLengthEndInOneFrameTweenFirst) {
    struct Case {
        double frameTime;
        float length;
    };
    // Uneven sums of 1/60, and frame times that add up to the length exactly.
    const Case cases[] = {{1.0 / 60, 0},    {1.0 / 60, 1.0f / 60}, {1.0 / 60, 0.3f},
                          {1.0 / 60, 0.5f}, {1.0 / 60, 1.2f},      {0.25, 0.5f},
                          {0.125, 0.375f}};
    for (auto [frameTime, length] : cases) {
        SCOPED_TRACE(testing::Message() << length << " s in frames of " << frameTime);
        Scene scene;
        FixedClock clock(frameTime);
        Host& host = scene.Create("host").Add<Host>();
        // The first frame passes no time, so it is run before the tween and the wait start. Both
        // then count from the same frame.
        scene.RunFrame(clock);
        bool tweenDone = false, sawDone = false;
        uint64_t tweenFrame = 0, routineFrame = 0;
        host.tweens().MoveY(host.object(), -4, length).OnComplete([&] {
            tweenDone = true;
            tweenFrame = scene.Frame();
        });
        host.StartRoutine(WaitThenLook(length, tweenDone, sawDone, routineFrame, scene));
        // Frame numbers start at 1, so 0 means that the routine has not resumed. The longest case,
        // 1.2 s at 1/60 s, needs about 72 frames, well under the limit.
        for (int i = 0; i < 120 && routineFrame == 0; ++i)
            scene.RunFrame(clock);
        // Equal frame numbers alone would not show the order; the routine must also have found the
        // completion already done.
        EXPECT_TRUE(sawDone);
        EXPECT_EQ(tweenFrame, routineFrame);
        EXPECT_GT(tweenFrame, 1u);
    }
}

// Starts a tween from its first frame step.
class Starter : public Behaviour {
public:
    void FrameStep() override {
        if (!started_) tweens().MoveX(object(), 10, 1).SetEase(Ease::Linear);
        started_ = true;
    }

private:
    bool started_ = false;
};

TEST(TweensInSceneTest, AdvancesFromTheFrameAfterItsStartAsMotionNotTeleport) {
    Scene scene;
    FixedClock clock(0.25);
    Object& object = scene.Create("mover");
    // Taken before any motion, so that a teleport by the tween would show as a changed stamp.
    uint64_t placed = object.TeleportStamp();
    scene.RunFrame(clock); // frame 1: no time passes in the first frame
    object.Add<Starter>();
    scene.RunFrame(clock); // frame 2: 0.25 s pass; started in its frame step, not yet stepped
    EXPECT_EQ(object.Position().x, 0);
    EXPECT_EQ(scene.tweens().Count(), 1u);
    // Frame 3 is the first to step the tween: 0.25 s of one second towards 10.
    scene.RunFrame(clock);
    EXPECT_FLOAT_EQ(object.Position().x, 2.5f);
    scene.RunFrame(clock);
    EXPECT_FLOAT_EQ(object.Position().x, 5.0f);
    EXPECT_EQ(object.TeleportStamp(), placed) << "a tween moves; it does not teleport";
    // Two more frames bring the tween to 0.75 s and then to its full 1 s.
    scene.RunFrame(clock);
    scene.RunFrame(clock);
    EXPECT_EQ(object.Position().x, 10);
    EXPECT_EQ(scene.tweens().Count(), 0u);
}

TEST(TweensInSceneTest, TimeScaleZeroFreezesRunningAndDelayedTweens) {
    Scene scene;
    FixedClock clock(0.25);
    Object& object = scene.Create("mover");
    scene.RunFrame(clock);
    int updates = 0;
    bool completed = false;
    scene.tweens().MoveX(object, 10, 1).SetEase(Ease::Linear).OnUpdate([&](float) { ++updates; });
    // With its delay this tween lands 0.75 s after its start, so the freeze below catches it
    // halfway through the delay.
    scene.tweens().MoveY(object, 10, 0.25f).SetDelay(0.5f).OnComplete([&] { completed = true; });
    scene.RunFrame(clock); // 0.25 s
    EXPECT_FLOAT_EQ(object.Position().x, 2.5f);
    scene.time().SetTimeScale(0);
    // Twenty frames of 0.25 s are 5 s of clock time, enough to finish both tweens if unscaled time
    // were counted.
    for (int i = 0; i < 20; ++i)
        scene.RunFrame(clock);
    EXPECT_FLOAT_EQ(object.Position().x, 2.5f);
    EXPECT_EQ(object.Position().y, 0);
    // The frozen frames do not run the update callback either; the one call is from the frame
    // before the freeze.
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(completed);
    scene.time().SetTimeScale(1);
    scene.RunFrame(clock); // 0.5 s
    scene.RunFrame(clock); // 0.75 s
    // Time goes on from 0.25 s without a jump: two frames make 0.75 s, which puts x at 7.5 and is
    // just when the delayed tween lands.
    EXPECT_FLOAT_EQ(object.Position().x, 7.5f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(object.Position().y, 10);
}

} // namespace
} // namespace engine
