#include "platform/core/physics.h"
#include "platform/core/scene.h"
#include "platform/core/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// Records the names of the objects it is told it touched, and "self>other" in a shared journal.
class ContactLog : public Behaviour {
public:
    explicit ContactLog(std::vector<std::string>& journal) : journal_(journal) {}
    void OnContact(Object& other) override {
        names.push_back(other.Name());
        journal_.push_back(object().Name() + ">" + other.Name());
        if (onContact) onContact(other);
    }
    std::vector<std::string> names;
    std::function<void(Object&)> onContact;

private:
    std::vector<std::string>& journal_;
};

// Moves its object at a constant velocity in its frame step: swept motion, as the track moves.
class Mover : public Behaviour {
public:
    explicit Mover(Vec3 velocity) : velocity(velocity) {}
    void FrameStep() override { object().Move(velocity * time().DeltaTime()); }
    Vec3 velocity;
};

using Names = std::vector<std::string>;

// A ball (a contact-reporting sphere of radius 0.5) at the origin, and helpers to add the things
// it can touch.
struct PhysicsWorld {
    explicit PhysicsWorld(double frameTime = 1.0 / 60) : clock(frameTime) {}

    Scene scene;
    FixedClock clock;
    std::vector<std::string> journal; // every contact told, in order
    Object& ball = MakeBall("ball", {});
    ContactLog& ballLog = *ball.Get<ContactLog>();

    Object& MakeBall(const std::string& name, Vec3 at) {
        Object& o = scene.Create(name);
        o.SetPosition(at);
        Collider::AddSphere(o, {}, 0.5f, true);
        o.Add<ContactLog>(journal);
        return o;
    }
    Object& MakeBox(const std::string& name, Vec3 at, Vec3 size, Object* parent = nullptr) {
        Object& o = scene.Create(name, parent);
        o.SetPosition(at);
        Collider::AddBox(o, {}, size);
        o.Add<ContactLog>(journal);
        return o;
    }
    Object& MakeSphere(const std::string& name, Vec3 at, float radius) {
        Object& o = scene.Create(name);
        o.SetPosition(at);
        Collider::AddSphere(o, {}, radius);
        o.Add<ContactLog>(journal);
        return o;
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            scene.RunFrame(clock);
    }
    // Runs frames until `done` holds, then one more so the last motion is swept too.
    void FramesUntil(const std::function<bool()>& done, int cap = 100000) {
        for (int i = 0; i < cap && !done(); ++i)
            Frames();
        Frames();
    }
    static const Names& Log(Object& o) { return o.Get<ContactLog>()->names; }
};

// A trigger 0.1 thick in z (the finish line, a gem slab) running at the ball along -z, from well
// in front to well behind, must be entered exactly once at every speed and frame time: never
// tunnelled through in one long frame, never entered twice while it overlaps for many frames.
TEST(PhysicsContacts, ThinTriggerIsEnteredExactlyOnceAtAnySpeedAndFrameTime) {
    const float speeds[] = {1, 6, 60, 600, 10000};
    const double frameTimes[] = {1.0 / 240, 1.0 / 60, 1.0 / 30, 1.0 / 3};
    for (bool parented : {false, true}) {
        for (float speed : speeds) {
            for (double frameTime : frameTimes) {
                SCOPED_TRACE(testing::Message() << "speed " << speed << " frame " << frameTime
                                                << (parented ? " (moved by its parent)" : ""));
                PhysicsWorld w(frameTime);
                Object* track = parented ? &w.scene.Create("track") : nullptr;
                Object& trigger = w.MakeBox("trigger", {0, 0, 3}, {6, 2, 0.1f}, track);
                (track ? *track : trigger).Add<Mover>(Vec3{0, 0, -speed});
                w.FramesUntil([&] { return trigger.Position().z < -3; });
                EXPECT_EQ(w.ballLog.names, Names{"trigger"});
                EXPECT_EQ(PhysicsWorld::Log(trigger), Names{"ball"});
            }
        }
    }
}

