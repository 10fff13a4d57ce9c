/*
 * Applies changes to an object's activation, parent and transform, and works out world values on
 * demand. Setters write local fields and mark the dependent world values stale; the getters call
 * the Refresh methods, which ask the parent's getters first and then clear the bits. Activation
 * changes update the cached flags of the subtree before any callback runs. The owning scene
 * supplies the slots for handles, counts liveness changes and carries out activation.
 */
#include "platform/core/object.h"

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

Handle::Handle(Object* object) {
    if (object) *this = object->handle();
}

Handle Object::handle() const {
    return Handle(scene_.slots_, id_);
}

Object::Object(Scene& scene, ObjectId id, std::string name)
    : scene_(scene), id_(id), name_(std::move(name)) {}

Object::~Object() = default;

void Object::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Read before the flag changes, so that `PropagateActivation` can compare. Under an inactive
    // parent both readings are false and no callbacks run.
    bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    PropagateActivation(wasActive);
}

void Object::RefreshActiveInHierarchy() {
    // Trusts the parent's cached flag, so parents must be settled first; the recursion below sets
    // this flag before visiting the children.
    bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (active == activeInHierarchy_) return; // the descendants were right and still are
    activeInHierarchy_ = active;
    ++scene_.livenessChanges_;
    if (active) scene_.firstRunMayStart_ = true;
    for (Object* child : children_)
        child->RefreshActiveInHierarchy();
}

// Walks the parents' own flags without the cache, which the assertion in `ActiveInHierarchy`
// checks against it.
bool Object::ParentsAllActive() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void Object::PropagateActivation(bool wasActive) {
    bool isActive = ActiveInHierarchy();
    if (wasActive == isActive || destroyPending_) return;
    if (isActive) {
        scene_.Activate(*this);
        return;
    }
    // Deactivation: children first would be just as valid; parents first matches activation.
    for (auto& b : behaviours_) {
        if (b->enabledCalled_) {
            // Cleared before the call, so a nested deactivation from inside the hook cannot run it
            // a second time.
            b->enabledCalled_ = false;
            b->OnDisabled();
        }
    }
    for (Object* child : children_) {
        // A child whose own flag is off was already inactive, so its subtree has nothing to
        // disable. The others were active until now, hence `true`.
        if (child->activeSelf_) child->PropagateActivation(true);
    }
}

void Object::SetParent(Object* parent, bool keepWorldTransform) {
    if (parent == parent_ || parent == this) return;
    for (Object* p = parent; p; p = p->parent_) {
        if (p == this) return; // would make a cycle
    }
    // World values must be read while the old parent is still linked; afterwards they would be
    // derived from the new one.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool wasActive = ActiveInHierarchy();
    MarkTeleported(); // the ancestors summed into the teleport stamp change
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    MarkStale(kAllStale);
    RefreshActiveInHierarchy();
    if (keepWorldTransform) {
        Quat parentRot = parent_ ? parent_->Rotation() : Quat{};
        Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3{1, 1, 1};
        // World rotation is parent * local, so the parent's inverse goes on the left.
        localRotation_ = parentRot.Inverse() * worldRot;
        // A world scale of 6 under a parent scale of 2 becomes 3. A zero parent scale cannot be
        // divided out, so the world value is kept as the local one.
        localScale_ = {parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z};
        SetWorldPositionRaw(worldPos); // everything here is still marked out of date
    }
    // Comes last, so that callbacks see the new parent and the final transform.
    PropagateActivation(wasActive);
}

