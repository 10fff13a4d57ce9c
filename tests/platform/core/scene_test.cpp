/*
 * Steps a scene frame by frame and compares the callbacks it makes, in exact order, with lists
 * written out by hand. Recorder behaviours append their hooks to one shared log, and tests plug
 * functions into them to create, destroy or switch things in the middle of a frame. A frame
 * delivers posted answers, then first runs, then frame steps, then after-frame steps, and the
 * three kinds of step go in scene order. Many tests clear the log once setup is done, so that
 * creation entries do not mix with the ones under test. Further tests cover handles, tags,
 * transforms, templates, delayed calls, services, time and random draws.
 */
#include "platform/core/scene.h"
#include "platform/core/tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Logs every callback it gets as "<object>.<hook>".
class Recorder : public Behaviour {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void Created() override { Log("created"); }
    void OnEnabled() override { Log("enabled"); }
    void OnDisabled() override { Log("disabled"); }
    void FirstRun() override {
        Log("first");
        if (onFirst) onFirst();
    }
    // Logs before calling the hook, so whatever the hook causes shows up after this entry: a frame
    // step that creates an object gives a.frame, new.created, new.enabled.
    void FrameStep() override {
        Log("frame");
        if (onFrame) onFrame();
    }
    void AfterFrame() override { Log("after"); }
    void OnContact(Object& other) override { Log("contact:" + other.Name()); }
    void OnFocus(bool focused) override { Log(focused ? "focus" : "blur"); }

    std::function<void()> onFrame;
    std::function<void()> onFirst;

private:
    void Log(const std::string& what) { log_.push_back(object().Name() + "." + what); }
    std::vector<std::string>& log_;
};

// Has one of the two steps only: the frame loop must keep stepping it there, in its place.
class OnlyAfterFrame : public Behaviour {
public:
    explicit OnlyAfterFrame(std::vector<std::string>& log) : log_(log) {}
    void AfterFrame() override { log_.push_back(object().Name() + ".after"); }

private:
    std::vector<std::string>& log_;
};

class OnlyFrameStep : public Behaviour {
public:
    explicit OnlyFrameStep(std::vector<std::string>& log) : log_(log) {}
    void FrameStep() override { log_.push_back(object().Name() + ".frame"); }

private:
    std::vector<std::string>& log_;
};

// Does not depend on the test framework, so table-driven tests can build a fresh scene and log for
// each case instead of sharing the fixture's.
struct Harness {
    Scene scene;
    FixedClock clock{1.0 / 60};
    std::vector<std::string> log;

    Recorder& Make(const std::string& name, Object* parent = nullptr) {
        // Outside a load, on an active object, adding the recorder runs its creation and enable
        // hooks inside this call, so the log already holds them when Make returns.
        return scene.Create(name, parent).Add<Recorder>(log);
    }
    void Frame() { scene.RunFrame(clock); }
};

struct SceneFixture : ::testing::Test, Harness {};

TEST_F(SceneFixture, LoadRunsEveryCreationStepInSceneOrderBeforeAnyFirstRun) {
    scene.BeginLoad();
    Make("a");
    Make("b");
    Object& hidden = scene.Create("hidden");
    // Switched off before the recorder is added, so it gets neither a creation step nor, in the
    // frame below, any other hook.
    hidden.SetActive(false);
    hidden.Add<Recorder>(log);
    scene.EndLoad();
    EXPECT_EQ(log, (std::vector<std::string>{"a.created", "a.enabled", "b.created", "b.enabled"}));
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.first", "b.first", "a.frame", "b.frame", "a.after",
                                             "b.after"}));
}

