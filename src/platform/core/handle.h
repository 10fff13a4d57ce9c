#pragma once
// Handles to scene objects that never dangle.
//
// A handle is an index into the scene's object slots plus the generation the slot had when the
// handle was made. Once the object is destroyed (at the end of the frame it was marked in) its
// slot's generation moves on, so every old handle reads as "none": `Get()` returns nullptr and
// nothing ever touches the freed object.
#include <cstdint>

namespace engine {

class Object;
class Scene;

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live object
    friend bool operator==(ObjectId, ObjectId) = default;
    explicit operator bool() const { return generation != 0; }
};

class Handle {
public:
    Handle() = default;
    Handle(Scene* scene, ObjectId id) : scene_(scene), id_(id) {}
    Handle(Object* object); // NOLINT: a handle is made from an object wherever one is at hand

    // The object, or nullptr once it has been destroyed (or if the handle was never set).
    // NOTE: an object marked for destruction is still returned until the end of its frame;
    // ask `Object::IsDestroyPending()` where that matters.
    Object* Get() const;
    Object* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    Scene* scene_ = nullptr;
    ObjectId id_;
};

} // namespace engine