Object* Object::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Object* c : children_) {
        if (c->name_ != head || c->destroyPending_) continue;
        if (slash == std::string_view::npos) return c;
        // A failed search below one match moves on to the next sibling, so several children may
        // share a name.
        if (Object* found = c->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Object::MarkChildrenStale(uint8_t bits) {
    for (Object* child : children_)
        child->MarkStale(bits);
}

void Object::RefreshMatrix() const {
    if (stale_ & kMatrixStale) {
        Mat4 local = Mat4::Trs(localPosition_, localRotation_, localScale_);
        // The parent's getter refreshes its own matrix first, so a stale chain is brought up to
        // date from the root down.
        localToWorld_ = parent_ ? parent_->LocalToWorld() * local : local;
    } else if (!parent_) {
        // Only the local position moved: `Trs` puts it in the last column, alone.
        localToWorld_.m[3][0] = localPosition_.x;
        localToWorld_.m[3][1] = localPosition_.y;
        localToWorld_.m[3][2] = localPosition_.z;
    } else {
        // Only the local position moved, under a parent that stayed put: of the product only
        // the last column changes, worked out with the very sums the full product does.
        const Mat4& a = parent_->LocalToWorld();
        const float b[4] = {localPosition_.x, localPosition_.y, localPosition_.z, 1};
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k][row] * b[k];
            localToWorld_.m[3][row] = sum;
        }
    }
    stale_ &= ~(kMatrixStale | kTranslationStale);
}

void Object::RefreshPositionUnderParent() const {
    worldPosition_ = parent_->LocalToWorld().TransformPoint(localPosition_);
    stale_ &= ~kPositionStale;
}

void Object::RefreshRotation() const {
    worldRotation_ = parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
    stale_ &= ~kRotationStale;
}

void Object::RefreshScale() const {
    worldScale_ = parent_ ? Scaled(parent_->LossyScale(), localScale_) : localScale_;
    stale_ &= ~kScaleStale;
}

void Object::SetWorldPositionRaw(Vec3 p) {
    // Takes the point back through the parent's matrix. If that is singular, for example from a
    // zero scale, its inverse is the identity and `p` becomes the local position unchanged.
    localPosition_ = parent_ ? parent_->LocalToWorld().Inverse().TransformPoint(p) : p;
    // Leaves the teleport count alone: `SetPosition` adds to it afterwards, while `MoveTo` does
    // not and so counts as motion.
    MarkMoved();
}

void Object::MarkTeleported() {
    ++teleports_;
}

uint64_t Object::StampThroughParents() const {
    // The counts only grow, so while the chain of parents stays the same, a teleport anywhere
    // along it raises the sum.
    uint64_t stamp = 0;
    for (const Object* o = this; o; o = o->parent_)
        stamp += o->teleports_;
    return stamp;
}

void Object::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkMoved();
    MarkTeleported();
}

void Object::SetPosition(Vec3 p) {
    SetWorldPositionRaw(p);
    MarkTeleported();
}

void Object::SetLocalRotation(Quat q) {
    localRotation_ = q;
    // This object's position does not depend on its own rotation and stays valid; the stale matrix
    // bit marks the children's positions.
    MarkStale(kMatrixStale | kRotationStale);
}

void Object::SetRotation(Quat q) {
    localRotation_ = parent_ ? parent_->Rotation().Inverse() * q : q;
    MarkStale(kMatrixStale | kRotationStale);
}

void Object::MoveUnderParent(Vec3 delta) {
    SetWorldPositionRaw(Position() + delta);
}

void Object::MoveTo(Vec3 p) {
    SetWorldPositionRaw(p);
}

void Object::MoveToLocal(Vec3 p) {
    localPosition_ = p;
    MarkMoved();
}

void Object::Attach(std::unique_ptr<Behaviour> behaviour) {
    // Taken before the move below empties the pointer. The behaviour itself stays put when the
    // vector grows.
    Behaviour& b = *behaviour;
    b.object_ = this;
    // Hash of the dynamic type, which `Get` compares first when looking for a final type.
    b.typeHash_ = typeid(b).hash_code();
    behaviours_.push_back(std::move(behaviour));
    // Called once the behaviour is linked and listed, so the hook can already reach its object.
    b.Attached();
    // On an object whose creation steps already ran, a new behaviour starts at once.
    if (created_ && IsLive()) scene_.Activate(*this);
}

} // namespace engine
