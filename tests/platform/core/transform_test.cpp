/*
 * Compares the world matrix, position, rotation and scale that objects report with the same values
 * worked out afresh from their local ones. The first test makes one change at a time in a fresh
 * five-object tree whose world values have already been read, then runs a frame and compares child
 * and grandchild. The second checks that values a change should not touch stay as they were. The
 * last mixes random changes with single reads, so that what is remembered and what is out of date
 * differ from object to object. Equality is exact throughout, so the helpers must multiply in the
 * same order as the objects do.
 */
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// The world values worked out afresh from the local ones, walking up the parents with the same
// arithmetic the objects use: what every remembered world value must equal, bit for bit.
Mat4 WalkedMatrix(const Object& o) {
    // The recursion ends at the root, whose local matrix is its world matrix. Below that the
    // parent's matrix stands on the left, so a point passes through the object's own transform
    // first and then outwards through its ancestors.
    Mat4 local = Mat4::Trs(o.LocalPosition(), o.LocalRotation(), o.LocalScale());
    return o.Parent() ? WalkedMatrix(*o.Parent()) * local : local;
}
// Sends the local position through the parent's matrix instead of reading the translation out of
// the object's own matrix. The two routes could round differently, and the comparison allows no
// tolerance.
Vec3 WalkedPosition(const Object& o) {
    return o.Parent() ? WalkedMatrix(*o.Parent()).TransformPoint(o.LocalPosition())
                      : o.LocalPosition();
}
// Quaternion products depend on order: parent first, then local, as with the matrices.
Quat WalkedRotation(const Object& o) {
    return o.Parent() ? WalkedRotation(*o.Parent()) * o.LocalRotation() : o.LocalRotation();
}
// Combines the scales down the chain without regard to rotation, so under a turned parent with
// unequal scales this is not the full deformation that the matrix holds.
Vec3 WalkedScale(const Object& o) {
    return o.Parent() ? Scaled(WalkedScale(*o.Parent()), o.LocalScale()) : o.LocalScale();
}

// The four world values of one object, copied at one moment so that they can be compared after the
// object has changed.
struct World {
    Mat4 matrix;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool operator==(const World& o) const {
        // The matrix is compared as bytes, which is stricter than comparing floats: 0.0 and -0.0
        // count as different here.
        return std::memcmp(&matrix, &o.matrix, sizeof matrix) == 0 && position == o.position &&
               rotation == o.rotation && scale == o.scale;
    }
};

// Called for its result and also just for its reads: several places drop the result because they
// only need the values to be remembered before the next change.
World Remembered(const Object& o) {
    return {o.LocalToWorld(), o.Position(), o.Rotation(), o.LossyScale()};
}
World Walked(const Object& o) {
    return {WalkedMatrix(o), WalkedPosition(o), WalkedRotation(o), WalkedScale(o)};
}

// Text for failure messages. Six decimals are printed, so two worlds that differ in the last bits
// can look the same here although the comparison failed.
std::string Describe(const World& w) {
    auto v = [](Vec3 p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
               ")";
    };
    return "position " + v(w.position) + " rotation (" + std::to_string(w.rotation.x) + ", " +
           std::to_string(w.rotation.y) + ", " + std::to_string(w.rotation.z) + ", " +
           std::to_string(w.rotation.w) + ") scale " + v(w.scale) + " translation " +
           v({w.matrix.m[3][0], w.matrix.m[3][1], w.matrix.m[3][2]});
}

// grandparent > parent > child > grandchild, and a second root to re-parent onto; every one
// turned, scaled and placed off its parent's origin, and every world value read once so that
// it is remembered before the change under test.
struct Tree {
    // The scene comes first because the initialisers below call it, and members are initialised in
    // the order of their declaration. Each parent likewise stands before the child that names it.
    Scene scene;
    Object& grandparent = scene.Create("grandparent");
    Object& parent = scene.Create("parent", &grandparent);
    Object& child = scene.Create("child", &parent);
    Object& grandchild = scene.Create("grandchild", &child);
    Object& other = scene.Create("other");

    Tree() {
        grandparent.SetLocalPosition({1, 2, 3});
        grandparent.SetLocalRotation(Quat::Euler({10, 20, 30}));
        grandparent.SetLocalScale({1.5f, 2, 0.5f});
        parent.SetLocalPosition({-2, 0.5f, 4});
        parent.SetLocalRotation(Quat::Euler({0, 35, 0}));
        parent.SetLocalScale({0.75f, 1.25f, 3});
        child.SetLocalPosition({0.3f, -1, 2});
        child.SetLocalRotation(Quat::Euler({5, 0, -15}));
        child.SetLocalScale({2, 2, 2});
        grandchild.SetLocalPosition({1, 1, 1});
        other.SetLocalPosition({7, -3, 11});
        other.SetLocalRotation(Quat::Euler({-40, 0, 12}));
        other.SetLocalScale({0.5f, 4, 1});
        for (Object* o : {&grandparent, &parent, &child, &grandchild, &other})
            Remembered(*o);
    }
};