TEST(PhysicsContacts, SeparatingAndComingBackEntersAgain) {
    const float speeds[] = {3, 10000};
    for (float speed : speeds) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        PhysicsWorld w(1.0 / 30);
        Object& trigger = w.MakeBox("trigger", {0, 0, 3}, {6, 2, 0.1f});
        Mover& mover = trigger.Add<Mover>(Vec3{0, 0, -speed});
        w.FramesUntil([&] { return trigger.Position().z < -3; });
        mover.velocity = {0, 0, speed};
        w.FramesUntil([&] { return trigger.Position().z > 3; });
        EXPECT_EQ(w.ballLog.names, (Names{"trigger", "trigger"}));
    }
}

// The trigger's z at each frame, reached by swept moves.
TEST(PhysicsContacts, APairEntersAgainOnlyAfterAStepThatEndsApart) {
    struct Case {
        const char* name;
        std::vector<float> path;
        size_t enters;
    };
    const Case cases[] = {
        {"through and straight back", {5, -5, 5}, 2},
        {"through, back and through again", {5, -5, 5, -5}, 3},
        {"stops on the ball, then leaves", {5, 0.2f, -5}, 1},
        {"stays on the ball, moving within it", {5, 0.2f, -0.2f, 0.3f, 0}, 1},
        {"leaves by a hair and comes back", {0, 0.56f, 0}, 2},
        {"stays within touching distance", {0, 0.55f, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        Object& trigger = w.MakeBox("trigger", {0, 0, c.path[0]}, {6, 2, 0.1f});
        w.Frames();
        for (size_t i = 1; i < c.path.size(); ++i) {
            trigger.MoveTo({0, 0, c.path[i]});
            w.Frames();
        }
        EXPECT_EQ(w.ballLog.names, Names(c.enters, "trigger"));
    }
}

TEST(PhysicsContacts, TeleportsAreNotSweptButMotionAfterThemIs) {
    // Each case acts between frames, as a frame step or a routine would.
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, Object& trigger)> act;
        Names expected;
    };
    std::vector<Case> cases = {
        {"teleport past the ball",
         [](PhysicsWorld&, Object& t) {
             t.SetPosition({0, 0, -5});
         },
         {}},
        {"teleport of the parent past the ball",
         [](PhysicsWorld&, Object& t) {
             t.Parent()->SetPosition({0, 0, -10});
         },
         {}},
        {"teleport onto the ball: standing there counts",
         [](PhysicsWorld&, Object& t) {
             t.SetPosition({0, 0, 0.2f});
         },
         {"trigger"}},
        {"swept move past the ball",
         [](PhysicsWorld&, Object& t) {
             t.MoveTo({0, 0, -5});
         },
         {"trigger"}},
        {"swept move past the ball while inactive",
         [](PhysicsWorld& w, Object& t) {
             t.SetActive(false);
             w.Frames();
             t.MoveTo({0, 0, -5});
             t.SetActive(true);
         },
         {}},
        {"teleport, a frame, then a swept move past the ball",
         [](PhysicsWorld& w, Object& t) {
             t.SetPosition({0, 0, 20});
             w.Frames();
             t.MoveTo({0, 0, -20});
         },
         {"trigger"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        Object& track = w.scene.Create("track");
        track.SetPosition({0, 0, 5});
        Object& trigger = w.MakeBox("trigger", {0, 0, 5}, {6, 2, 0.1f}, &track);
        w.Frames(2);
        c.act(w, trigger);
        w.Frames(2);
        EXPECT_EQ(w.ballLog.names, c.expected);
    }
}

// Placed in a first-run step (before the contacts phase), then moved in the same frame's frame
// step: the move starts from the new place and is swept.
class PlaceThenRun : public Behaviour {
public:
    void FirstRun() override { object().SetPosition({0, 0, 5}); }
    void FrameStep() override {
        if (!moved) object().MoveTo({0, 0, -5});
        moved = true;
    }
    bool moved = false;
};

TEST(PhysicsContacts, AMoveInTheFrameOfAnEarlierTeleportIsSwept) {
    PhysicsWorld w;
    Object& trigger = w.MakeBox("trigger", {0, 0, 50}, {6, 2, 0.1f});
    trigger.Add<PlaceThenRun>();
    w.Frames(3);
    EXPECT_EQ(w.ballLog.names, Names{"trigger"});
}

// The ball passes a unit box's corner diagonally in the xz plane at a given closest distance:
// inside the box grown by the radius, so only the exact rounded-corner test can tell.
TEST(PhysicsContacts, SpherePassingABoxCornerEntersOnlyWithinItsRadius) {
    struct Case {
        float gap; // closest distance from the ball's centre to the corner
        int frames;
        bool enters;
    };
    const Case cases[] = {{0.45f, 1, true},   {0.499f, 1, true},   {0.51f, 1, false},
                          {0.6f, 1, false},   {0.7f, 1, false},    {0.45f, 300, true},
                          {0.6f, 300, false}, {0.499f, 300, true}, {0.51f, 300, false}};
    const Vec3 diagonal = Normalized({1, 0, 1}), across = Normalized({1, 0, -1});
    const Vec3 corner{0.5f, 0, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " over " << c.frames << " frames");
        PhysicsWorld w;
        w.MakeBox("box", {}, {1, 1, 1});
        Vec3 closest = corner + diagonal * c.gap;
        Vec3 start = closest - across * 6, end = closest + across * 6;
        w.ball.SetPosition(start);
        w.Frames();
        for (int i = 1; i <= c.frames; ++i) {
            w.ball.MoveTo(Lerp(start, end, float(i) / float(c.frames)));
            w.Frames();
        }
        EXPECT_EQ(w.ballLog.names, c.enters ? Names{"box"} : Names{});
    }
}

// One frame's sideways pass (x from -20 to 20) at a z offset of the pair's reach plus a gap.
TEST(PhysicsContacts, EveryShapePairTouchesUpToItsReach) {
    struct Case {
        const char* name;
        bool moverIsBox, otherIsBox;
        float gap;
        bool enters;
    };
    std::vector<Case> cases;
    const std::pair<bool, bool> shapes[] = {
        {false, false}, {false, true}, {true, false}, {true, true}};
    const std::pair<float, bool> gaps[] = {{-0.01f, true}, {0, true}, {0.01f, false}};
    for (auto [moverIsBox, otherIsBox] : shapes) {
        for (auto [gap, enters] : gaps)
            cases.push_back({"", moverIsBox, otherIsBox, gap, enters});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.moverIsBox ? "box" : "sphere") << " past "
                                        << (c.otherIsBox ? "box" : "sphere") << " gap " << c.gap);
        PhysicsWorld w;
        Object& mover = w.scene.Create("mover");
        if (c.moverIsBox) {
            Collider::AddBox(mover, {}, {1, 1, 1}, true);
        } else {
            Collider::AddSphere(mover, {}, 0.5f, true);
        }
        mover.Add<ContactLog>(w.journal);
        w.ball.SetActive(false);
        float z = 1.0f + c.gap; // both shapes reach 0.5 from their centre along z
        if (c.otherIsBox) {
            w.MakeBox("other", {0, 0, z}, {1, 1, 1});
        } else {
            w.MakeSphere("other", {0, 0, z}, 0.5f);
        }
        mover.SetPosition({-20, 0, 0});
        w.Frames();
        mover.MoveTo({20, 0, 0});
        w.Frames();
        EXPECT_EQ(PhysicsWorld::Log(mover), c.enters ? Names{"other"} : Names{});
    }
}

