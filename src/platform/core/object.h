#pragma once
// A scene object: name, tag, active flag, place in the hierarchy, transform and behaviours.
//
// Objects are owned by their `Scene` and only ever created through it (`Scene::Create`,
// `Scene::Instantiate`) and removed through `Scene::Destroy`, which is deferred to the end of the
// frame. Keep `Handle`s, not pointers, across frames.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

class Object {
public:
    Object(Scene& scene, ObjectId id, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Scene& scene() const { return scene_; }
    ObjectId Id() const { return id_; }
    Handle handle() const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // Activation. `SetActive` runs the enable or disable callbacks of every behaviour whose
    // state changes (this object and its descendants) before it returns; the first activation
    // of an object also runs its creation step first.
    bool ActiveSelf() const { return activeSelf_; }
    // Kept up to date by every change of an active flag or a parent (before any hook hears of
    // the change), so the frame's many liveness tests never walk the parents.
    bool ActiveInHierarchy() const {
        assert(activeInHierarchy_ == ParentsAllActive());
        return activeInHierarchy_;
    }
    void SetActive(bool active);
    // True from `Scene::Destroy` until the object is gone at the end of the frame. Such an
    // object gets no callbacks, contacts or ray hits and is not found by tag.
    bool IsDestroyPending() const { return destroyPending_; }
    // Active in the hierarchy and not waiting to be destroyed: the test every callback uses.
    bool IsLive() const { return !destroyPending_ && ActiveInHierarchy(); }

    // Hierarchy. `SetParent` keeps the world transform unless told otherwise.
    Object* Parent() const { return parent_; }
    const std::vector<Object*>& Children() const { return children_; }
    void SetParent(Object* parent, bool keepWorldTransform = true);
    // A descendant by name path ("Visible" or "Menu/Title"), or nullptr.
    Object* Find(std::string_view path) const;

    // Transform: local values are relative to the parent; world values are derived. Each world
    // value is remembered until this object's local transform, an ancestor's or the parent
    // itself changes, and is then worked out again from the parent's, with the same arithmetic
    // in the same order every time: a remembered value is bit for bit the one a fresh walk up
    // the parents gives.
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 Position() const {
        if (stale_ & kPositionStale) RefreshPosition();
        return worldPosition_;
    }
    Quat Rotation() const {
        if (stale_ & kRotationStale) RefreshRotation();
        return worldRotation_;
    }
    // The world scale, ignoring any shear a rotated parent would add.
    Vec3 LossyScale() const {
        if (stale_ & kScaleStale) RefreshScale();
        return worldScale_;
    }
    const Mat4& LocalToWorld() const {
        if (stale_ & (kMatrixStale | kTranslationStale)) RefreshMatrix();
        return localToWorld_;
    }

    // Direct sets are teleports: the physics does not sweep them for contacts.
    void SetLocalPosition(Vec3 p);
    void SetPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetRotation(Quat q);
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        MarkStale(kMatrixStale | kScaleStale);
    }
    // Moves by `delta` in world space. Swept: contacts along the way are never missed.
    void Move(Vec3 delta) {
        if (parent_) return MoveUnderParent(delta);
        localPosition_ += delta; // a root's local position is its world position
        MarkMoved();
    }
    // Sets the world position as a motion (swept), as tweens and `Move` do.
    void MoveTo(Vec3 p);
    void MoveToLocal(Vec3 p);
    // Moves on whenever a world value of this object may have changed since one was last read
    // (its local transform, an ancestor's or its parent changed): a value worked out from its
    // world values while this read some count is still right while it reads the same.
    uint64_t TransformChanges() const { return transformChanges_; }
    // Changes whenever this object or an ancestor is teleported (or re-parented): the physics
    // compares it with what it saw at its last step. A count, not a frame number, so two
    // teleports in one frame on either side of the contacts phase are both seen.
    // Inline for a root object: the physics reads it for every collider that moved.
    uint64_t TeleportStamp() const { return parent_ ? StampThroughParents() : teleports_; }