// Destroyed objects leave the scene's list at the end of their frame, wherever they stand in it
// (the oldest, the newest, between), and the rest keep their order.
TEST_F(SceneFixture, DestroyedObjectsLeaveSceneOrderAtTheEndOfTheirFrame) {
    auto names = [this] {
        std::vector<std::string> out;
        for (const Object* o : scene.Objects())
            out.push_back(o->Name());
        return out;
    };
    for (const char* name : {"a", "b", "c", "d", "e"})
        scene.Create(name);
    scene.Destroy(*scene.Find("b"));
    scene.Destroy(*scene.Find("d"));
    EXPECT_EQ(names().size(), 5u); // still there until the frame ends
    Frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "e"}));
    scene.Destroy(*scene.Find("e"));
    scene.Destroy(*scene.Find("a"));
    // Made while e and a are still pending, so f joins the end of the list behind them and stands
    // right after c once they are gone.
    scene.Create("f");
    Frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "f"}));
}

TEST_F(SceneFixture, FrameOrderWithObjectsCreatedAndDestroyedMidFrame) {
    // Table: what a's frame step does in the first frame, and what the log of the first two
    // frames must be.
    struct Case {
        const char* name;
        std::function<void(Harness&)> act;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"create mid-frame: first run next frame, before its first frame step",
         [](Harness& f) { f.Make("new"); },
         {"a.first", "a.frame", "new.created", "new.enabled", "b.frame", "a.after", "b.after",
          "new.first", "a.frame", "b.frame", "new.frame", "a.after", "b.after", "new.after"}},
        {"destroy a later object: it gets no more callbacks this frame",
         [](Harness& f) { f.scene.Destroy(*f.scene.Find("b")); },
         {"a.first", "a.frame", "a.after", "a.frame", "a.after"}},
        {"deactivate a later object: disabled at once, then silent",
         [](Harness& f) { f.scene.Find("b")->SetActive(false); },
         {"a.first", "a.frame", "b.disabled", "a.after", "a.frame", "a.after"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness f;
        Recorder& a = f.Make("a");
        f.Make("b");
        // b's first run is part of frame 1 too: created before the frame.
        f.log.clear();
        // Limits the act to frame 1. Without it the create case would add another object in frame
        // 2, and the destroy case would look up a b that no longer exists.
        bool done = false;
        a.onFrame = [&] {
            if (!done) c.act(f);
            done = true;
        };
        f.Frame();
        f.Frame();
        // Frame 1 always runs b's first step after a's, unless b was touched before it ran.
        std::vector<std::string> expected = c.expected;
        // First runs of both objects come before any frame step, so b's lands at index 1, right
        // after a.first, even in the cases where a then destroys or deactivates b.
        expected.insert(expected.begin() + 1, "b.first");
        EXPECT_EQ(f.log, expected);
    }
}

TEST_F(SceneFixture, ServiceAnswersArriveInTheirPhaseInPostedOrder) {
    // An answer posted before a frame runs after input and before the first-run steps; one
    // posted from a frame step (or from another thread) waits for the next frame's phase, as
    // does an answer posted by an answer.
    Recorder& a = Make("a");
    scene.answers().Post([&] { log.push_back("answer1"); });
    scene.answers().Post([&] {
        log.push_back("answer2");
        scene.answers().Post([&] { log.push_back("answer3"); });
    });
    bool posted = false;
    a.onFrame = [&] {
        if (!posted) scene.answers().Post([&] { log.push_back("fromStep"); });
        posted = true;
    };
    log.clear();
    Frame();
    Frame();
    // answer3 was posted during the first frame's answer phase and fromStep later, in its frame
    // step, so both wait for the second frame and arrive in that order.
    EXPECT_EQ(log, (std::vector<std::string>{"answer1", "answer2", "a.first", "a.frame", "a.after",
                                             "answer3", "fromStep", "a.frame", "a.after"}));
    EXPECT_TRUE(scene.answers().Empty());
}

TEST_F(SceneFixture, EnableAndDisableRunInsideTheCallForHierarchyAndBehaviour) {
    Recorder& parent = Make("p");
    Make("c", &parent.object());
    log.clear();
    parent.object().SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"p.disabled", "c.disabled"}));
    log.clear();
    parent.object().SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p.enabled", "c.enabled"}));
    log.clear();
    // Disables the behaviour, not its object, so the child stays active and still gets its first
    // run and steps. p, disabled before its first frame, gets none.
    parent.SetEnabled(false);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"p.disabled", "c.first", "c.frame", "c.after"}));
}