// One row of the table below. The action gets the tree as an argument, so the same table entry can
// be applied to a tree built after the table.
struct Change {
    const char* name;
    std::function<void(Tree&)> apply;
};

TEST(TransformTest, EveryChangeAboveAnObjectReachesItsRememberedWorldValues) {
    const std::vector<Change> changes = {
        {"own local position",
         [](Tree& t) {
             t.child.SetLocalPosition({-1, 2, 0.25f});
         }},
        {"own move",
         [](Tree& t) {
             t.child.Move({0.5f, 0.5f, -1});
         }},
        {"own move, twice, read between",
         [](Tree& t) {
             t.child.Move({0.5f, 0.5f, -1});
             // This read brings the child up to date between the moves, so the second move has to
             // put freshly remembered values out of date again.
             Remembered(t.child);
             t.child.Move({0, -3, 0});
         }},
        {"parent local position",
         [](Tree& t) {
             t.parent.SetLocalPosition({4, 4, 4});
         }},
        {"parent world position",
         [](Tree& t) {
             t.parent.SetPosition({-6, 1, 9});
         }},
        {"parent moved",
         [](Tree& t) {
             t.parent.Move({0.5f, 0, -2});
         }},
        {"parent moved to",
         [](Tree& t) {
             t.parent.MoveTo({3, 3, -3});
         }},
        {"parent moved to local",
         [](Tree& t) {
             t.parent.MoveToLocal({0, 9, 0});
         }},
        {"parent local rotation",
         [](Tree& t) {
             t.parent.SetLocalRotation(Quat::Euler({0, 80, 10}));
         }},
        {"parent world rotation",
         [](Tree& t) {
             t.parent.SetRotation(Quat::Euler({30, 0, 0}));
         }},
        {"parent scale",
         [](Tree& t) {
             t.parent.SetLocalScale({2, 0.5f, 1});
         }},
        {"grandparent position",
         [](Tree& t) {
             t.grandparent.SetLocalPosition({0, -5, 0});
         }},
        {"grandparent moved (a root)",
         [](Tree& t) {
             t.grandparent.Move({1, 0, 0});
         }},
        {"grandparent moved, then the parent turned",
         [](Tree& t) {
             t.grandparent.Move({1, 0, 0});
             // Reading the parent alone leaves it up to date while child and grandchild are still
             // stale from the grandparent's move. The turn that follows must reach them even so.
             Remembered(t.parent);
             t.parent.SetLocalRotation(Quat::Euler({0, 0, 45}));
         }},
        {"child moved (its matrix only half out of date), then the parent moved",
         [](Tree& t) {
             t.child.Move({2, 0, 0});
             t.parent.Move({0, 2, 0});
         }},
        {"grandparent rotation",
         [](Tree& t) {
             t.grandparent.SetLocalRotation(Quat::Euler({0, 0, 90}));
         }},
        {"grandparent scale",
         [](Tree& t) {
             t.grandparent.SetLocalScale({3, 3, 3});
         }},
        {"child re-parented, keeping local values",
         [](Tree& t) { t.child.SetParent(&t.other, false); }},
        {"child re-parented, keeping its world transform",
         [](Tree& t) { t.child.SetParent(&t.other); }},
        {"child made a root, keeping local values",
         [](Tree& t) { t.child.SetParent(nullptr, false); }},
        {"parent re-parented (a new grandparent)",
         [](Tree& t) { t.parent.SetParent(&t.other, false); }},
        {"moved under an object being destroyed: a root once it is gone",
         [](Tree& t) {
             // The destroy is deferred, so `other` can still take a child here. When the frame
             // ends and it goes, the child's world values must fall back to its local ones.
             t.scene.Destroy(t.other);
             t.child.SetParent(&t.other, false);
             Remembered(t.child); // remembered under `other`, before the end of the frame
             Remembered(t.grandchild);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // A new tree for each change, so that one case cannot hide or cause a failure in the next.
        Tree t;
        World childBefore = Remembered(t.child), grandchildBefore = Remembered(t.grandchild);
        change.apply(t);
        FixedClock clock(1.0 / 60);
        t.scene.RunFrame(clock); // deferred destroys included
        for (Object* o : {&t.child, &t.grandchild}) {
            SCOPED_TRACE(o->Name());
            World now = Remembered(*o), walked = Walked(*o);
            EXPECT_TRUE(now == walked) << Describe(now) << "\nwalked: " << Describe(walked);
        }
        // Every change here moves the child (or at least its matrix): the check above saw a
        // real change, not a value that happened to stay put.
        EXPECT_FALSE(Walked(t.child) == childBefore);
        // No case touches the grandchild's own local values, so a difference here has come down to
        // it from above.
        EXPECT_FALSE(Walked(t.grandchild) == grandchildBefore);
    }
}

TEST(TransformTest, AChangeReachesOnlyTheValuesItAffects) {
    // A parent's move leaves its child's world rotation and scale as they were, and its own
    // local scale leaves its children's rotation: the remembered values are still right.
    Tree t;
    Quat rotation = t.grandchild.Rotation();
    Vec3 scale = t.grandchild.LossyScale();
    t.parent.Move({5, 5, 5});
    EXPECT_EQ(t.grandchild.Rotation(), rotation);
    EXPECT_EQ(t.grandchild.LossyScale(), scale);
    EXPECT_TRUE(Remembered(t.grandchild) == Walked(t.grandchild));
    // The parent's factors go from {0.75, 1.25, 3} to 9, so the saved world scale no longer
    // applies and only the rotation is compared with its old value.
    t.parent.SetLocalScale({9, 9, 9});
    EXPECT_EQ(t.grandchild.Rotation(), rotation);
    EXPECT_TRUE(Remembered(t.grandchild) == Walked(t.grandchild));
}

TEST(TransformTest, RememberedValuesStayRightThroughAnyMixOfChangesAndReads) {
    // Random changes anywhere in a small tree, each followed by a read of one value of one
    // object, so that objects are left part remembered, part out of date, in every mix.
    Scene scene;
    std::vector<Object*> objects;
    objects.push_back(&scene.Create("o0"));
    // The parent index (i - 1) / 2 makes a binary tree: o1 and o2 under o0, o3 and o4 under o1, o5
    // and o6 under o2.
    for (int i = 1; i < 7; ++i)
        objects.push_back(&scene.Create("o" + std::to_string(i), objects[(i - 1) / 2]));
    // The fixed seed repeats the sequence from run to run, so the step number in a failure message
    // leads back to the same change.
    std::mt19937 rng(20);
    auto pick = [&] { return objects[rng() % objects.size()]; };
    auto coord = [&] { return std::uniform_real_distribution<float>(-3, 3)(rng); };
    auto vec = [&] { return Vec3{coord(), coord(), coord()}; };
    auto turn = [&] { return Quat::Euler(vec() * 30.0f); };
    // Unequal across the axes but never zero or negative: s = 1 gives {1, 0.8, 1.25}. No parent
    // can flatten an axis and lose what lies under it.
    auto scale = [&] {
        auto s = std::uniform_real_distribution<float>(0.5f, 2)(rng);
        return Vec3{s, s * 0.8f, s * 1.25f};
    };
    for (int step = 0; step < 4000; ++step) {
        Object& o = *pick();
        // The results 8 and 9 change nothing, so about a fifth of the steps are reads that follow
        // earlier reads and changes.
        switch (rng() % 10) {
        case 0:
            o.SetLocalPosition(vec());
            break;
        case 1:
            o.SetPosition(vec());
            break;
        case 2:
            o.Move(vec() * 0.1f);
            break;
        case 3:
            o.MoveTo(vec());
            break;
        case 4:
            o.SetLocalRotation(turn());
            break;
        case 5:
            o.SetRotation(turn());
            break;
        case 6:
            o.SetLocalScale(scale());
            break;
        case 7:
            // About one call in four makes a root. Otherwise the pick may be the object itself or
            // one of its descendants; the walking helpers climb until there is no parent, so the
            // test relies on such a call leaving no loop.
            o.SetParent(rng() % 4 == 0 ? nullptr : pick(), rng() % 2 == 0);
            break;
        default:
            break;
        }
        // Values drift with re-parenting that keeps world transforms: start again from sane
        // locals now and then.
        if (step % 200 == 199) {
            for (Object* each : objects) {
                each->SetLocalPosition(vec());
                each->SetLocalScale(scale());
            }
        }
        // Picked independently of the changed object, and just one of its values is read, so its
        // other values may stay out of date for later steps.
        const Object& read = *pick();
        switch (rng() % 4) {
        case 0:
            EXPECT_EQ(read.Position(), WalkedPosition(read)) << step;
            break;
        case 1:
            EXPECT_EQ(read.Rotation(), WalkedRotation(read)) << step;
            break;
        case 2:
            EXPECT_EQ(read.LossyScale(), WalkedScale(read)) << step;
            break;
        default: {
            Mat4 walked = WalkedMatrix(read);
            EXPECT_EQ(std::memcmp(&read.LocalToWorld(), &walked, sizeof walked), 0) << step;
        }
        }
    }
    // The random reads may have missed some objects or values, so the end state is compared in
    // full.
    for (Object* o : objects)
        EXPECT_TRUE(Remembered(*o) == Walked(*o)) << o->Name();
}

} // namespace
} // namespace engine