TEST(PhysicsContacts, CollidersThatDoNotTakePartGiveNoContactAndNoRayHit) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, Object& obstacle)> act;
    };
    const Case cases[] = {
        {"inactive object", [](PhysicsWorld&, Object& o) { o.SetActive(false); }},
        {"inactive parent", [](PhysicsWorld&, Object& o) { o.Parent()->SetActive(false); }},
        {"disabled collider",
         [](PhysicsWorld&, Object& o) { o.Get<Collider>()->SetEnabled(false); }},
        {"destroy pending", [](PhysicsWorld& w, Object& o) { w.scene.Destroy(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        Object& holder = w.scene.Create("holder");
        Object& obstacle = w.MakeBox("obstacle", {0, 0, 0.3f}, {1, 1, 1}, &holder);
        c.act(w, obstacle);
        auto hit = w.scene.physics().Raycast({0, 0, 10}, {0, 0, -1}, 100);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object, &w.ball);
        w.Frames(2);
        EXPECT_EQ(w.ballLog.names, Names{});
    }
}

TEST(PhysicsContacts, APairThatStopsTakingPartHasSeparated) {
    // After the first enter, the obstacle stops taking part for a frame and comes back in place.
    struct Case {
        const char* name;
        std::function<void(Object&obstacle)> stop, resume;
    };
    const Case cases[] = {
        {"deactivated", [](Object& o) { o.SetActive(false); },
         [](Object& o) { o.SetActive(true); }},
        {"collider disabled", [](Object& o) { o.Get<Collider>()->SetEnabled(false); },
         [](Object& o) { o.Get<Collider>()->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        Object& obstacle = w.MakeBox("obstacle", {0, 0, 0.3f}, {1, 1, 1});
        w.Frames(2);
        c.stop(obstacle);
        w.Frames();
        c.resume(obstacle);
        w.Frames(2);
        EXPECT_EQ(w.ballLog.names, (Names{"obstacle", "obstacle"}));
    }
}

TEST(PhysicsContacts, CollidersMadeOrDestroyedBetweenStepsTakePartFromTheNextStep) {
    // Steps in which nothing else changes in between: what takes part is not left as it was.
    PhysicsWorld w;
    Object& before = w.MakeBox("before", {0, 0, 40}, {1, 1, 1});
    w.Frames(3);
    w.MakeBox("made", {0, 0, 0.3f}, {1, 1, 1});
    w.Frames(2);
    Object& plain = w.scene.Create("plain");
    plain.SetPosition({0.2f, 0, 0});
    w.Frames(2);
    Collider::AddBox(plain, {}, {1, 1, 1});
    w.Frames(2);
    EXPECT_EQ(w.journal, (Names{"ball>made", "made>ball", "ball>plain"}));
    w.scene.Destroy(before); // an earlier entry: the later ones move up
    w.Frames(2);
    w.MakeBox("last", {0, 0, -0.3f}, {1, 1, 1});
    w.Frames();
    EXPECT_EQ(w.ballLog.names, (Names{"made", "plain", "last"}));
}

TEST(PhysicsContacts, ADestroyedColliderLeavesNoPairBehind) {
    PhysicsWorld w;
    Object& first = w.MakeBox("first", {0, 0, 0.3f}, {1, 1, 1});
    w.Frames();
    w.scene.Destroy(first);
    w.Frames();
    EXPECT_EQ(w.scene.physics().ColliderCount(), 1u);
    // A new object in the same place (possibly in the same memory) is a new pair.
    w.MakeBox("second", {0, 0, 0.3f}, {1, 1, 1});
    w.Frames();
    EXPECT_EQ(w.ballLog.names, (Names{"first", "second"}));
}

// Two obstacles entered in the same step; the first contact's handler changes the scene.
TEST(PhysicsContacts, AContactHandlerSilencesLaterContactsOfWhatItHidOrDestroyed) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&)> onBall;
        Names journal;
    };
    const Case cases[] = {
        {"nothing changes", [](PhysicsWorld&) {}, {"ball>a", "a>ball", "ball>b", "b>ball"}},
        {"the ball hides itself", [](PhysicsWorld& w) { w.ball.SetActive(false); }, {"ball>a"}},
        {"the ball destroys b",
         [](PhysicsWorld& w) { w.scene.Destroy(*w.scene.Find("b")); },
         {"ball>a", "a>ball"}},
        {"the ball disables b's collider",
         [](PhysicsWorld& w) { w.scene.Find("b")->Get<Collider>()->SetEnabled(false); },
         {"ball>a", "a>ball"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        Object& a = w.MakeBox("a", {0, 0, 20}, {1, 1, 0.1f});
        Object& b = w.MakeBox("b", {0, 0, 20.5f}, {1, 1, 0.1f});
        w.ballLog.onContact = [&](Object&) { c.onBall(w); };
        w.Frames();
        a.MoveTo({0, 0, -20});
        b.MoveTo({0, 0, -19.5f});
        w.Frames();
        EXPECT_EQ(w.journal, c.journal);
    }
}

TEST(PhysicsContacts, OnlyReportersMakePairsAndTwoReportersMakeOne) {
    PhysicsWorld w;
    // A second collider on the ball, offset below its centre, overlapping its sphere.
    Collider::AddBox(w.ball, {0, -0.5f, 0}, {1, 1, 1});
    // Another reporter touching the ball's sphere but not its box.
    Object& other = w.MakeBall("other", {0.7f, 0.6f, 0});
    Object& crate = w.MakeBox("crate", {0, 5, 0}, {1, 1, 1});
    w.MakeBox("crate2", {0, 5.2f, 0}, {1, 1, 1}); // overlaps crate: neither reports
    w.Frames(3);
    EXPECT_EQ(w.ballLog.names, Names{"other"});
    EXPECT_EQ(PhysicsWorld::Log(other), Names{"ball"});
    EXPECT_EQ(PhysicsWorld::Log(crate), Names{});
}

// A collider's world box is remembered between changes; every change to its object or to an
// ancestor (moved, turned, scaled, re-parented, teleported) shows at the next read, bit for bit
// what a fresh computation from the world transform gives.
TEST(PhysicsColliders, TheWorldBoxFollowsEveryChangeOfTheObjectOrAnAncestor) {
    Scene scene;
    Object& root = scene.Create("root");
    Object& middle = scene.Create("middle", &root);
    Object& other = scene.Create("other");
    other.SetPosition({5, 0, 0});
    Object& box = scene.Create("box", &middle);
    Collider& c = Collider::AddBox(box, {0, 1, 2}, {1, 2, 3});
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"root moved",
         [&] {
             root.Move({1, 2, 3});
         }},
        {"middle moved",
         [&] {
             middle.MoveToLocal({0, -1, 4});
         }},
        {"box moved",
         [&] {
             box.Move({0.5f, 0, 0});
         }},
        {"root turned",
         [&] {
             root.SetLocalRotation(Quat::AxisAngle({0, 1, 0}, 30));
         }},
        {"middle scaled",
         [&] {
             middle.SetLocalScale({2, 1, 3});
         }},
        {"box scaled",
         [&] {
             box.SetLocalScale({1, 0.5f, 2});
         }},
        {"root teleported",
         [&] {
             root.SetPosition({-3, 0, 1});
         }},
        {"box re-parented", [&] { box.SetParent(&other, false); }},
        {"new parent moved",
         [&] {
             other.Move({0, 0, -2});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        (void)c.WorldCenter(); // remembered
        change.apply();
        Vec3 scale = box.LossyScale();
        EXPECT_EQ(c.WorldCenter(), box.LocalToWorld().TransformPoint({0, 1, 2}));
        EXPECT_EQ(c.WorldHalfExtents(), (Vec3{0.5f * std::abs(scale.x), 1 * std::abs(scale.y),
                                              1.5f * std::abs(scale.z)}));
    }
}

// A collider whose object stood still for a step keeps taking part: when its parent then moves
// it into the ball, the motion is swept and the contact enters.
TEST(PhysicsContacts, AColliderStillForAStepIsSweptWhenItsParentMovesIt) {
    PhysicsWorld w;
    Object& carrier = w.scene.Create("carrier");
    Object& crate = w.MakeBox("crate", {0, 0, 10}, {1, 1, 0.1f}, &carrier);
    w.Frames(3); // nothing moves
    EXPECT_EQ(PhysicsWorld::Log(crate), Names{});
    carrier.Move({0, 0, -20}); // through the ball and out the other side in one frame
    w.Frames(2);
    EXPECT_EQ(PhysicsWorld::Log(crate), Names{"ball"});
}

TEST(PhysicsRaycast, FindsTheNearestHitWithinTheMaxDistance) {
    PhysicsWorld w;
    w.ball.SetActive(false);
    w.MakeBox("near", {0, 0, 2}, {1, 1, 1});
    w.MakeBox("far", {0, 0, 6}, {1, 1, 1});
    w.MakeSphere("ball2", {3, 0, 4}, 0.5f);
    Object& big = w.MakeBox("big", {0, 0, 12}, {1, 1, 1});
    big.SetLocalScale({2, 2, 2});
    struct Case {
        Vec3 origin, direction;
        float maxDistance;
        const char* expected; // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 1}, 100, "near", 6.5f},
        {{0, 0, -5}, {0, 0, 5}, 100, "near", 6.5f}, // direction normalized
        {{0, 0, -5}, {0, 0, 1}, 6.5f, "near", 6.5f},
        {{0, 0, -5}, {0, 0, 1}, 6.4f, nullptr, 0},
        {{0, 0, 2.2f}, {0, 0, 1}, 100, "near", 0}, // origin inside
        {{0, 0, 4}, {0, 0, 1}, 100, "far", 1.5f},
        {{0, 0, 8}, {0, 0, 1}, 100, "big", 3}, // box scaled by its object
        {{3, 0, 0}, {0, 0, 1}, 100, "ball2", 3.5f},
        {{3, 0, 4}, {1, 0, 0}, 100, "ball2", 0},   // inside the sphere
        {{0, 0, -5}, {0, 0, -1}, 100, nullptr, 0}, // pointing away
        {{10, 0, -5}, {0, 0, 1}, 100, nullptr, 0}, // passes beside everything
        {{0, 0, -5}, {0, 0, 0}, 100, nullptr, 0},  // no direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from z " << c.origin.z << " x " << c.origin.x << " max " << c.maxDistance);
        auto hit = w.scene.physics().Raycast(c.origin, c.direction, c.maxDistance);
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->Name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
        Vec3 expectedPoint = c.origin + Normalized(c.direction) * c.distance;
        EXPECT_NEAR(Length(hit->point - expectedPoint), 0, 1e-5f);
    }
}

// The exact swept tests against a brute-force minimum distance along the segment, on seeded
// random segments; cases within the sampling error of the boundary are skipped.
TEST(PhysicsSweep, ExactTestsAgreeWithSampledDistances) {
    uint32_t state = 12345;
    auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
    };
    auto point = [&] { return Vec3{next(-3, 3), next(-3, 3), next(-3, 3)}; };
    const int kSamples = 2000;
    int decided = 0;
    for (int i = 0; i < 2000; ++i) {
        Vec3 from = point(), to = point();
        Vec3 half{next(0.05f, 1.5f), next(0.05f, 1.5f), next(0.05f, 1.5f)};
        float radius = next(0.05f, 1.5f);
        float boxGap = 1e9f, sphereBoxGap = 1e9f, sphereGap = 1e9f;
        for (int k = 0; k <= kSamples; ++k) {
            Vec3 p = Lerp(from, to, float(k) / kSamples);
            float outside =
                std::max({std::abs(p.x) - half.x, std::abs(p.y) - half.y, std::abs(p.z) - half.z});
            boxGap = std::min(boxGap, outside);
            sphereBoxGap = std::min(sphereBoxGap, std::sqrt(BoxDistanceSquared(p, half)) - radius);
            sphereGap = std::min(sphereGap, Length(p) - radius);
        }
        const float margin = 0.01f;
        if (std::abs(boxGap) > margin) {
            EXPECT_EQ(SweptBoxTouch(from, to, half), boxGap < 0) << "case " << i;
            ++decided;
        }
        if (std::abs(sphereBoxGap) > margin) {
            EXPECT_EQ(SweptSphereBoxTouch(from, to, half, radius), sphereBoxGap < 0)
                << "case " << i;
            ++decided;
        }
        if (std::abs(sphereGap) > margin) {
            EXPECT_EQ(SweptSphereTouch(from, to, radius), sphereGap < 0) << "case " << i;
            ++decided;
        }
    }
    EXPECT_GT(decided, 5400); // the margin skipped only a few of the 6000
}

} // namespace
} // namespace engine