TEST_F(SceneFixture, FirstRunsKeepSceneOrderWhenAWaitingOneIsOvertakenByANewOne) {
    // a's first run creates "new" while b waits disabled: the queue then holds new before b,
    // yet b is older and must run first once it is enabled.
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    a.onFirst = [this] { Make("new"); };
    b.SetEnabled(false);
    Frame();
    b.SetEnabled(true);
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"b.first", "new.first", "a.frame", "b.frame",
                                             "new.frame", "a.after", "b.after", "new.after"}));
}

TEST_F(SceneFixture, ASteppedBehaviourSwitchedOffAndOnKeepsItsPlaceInSceneOrder) {
    // Table: how b is switched off by a's frame step in frame 1 and on again by c's in frame 2
    // (after b's turn: no frame step then, but its after-frame step). Frame 3 is in scene order.
    struct Case {
        const char* name;
        std::function<void(Object& b, bool on)> set;
    };
    std::vector<Case> cases = {
        {"behaviour disabled", [](Object& b, bool on) { b.Get<Recorder>()->SetEnabled(on); }},
        {"object deactivated", [](Object& b, bool on) { b.SetActive(on); }},
        {"parent deactivated", [](Object& b, bool on) { b.Parent()->SetActive(on); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness f;
        Recorder& a = f.Make("a");
        Object& parent = f.scene.Create("p");
        Object& b = f.Make("b", &parent).object();
        Recorder& last = f.Make("c");
        // The hooks read this by reference as the number of the frame now running, and the loop
        // below advances it.
        int frame = 0;
        a.onFrame = [&] {
            if (frame == 1) c.set(b, false);
        };
        last.onFrame = [&] {
            if (frame == 2) c.set(b, true);
        };
        for (frame = 1; frame <= 3; ++frame)
            f.Frame();
        // One list serves each case because p has no recorder and b logs a single disabled and a
        // single enabled entry whichever switch is used. b.first appears once: being switched on
        // again does not repeat the first run.
        EXPECT_EQ(f.log,
                  (std::vector<std::string>{
                      "a.created", "a.enabled", "b.created", "b.enabled", "c.created",  "c.enabled",
                      "a.first",   "b.first",   "c.first",   "a.frame",   "b.disabled", "c.frame",
                      "a.after",   "c.after",   "a.frame",   "c.frame",   "b.enabled",  "a.after",
                      "b.after",   "c.after",   "a.frame",   "b.frame",   "c.frame",    "a.after",
                      "b.after",   "c.after"}));
    }
}

TEST_F(SceneFixture, ABehaviourStartingLateStepsInSceneOrderAmongNewerOnes) {
    // b waits disabled while the newer c starts; once b starts it steps between a and c.
    Make("a");
    Recorder& b = Make("b");
    b.SetEnabled(false);
    Frame();
    Make("c");
    // c has its first run here and starts stepping while b is still waiting, so b, although older,
    // is the later one to join.
    Frame();
    b.SetEnabled(true);
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"b.first", "a.frame", "b.frame", "c.frame", "a.after",
                                             "b.after", "c.after"}));
}