    // Behaviours, in the order they were added. `Add` runs nothing by itself: the scene runs
    // creation and enable steps when the object is activated (or right away if it already is).
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* Get() const {
        for (const auto& owned : behaviours_) {
            Behaviour* b = owned.get();
            if constexpr (std::is_final_v<T>) {
                // A final type has no subclass, so its exact type is the whole test: far
                // cheaper than a cast that walks the class tree, on the paths that look up a
                // component of every obstacle each frame. The type's hash, worked out once,
                // turns down other types without comparing names.
                static const std::size_t hash = typeid(T).hash_code();
                if (b->typeHash_ == hash && typeid(*b) == typeid(T)) return static_cast<T*>(b);
            } else if (auto* t = dynamic_cast<T*>(b)) {
                return t;
            }
        }
        return nullptr;
    }
    // The first T on this object or any descendant (depth first), active or not.
    template <class T>
    T* GetInChildren() const {
        if (T* t = Get<T>()) return t;
        for (Object* c : children_) {
            if (T* t = c->GetInChildren<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours_; }

private:
    friend class Scene;
    void Attach(std::unique_ptr<Behaviour> behaviour);
    void MarkTeleported();
    uint64_t StampThroughParents() const;
    // Which remembered world values are out of date. `kTranslationStale`: only the local
    // position moved since the matrix was worked out (and not the parent's matrix), so only the
    // matrix's last column needs working out again. Kept so that what a set bit implies for
    // the children (`Below`) is set in every descendant: marking stops where it is.
    enum : uint8_t {
        kMatrixStale = 1,
        kPositionStale = 2,
        kRotationStale = 4,
        kScaleStale = 8,
        kTranslationStale = 16,
        kAllStale = kMatrixStale | kPositionStale | kRotationStale | kScaleStale,
    };
    // What the children's values hang on: their matrices and positions on this matrix, their
    // rotations and scales on this rotation and scale. This position concerns no child.
    static constexpr uint8_t Below(uint8_t bits) {
        return static_cast<uint8_t>(
            (bits & (kMatrixStale | kTranslationStale) ? kMatrixStale | kPositionStale : 0) |
            (bits & (kRotationStale | kScaleStale)));
    }
    // Marks `bits` here and what follows from them in every descendant.
    void MarkStale(uint8_t bits) {
        const uint8_t had = stale_;
        if ((had | bits) == had) return; // nothing new here, so nothing new below
        stale_ = had | bits;
        // A value read since the last change has its bit clear: its next change sets one.
        ++transformChanges_;
        if (uint8_t below = Below(bits) & ~Below(had)) MarkChildrenStale(below);
    }
    void MarkChildrenStale(uint8_t bits);
    // This local position changed.
    void MarkMoved() { MarkStale(kTranslationStale | kPositionStale); }
    void RefreshMatrix() const;
    // Inline for a root object, whose world position is its local one: the frame reads the
    // position of every object that moved.
    void RefreshPosition() const {
        if (parent_) return RefreshPositionUnderParent();
        worldPosition_ = localPosition_;
        stale_ &= ~kPositionStale;
    }
    void RefreshPositionUnderParent() const;
    void RefreshRotation() const;
    void RefreshScale() const;
    void SetWorldPositionRaw(Vec3 p);
    void MoveUnderParent(Vec3 delta);
    void PropagateActivation(bool wasActive);
    // Recomputes `activeInHierarchy_` here and, where it changed, below.
    void RefreshActiveInHierarchy();
    bool ParentsAllActive() const;

    Scene& scene_;
    ObjectId id_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true; // this and every ancestor active
    bool destroyPending_ = false;
    bool created_ = false; // creation steps have run
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    uint64_t teleports_ = 0;
    mutable uint8_t stale_ = kAllStale;
    uint64_t transformChanges_ = 0;
    mutable Mat4 localToWorld_;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_{1, 1, 1};
    uint64_t sequence_ = 0; // creation order: scene order
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

} // namespace engine
