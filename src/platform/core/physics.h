#pragma once
// Trigger colliders, contact-enter events and ray casts.
//
// Contract:
// - A collider is a box (centre and size in the object's local space, scaled by the object's
//   world scale, axis-aligned in the world) or a sphere (centre, radius scaled by the largest
//   world scale component). Only live objects' enabled colliders take part.
// - Contacts are tested between every collider that `reportsContacts` (the ball) and every other
//   collider. A contact *enter* fires once when a pair starts touching and not again until the
//   pair has separated. Motion is swept: a pair that touched at any moment along the frame's
//   straight-line motion of both objects enters, however fast they moved or however long the
//   frame was. A teleport (a direct position set) is not swept: the object counts as standing at
//   its new place for the whole frame.
// - Enter events are dispatched in the contacts phase through `Scene::DispatchContact`, which
//   tells the behaviours of both objects; an object made non-live by an earlier contact of the
//   same phase gets no more.
// - `Raycast` returns the nearest live collider hit within `maxDistance`, if any.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <optional>
#include <vector>

namespace engine {

class Scene;
class Object;
class Physics;

class Collider final : public Behaviour {
public:
    enum class Shape : uint8_t { Box, Sphere };

    static Collider& AddBox(Object& object, Vec3 center, Vec3 size, bool reportsContacts = false);
    static Collider& AddSphere(Object& object, Vec3 center, float radius,
                               bool reportsContacts = false);

    Collider(Shape shape, Vec3 center, Vec3 sizeOrRadius, bool reportsContacts);
    ~Collider() override;

    Shape shape() const { return shape_; }
    Vec3 center() const { return center_; }
    Vec3 size() const { return size_; }      // box
    float radius() const { return size_.x; } // sphere
    bool ReportsContacts() const { return reportsContacts_; }

    // World-space centre and half extents (box) or radius in `.x` (sphere). Remembered until the
    // object's transform changes: the physics and the bot ask for them many times a frame.
    Vec3 WorldCenter() const {
        if (!worldKnown_ || worldSeen_ != object().TransformChanges()) RefreshWorld();
        return worldCenter_;
    }
    Vec3 WorldHalfExtents() const {
        if (!worldKnown_ || worldSeen_ != object().TransformChanges()) RefreshWorld();
        return worldHalf_;
    }

private:
    friend class Physics;
    void Attached() override;
    void RefreshWorld() const;

    Shape shape_;
    Vec3 center_;
    Vec3 size_;
    bool reportsContacts_;
    Physics* physics_ = nullptr; // set while registered
    Vec3 localHalf_;             // half extents, or the radius in each component, unscaled
    bool centered_;              // on its object's origin: its centre is the object's position
    mutable bool worldKnown_ = false;
    mutable uint64_t worldSeen_ = 0; // the object's `TransformChanges()` then
    mutable Vec3 worldCenter_, worldHalf_;
};

struct RayHit {
    Object* object = nullptr;
    Vec3 point;
    float distance = 0;
};

class Physics {
public:
    explicit Physics(Scene& scene);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // The contacts phase.
    void Step(uint64_t frame);
    std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const;

    // For colliders.
    void Register(Collider* collider);
    void Unregister(Collider* collider);
    size_t ColliderCount() const { return entries_.size(); }

private:
    // A pair that touches: `ca` (on object `a`) reports contacts; `cb` is on object `b`.
    struct PairKey {
        ObjectId a, b;
        const Collider* ca;
        const Collider* cb;
        friend bool operator==(const PairKey&, const PairKey&) = default;
    };
    // A registered collider as the step sees it, kept contiguous so a step walks one array:
    // the collider's fixed shape data, where it stood at the last step it took part in (with the
    // object's teleport stamp and transform changes seen then: a different stamp now means a
    // teleport since, the same changes mean it has not moved), and, while `live`, its world
    // centre at the last step and now and its world half extents.
    struct Entry {
        Collider* collider = nullptr;
        Object* object = nullptr;
        Collider::Shape shape = Collider::Shape::Box;
        bool reports = false;
        bool live = false;
        bool hasPrevious = false;
        uint64_t teleportSeen = 0;
        uint64_t changesSeen = 0;
        Vec3 from, to, half;
    };

    void Gather();
    void TestReporter(size_t index);
    void Dispatch();
    static bool Touches(const Entry& a, const Entry& b, Vec3 from, Vec3 to);

    Scene& scene_;
    // Registration order: contacts are dispatched in this order.
    std::vector<Entry> entries_;
    // Working storage, reused every step so a steady state allocates nothing.
    std::vector<size_t> reporters_;
    // The entries taking part, in registration order, and what they were worked out from.
    std::vector<size_t> live_;
    bool entriesChanged_ = true;
    uint64_t livenessSeen_ = 0;     // the scene's `LivenessChanges()` then
    std::vector<PairKey> touching_; // touching at the end of the last step
    std::vector<PairKey> stillTouching_;
    std::vector<PairKey> enters_;
};

} // namespace engine
