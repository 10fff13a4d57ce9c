#pragma once
// Handles to scene objects that never dangle.
//
// A handle is an index into the scene's object slots plus the generation the slot had when the
// handle was made. Once the object is destroyed (at the end of the frame it was marked in) its
// slot's generation moves on, so every old handle reads as "none": `Get()` returns nullptr and
// nothing ever touches the freed object.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Object;
class Scene;

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live object
    friend bool operator==(ObjectId, ObjectId) = default;
    explicit operator bool() const { return generation != 0; }
};

// One place in the scene's table of objects: the object there, if any, and the generation that
// names it. Owned by the scene; a handle only reads it.
struct ObjectSlot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
};

class Handle {
public:
    Handle() = default;
    Handle(Object* object); // NOLINT: a handle is made from an object wherever one is at hand

    // The object, or nullptr once it has been destroyed (or if the handle was never set).
    // NOTE: an object marked for destruction is still returned until the end of its frame;
    // ask `Object::IsDestroyPending()` where that matters. Inline: the frame resolves handles by
    // the hundred.
    Object* Get() const {
        if (!slots_ || !id_ || id_.index >= slots_->size()) return nullptr;
        const ObjectSlot& slot = (*slots_)[id_.index];
        return slot.generation == id_.generation ? slot.object.get() : nullptr;
    }
    Object* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    friend class Object;
    // The scene's table, which outlives every handle into it.
    Handle(const std::vector<ObjectSlot>& slots, ObjectId id) : slots_(&slots), id_(id) {}

    const std::vector<ObjectSlot>* slots_ = nullptr;
    ObjectId id_;
};

} // namespace engine
