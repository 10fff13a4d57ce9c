#include "platform/core/physics.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/sweep.h"

#include <algorithm>

namespace engine {

namespace {

Vec3 Abs(Vec3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

// Half extents (box) or radius in every component (sphere) before the object's scale.
Vec3 LocalHalfExtents(Collider::Shape shape, Vec3 size) {
    if (shape == Collider::Shape::Box) return Abs(size) * 0.5f;
    float r = std::abs(size.x);
    return {r, r, r};
}

Vec3 HalfExtentsOf(Collider::Shape shape, Vec3 localHalf, const Object& o) {
    Vec3 scale = Abs(o.LossyScale());
    if (shape == Collider::Shape::Box) return Scaled(localHalf, scale);
    return localHalf * std::max(std::max(scale.x, scale.y), scale.z);
}

// The segment [from, to] along one axis misses [-reach, reach] (widened by the slop).
bool OutOfReach(float from, float to, float reach) {
    reach += kTouchSlop;
    return std::min(from, to) > reach || std::max(from, to) < -reach;
}

// The segment's bounding box misses [-reach, reach]: no shape within reach can be touched.
bool OutOfReach(Vec3 from, Vec3 to, Vec3 reach) {
    return OutOfReach(from.x, to.x, reach.x) || OutOfReach(from.y, to.y, reach.y) ||
           OutOfReach(from.z, to.z, reach.z);
}

} // namespace

// --- Collider ---------------------------------------------------------------------------

Collider& Collider::AddBox(Object& object, Vec3 center, Vec3 size, bool reportsContacts) {
    return object.Add<Collider>(Shape::Box, center, size, reportsContacts);
}

Collider& Collider::AddSphere(Object& object, Vec3 center, float radius, bool reportsContacts) {
    return object.Add<Collider>(Shape::Sphere, center, Vec3{radius, radius, radius},
                                reportsContacts);
}

Collider::Collider(Shape shape, Vec3 center, Vec3 sizeOrRadius, bool reportsContacts)
    : shape_(shape), center_(center), size_(sizeOrRadius), reportsContacts_(reportsContacts),
      localHalf_(LocalHalfExtents(shape, sizeOrRadius)), centered_(center == Vec3{}) {}

Collider::~Collider() {
    if (physics_) physics_->Unregister(this);
}

void Collider::Attached() {
    physics_ = &object().scene().physics();
    physics_->Register(this);
}

void Collider::RefreshWorld() const {
    const Object& o = object();
    worldCenter_ = centered_ ? o.Position() : o.LocalToWorld().TransformPoint(center_);
    worldHalf_ = HalfExtentsOf(shape_, localHalf_, o);
    worldSeen_ = o.TransformChanges();
    worldKnown_ = true;
}

// --- Physics ----------------------------------------------------------------------------

Physics::Physics(Scene& scene) : scene_(scene) {}

Physics::~Physics() {
    for (Entry& e : entries_)
        e.collider->physics_ = nullptr;
}

void Physics::Register(Collider* c) {
    Entry& e = entries_.emplace_back();
    e.collider = c;
    e.object = &c->object();
    e.shape = c->shape_;
    e.reports = c->reportsContacts_;
    live_.reserve(entries_.size()); // a step never grows it
    entriesChanged_ = true;
}

void Physics::Unregister(Collider* collider) {
    std::erase_if(entries_, [collider](const Entry& e) { return e.collider == collider; });
    entriesChanged_ = true;
    auto uses = [collider](const PairKey& p) { return p.ca == collider || p.cb == collider; };
    std::erase_if(touching_, uses);
    // A contact still waiting in this phase is dropped; erasing would disturb the dispatch loop.
    for (PairKey& p : enters_) {
        if (uses(p)) p.ca = p.cb = nullptr;
    }
}

// NOTE: the frame number is not needed: a teleport shows as the object's teleport stamp changing
// between two steps. That also sweeps a move made after a teleport earlier in the same frame (a
// first-run step places an object, its frame step moves it); a teleport after this phase is
// seen at the next step, however many came before it in the same frame.
void Physics::Step(uint64_t /*frame*/) {
    Gather();
    for (size_t index : reporters_)
        TestReporter(index);
    std::swap(touching_, stillTouching_);
    stillTouching_.clear();
    Dispatch();
}

// Records every taking-part collider's motion since the last step. A collider that did not take
// part last step, or whose object was teleported since, counts as standing where it is now for
// the whole step. Which colliders take part is worked out again only after something in the
// scene was activated, deactivated, enabled, disabled or destroyed, or a collider came or went.
void Physics::Gather() {
    uint64_t changes = scene_.LivenessChanges();
    if (entriesChanged_ || changes != livenessSeen_) {
        entriesChanged_ = false;
        livenessSeen_ = changes;
        reporters_.clear();
        live_.clear();
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            e.live = e.object->IsLive() && e.collider->IsEnabled();
            if (!e.live) {
                e.hasPrevious = false;
                continue;
            }
            if (e.reports) reporters_.push_back(i);
            live_.push_back(i);
        }
    }
    for (size_t i : live_) {
        Entry& e = entries_[i];
        const uint64_t changes = e.object->TransformChanges();
        if (e.hasPrevious && changes == e.changesSeen) {
            e.from = e.to; // it stood still (a teleport changes the transform too)
            continue;
        }
        const Vec3 now = e.collider->WorldCenter();
        const uint64_t teleport = e.object->TeleportStamp();
        // From where it stood at the last step, unless it only just came or was teleported.
        if (!e.hasPrevious || teleport != e.teleportSeen) e.to = now;
        e.from = e.to;
        e.to = now;
        e.half = e.collider->worldHalf_; // brought up to date with the centre above
        e.hasPrevious = true;
        e.teleportSeen = teleport;
        e.changesSeen = changes;
    }
}

void Physics::TestReporter(size_t index) {
    const Entry& a = entries_[index];
    for (size_t j : live_) {
        const Entry& b = entries_[j];
        // Along the track first, on its own: that is where most pairs are far apart.
        if (OutOfReach(a.from.z - b.from.z, a.to.z - b.to.z, a.half.z + b.half.z)) continue;
        Vec3 from = a.from - b.from, to = a.to - b.to;
        if (OutOfReach(from, to, a.half + b.half) || b.object == a.object) continue;
        // Two reporters make one pair, tested from the first of them.
        if (j < index && b.reports) continue;
        if (!Touches(a, b, from, to)) continue;
        PairKey key{a.object->Id(), b.object->Id(), a.collider, b.collider};
        if (std::find(touching_.begin(), touching_.end(), key) == touching_.end()) {
            enters_.push_back(key);
        }
        if (Touches(a, b, to, to)) stillTouching_.push_back(key);
    }
}

bool Physics::Touches(const Entry& a, const Entry& b, Vec3 from, Vec3 to) {
    bool aBox = a.shape == Collider::Shape::Box;
    bool bBox = b.shape == Collider::Shape::Box;
    if (aBox && bBox) return SweptBoxTouch(from, to, a.half + b.half);
    if (!aBox && !bBox) return SweptSphereTouch(from, to, a.half.x + b.half.x);
    // The box is symmetric about its centre, so the sign of the relative motion does not matter.
    return aBox ? SweptSphereBoxTouch(from, to, a.half, b.half.x)
                : SweptSphereBoxTouch(from, to, b.half, a.half.x);
}

// Every enter of the step is known before the first is told, so a contact handler that moves,
// hides or destroys objects cannot change which pairs entered; it can only silence later ones.
void Physics::Dispatch() {
    for (size_t k = 0; k < enters_.size(); ++k) {
        PairKey e = enters_[k];
        if (!e.ca || !e.cb || !e.ca->IsActiveAndEnabled() || !e.cb->IsActiveAndEnabled()) continue;
        scene_.DispatchContact(e.ca->object(), e.cb->object());
    }
    enters_.clear();
}

std::optional<RayHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    Vec3 dir = Normalized(direction);
    if (dir == Vec3{}) return std::nullopt;
    std::optional<RayHit> best;
    for (const Entry& e : entries_) {
        if (!e.collider->IsEnabled() || !e.object->IsLive()) continue;
        float limit = best ? best->distance : maxDistance;
        Vec3 center = e.collider->WorldCenter();
        Vec3 half = e.collider->WorldHalfExtents();
        std::optional<float> t = e.shape == Collider::Shape::Box
                                     ? RayBox(origin, dir, center, half, limit)
                                     : RaySphere(origin, dir, center, half.x, limit);
        if (t && (!best || *t < best->distance)) best = RayHit{e.object, origin + dir * *t, *t};
    }
    return best;
}

} // namespace engine