TEST_F(SceneFixture, AWaitingBehaviourStartsTheFrameAfterItCanRun) {
    // Table: what holds the behaviour back from its first run, and what lets it go, frames
    // after it joined the queue.
    struct Case {
        const char* name;
        std::function<void(Harness&f, Object&o)> hold, release;
    };
    std::vector<Case> cases = {
        {"disabled", [](Harness&, Object& o) { o.Get<Recorder>()->SetEnabled(false); },
         [](Harness&, Object& o) { o.Get<Recorder>()->SetEnabled(true); }},
        {"object inactive", [](Harness&, Object& o) { o.SetActive(false); },
         [](Harness&, Object& o) { o.SetActive(true); }},
        {"parent inactive", [](Harness&, Object& o) { o.Parent()->SetActive(false); },
         [](Harness&, Object& o) { o.Parent()->SetActive(true); }},
        {"moved under an inactive object",
         [](Harness& f, Object& o) {
             Object& hidden = f.scene.Create("hidden");
             hidden.SetActive(false);
             o.SetParent(&hidden);
         },
         [](Harness&, Object& o) { o.SetParent(nullptr); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness f;
        Object& parent = f.scene.Create("p");
        Object& o = f.Make("o", &parent).object();
        // Applied before any frame has run, so o is still waiting for its first run through the
        // three frames that follow.
        c.hold(f, o);
        for (int i = 0; i < 3; ++i)
            f.Frame();
        f.log.clear();
        c.release(f, o);
        f.Frame();
        // Letting o go also logs its enable hook. That entry is dropped because the list below is
        // about the first run and the steps after it.
        std::erase(f.log, "o.enabled");
        EXPECT_EQ(f.log, (std::vector<std::string>{"o.first", "o.frame", "o.after"}));
    }
}

TEST_F(SceneFixture, ABehaviourWithOneStepIsSteppedThereInItsPlace) {
    Make("a");
    // late and early are made after a and before z, so a lost place would show in either phase:
    // early.frame must come before z.frame, and late.after before z.after.
    scene.Create("late").Add<OnlyAfterFrame>(log);
    scene.Create("early").Add<OnlyFrameStep>(log);
    Make("z");
    log.clear();
    Frame();
    Frame();
    std::vector<std::string> frame = {"a.first", "z.first", "a.frame",    "early.frame",
                                      "z.frame", "a.after", "late.after", "z.after"};
    std::vector<std::string> expected = frame;
    // The second frame repeats everything but the two first runs, hence the copy from index 2. It
    // is read from frame, not from expected, because a vector must not be given a range of its own
    // elements to insert.
    expected.insert(expected.end(), frame.begin() + 2, frame.end());
    EXPECT_EQ(log, expected);
}

TEST_F(SceneFixture, LivenessFollowsEveryActiveFlagAndParentChange) {
    Object& root = scene.Create("root");
    Object& mid = scene.Create("mid", &root);
    Object& leaf = scene.Create("leaf", &mid);
    Object& other = scene.Create("other");
    // Lists the live objects in scene order, each name followed by a space, so one string
    // comparison checks the whole scene.
    auto live = [&] {
        std::string names;
        for (Object* o : scene.Objects())
            names += o->IsLive() ? o->Name() + " " : "";
        return names;
    };
    EXPECT_EQ(live(), "root mid leaf other ");
    root.SetActive(false);
    EXPECT_EQ(live(), "other ");
    // Leaving the inactive root is enough to make leaf live at once; its own flag was on all
    // along.
    leaf.SetParent(&other);
    EXPECT_EQ(live(), "leaf other ");
    // mid's own flag is now off, so switching root on brings back root alone and not mid.
    mid.SetActive(false);
    root.SetActive(true);
    EXPECT_EQ(live(), "root leaf other ");
    leaf.SetParent(&mid);
    EXPECT_EQ(live(), "root other ");
    // leaf is back under mid, which is off, so a child created below leaf starts inactive in the
    // hierarchy although its own flag is on. Switching mid on then makes all three live together.
    Object& kid = scene.Create("kid", &leaf);
    EXPECT_FALSE(kid.ActiveInHierarchy());
    mid.SetActive(true);
    EXPECT_EQ(live(), "root mid leaf other kid ");
    // A live object moved under a destroyed, inactive one is not live until that one is gone;
    // then it is a root of its own.
    other.SetActive(false);
    scene.Destroy(other);
    // Joining other after the Destroy call means leaf is not taken along with it, unlike a child
    // that was already there at the time.
    leaf.SetParent(&other);
    EXPECT_EQ(live(), "root mid ");
    Frame();
    EXPECT_EQ(leaf.Parent(), nullptr);
    EXPECT_EQ(live(), "root mid leaf kid ");
}

TEST_F(SceneFixture, LivenessChangesCountEveryChangeOfWhatTakesPart) {
    // Systems that keep lists of their live parts rebuild them only when the count moved.
    struct Case {
        const char* name;
        std::function<void(Harness& f, Object& o)> act;
    };
    std::vector<Case> cases = {
        {"deactivated", [](Harness&, Object& o) { o.SetActive(false); }},
        {"parent deactivated", [](Harness&, Object& o) { o.Parent()->SetActive(false); }},
        {"moved under an inactive object",
         [](Harness& f, Object& o) {
             Object& hidden = f.scene.Create("hidden");
             hidden.SetActive(false);
             o.SetParent(&hidden);
         }},
        {"destroyed", [](Harness& f, Object& o) { f.scene.Destroy(o); }},
        {"behaviour disabled", [](Harness&, Object& o) { o.Get<Recorder>()->SetEnabled(false); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness f;
        Object& o = f.Make("o", &f.scene.Create("p")).object();
        // Lets the creation and the first run pass, so that the count read next is moved by the
        // act alone.
        f.Frame();
        uint64_t before = f.scene.LivenessChanges();
        c.act(f, o);
        EXPECT_NE(f.scene.LivenessChanges(), before);
    }
}

TEST_F(SceneFixture, AnObjectFirstActivatedLaterIsCreatedThen) {
    Object& o = scene.Create("late");
    // With the object off, the recorder's creation step is put off: the frame below logs nothing,
    // and the first activation runs created and then enabled inside SetActive.
    o.SetActive(false);
    o.Add<Recorder>(log);
    Frame();
    EXPECT_TRUE(log.empty());
    o.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"late.created", "late.enabled"}));
}

TEST_F(SceneFixture, FocusReachesLiveBehavioursOnly) {
    Make("a");
    Make("b").object().SetActive(false);
    log.clear();
    // The change reaches the behaviours inside this call, with no frame run. b was created and
    // enabled before, but its object is inactive now, so only a logs it.
    scene.SetFocus(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a.blur"}));
}

TEST_F(SceneFixture, HandlesReadAsNoneOnceTheObjectIsGoneEvenWhenTheSlotIsReused) {
    Object& o = scene.Create("doomed");
    Handle h = o.handle();
    scene.Destroy(o);
    EXPECT_TRUE(h); // still there until the end of the frame
    EXPECT_TRUE(h->IsDestroyPending());
    Frame();
    EXPECT_FALSE(h);
    EXPECT_EQ(h.Get(), nullptr);
    Object& reuse = scene.Create("reuse");
    // The new object takes over the same index, so the index alone cannot tell the two apart. The
    // old handle must still read as none while the new object's own handle reads as valid.
    EXPECT_EQ(reuse.Id().index, h.Id().index);
    EXPECT_FALSE(h);
    EXPECT_TRUE(reuse.handle());
}

TEST_F(SceneFixture, DestroyTakesTheChildrenAndIsIdempotent) {
    Object& parent = scene.Create("parent");
    Object& child = scene.Create("child", &parent);
    Handle c = child.handle();
    scene.Destroy(parent);
    // This call and the one through the child's handle aim at objects already on their way out.
    // Counting an object out twice would leave the final count at something other than 0.
    scene.Destroy(parent);
    scene.Destroy(c);
    Frame();
    EXPECT_FALSE(c);
    EXPECT_EQ(scene.LiveObjectCount(), 0u);
}

TEST_F(SceneFixture, TagLookupSkipsInactiveAndPendingObjects) {
    Object& a = scene.Create("a");
    a.SetTag("Player");
    Object& b = scene.Create("b");
    b.SetTag("Player");
    EXPECT_EQ(scene.FindWithTag("Player"), &a);
    // No frame has run, so a still exists, yet a pending object is skipped from this call on and
    // the lookup moves on to b.
    scene.Destroy(a);
    EXPECT_EQ(scene.FindWithTag("Player"), &b);
    b.SetActive(false);
    EXPECT_EQ(scene.FindWithTag("Player"), nullptr);
    EXPECT_TRUE(scene.FindAllWithTag("Player").empty());
}

TEST_F(SceneFixture, TransformsComposeThroughTheHierarchy) {
    Object& parent = scene.Create("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetLocalRotation(Quat::Euler({0, 90, 0}));
    parent.SetLocalScale({2, 2, 2});
    Object& child = scene.Create("child", &parent);
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0),
    // and moved by the parent's position to (12, 0, 0).
    child.SetLocalPosition({0, 0, 1});
    Vec3 p = child.Position();
    EXPECT_NEAR(p.x, 12, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // World y 4 lies 4 above the parent. The turn about y leaves that height alone and the scale
    // of 2 halves it, giving a local y of 2.
    child.SetPosition({10, 4, 0});
    EXPECT_NEAR(child.LocalPosition().y, 2, 1e-5);
    // Re-parenting keeps the world position.
    child.SetParent(nullptr);
    EXPECT_NEAR(child.Position().y, 4, 1e-5);
    // The child took its factor of 2 from the parent, so detaching has to move that factor into
    // the child's own scale for its world size to stay.
    EXPECT_NEAR(child.LossyScale().x, 2, 1e-5);
}

TEST_F(SceneFixture, InstantiateBuildsTheWholeTreeBeforeAnyCreationStep) {
    Template t;
    t.name = "ball";
    t.root.name = "root";
    t.root.tag = "Player";
    TemplateNode visible;
    visible.name = "Visible";
    visible.position = {0, 1, 0};
    t.root.children.push_back(visible);
    Object* seenChild = nullptr;
    // Looks the child up by name through root, which works only if the child nodes are made before
    // the build functions run. seenChild is captured by reference so the test can compare it with
    // the finished object's child.
    t.root.build.push_back([&](Object& self, Object& root) {
        seenChild = root.Find("Visible");
        self.Add<Recorder>(log);
    });
    Object& made = scene.Instantiate(t, {5, 0, 0}, Quat{});
    EXPECT_EQ(seenChild, made.Find("Visible"));
    EXPECT_EQ(made.Tag(), "Player");
    // The child's offset (0, 1, 0) under a root placed at (5, 0, 0) with a default rotation gives
    // (5, 1, 0).
    EXPECT_NEAR(made.Find("Visible")->Position().x, 5, 1e-6);
    EXPECT_NEAR(made.Find("Visible")->Position().y, 1, 1e-6);
    EXPECT_EQ(log, (std::vector<std::string>{"root.created", "root.enabled"}));
}

TEST_F(SceneFixture, DelayedCallsByNameAndTheirCancel) {
    Recorder& r = Make("r");
    int calls = 0;
    r.Expose("Ping", [&] { ++calls; });
    r.Invoke("Ping", 0.1);
    // Two calls under one name wait side by side. Ten frames make about 0.167 s, past the first
    // call's 0.1 but short of this one's 0.5, so one is still waiting when the name is cancelled.
    r.Invoke("Ping", 0.5);
    for (int i = 0; i < 10; ++i)
        Frame(); // 1/6 s
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.IsInvoking("Ping"));
    r.CancelInvoke("Ping");
    // Another second brings the total to about 1.17 s, well past 0.5, so a call that survived the
    // cancel would have raised the count to 2.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(r.IsInvoking("Ping"));
}

TEST_F(SceneFixture, DelayedCallsStopWithTheirObjectAndFreezeWithTime) {
    Recorder& r = Make("r");
    int calls = 0;
    r.Expose("Ping", [&] { ++calls; });
    r.Invoke("Ping", 0.05);
    scene.time().SetTimeScale(0);
    // Thirty frames are 0.5 s of clock time, ten times the delay, but at time scale 0 none of it
    // counts towards the call.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(calls, 0);
    scene.time().SetTimeScale(1);
    // Time runs again, so the call would come due within a few frames; destroying the object has
    // to drop it. r must not be used after the next frame, which removes the object.
    scene.Destroy(r.object());
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(calls, 0);
}

TEST_F(SceneFixture, ButtonStyleCallsPassTheirArgument) {
    Recorder& r = Make("r");
    Argument got;
    r.Expose("Pick", Method([&](const Argument& a) { got = a; }));
    // Call reports whether a method of that name was exposed. The 3 must arrive as an int, since
    // std::get throws if the argument holds another type.
    EXPECT_TRUE(r.Call("Pick", 3));
    EXPECT_EQ(std::get<int>(got), 3);
    EXPECT_FALSE(r.Call("Missing"));
}

// Each scene makes its own instance of a service type on first use and hands out that one ever
// after, whichever scene asked first and whatever other types were asked for in between.
TEST(SceneServices, OneInstancePerTypeAndScene) {
    struct Counter {
        int value = 0;
    };
    struct Other {
        int value = 0;
    };
    Scene a, b;
    // b asks for Other first and a for Counter first, so the two scenes meet the types in opposite
    // orders, and a lookup that mixed up types or scenes would return a wrong value below.
    b.Service<Other>().value = 7;
    a.Service<Counter>().value = 1;
    b.Service<Counter>().value = 2;
    EXPECT_EQ(&a.Service<Counter>(), &a.Service<Counter>());
    EXPECT_NE(&a.Service<Counter>(), &b.Service<Counter>());
    EXPECT_EQ(a.Service<Counter>().value, 1);
    EXPECT_EQ(b.Service<Counter>().value, 2);
    EXPECT_EQ(a.Service<Other>().value, 0); // made now, for this scene alone
    EXPECT_EQ(b.Service<Other>().value, 7);
}

TEST(TimeTest, ClampsStallsAndScales) {
    struct Case {
        double step;
        float scale;
        double expectedDelta;
    };
    // A step counts for at most 1/3 s, and the limit comes before the scale: 1.0 s at 0.5 is cut
    // to 1/3 and then halved to 1/6, where scaling first would give 0.5 and then 1/3.
    for (Case c : {Case{1.0 / 60, 1, 1.0 / 60}, Case{2.0, 1, 1.0 / 3}, Case{1.0 / 60, 0, 0},
                   Case{1.0, 0.5f, 1.0 / 6}}) {
        Time t;
        FixedClock clock(c.step);
        t.SetTimeScale(c.scale);
        t.BeginFrame(clock.Advance());
        // The first BeginFrame only sets the starting point, so after this second one real time
        // stands at one step. Real time is neither limited nor scaled: the 2.0 s stall shows there
        // as 2.0.
        t.BeginFrame(clock.Advance());
        EXPECT_NEAR(t.DeltaTimeExact(), c.expectedDelta, 1e-9);
        EXPECT_NEAR(t.RealTimeSinceStartup(), c.step, 1e-9);
    }
}

TEST(TimeTest, AnnouncedTimeScaleSetsReachTheListener) {
    Time t;
    std::vector<float> heard;
    t.SetTimeScaleListener([&](float v) { heard.push_back(v); });
    t.SetTimeScale(0.8f);
    // Passing false sets the scale without telling the listener, so 0.8002 is not heard. The -1
    // after it is heard as 0, because a negative scale is raised to 0.
    t.SetTimeScale(0.8002f, false);
    t.SetTimeScale(-1);
    EXPECT_EQ(heard, (std::vector<float>{0.8f, 0.0f}));
}

TEST(RandomTest, OneSeedReplaysTheSameDraws) {
    Random a(42), b(42), c(43);
    // Different seeds can agree on single draws out of only seven values, so the test asks for
    // just one difference anywhere in the hundred.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Draw(7);
        EXPECT_EQ(x, b.Draw(7));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 7);
        differs |= x != c.Draw(7);
    }
    EXPECT_TRUE(differs);
    // The upper bound of Draw is left out, so with a bound of 1 the only possible result is 0.
    // Range likewise may give 2 but not 3.
    EXPECT_EQ(a.Draw(1), 0);
    float f = a.Range(2, 3);
    EXPECT_GE(f, 2);
    EXPECT_LT(f, 3);
}

} // namespace
} // namespace engine
