#pragma once
// A list that keeps its elements' storage across Clear(), so a list refilled every frame with
// about the same items stops allocating once it has grown: strings and vectors inside the items
// keep their capacity too.
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class ReusedList {
public:
    // Forgets the items but keeps their storage.
    void Clear() { count_ = 0; }

    // Appends a copy of `item` (assigned into a kept slot, so its buffers are reused).
    T& Add(const T& item) {
        T& slot = AddSlot();
        slot = item;
        return slot;
    }

    // Appends a slot and returns it.
    // NOTE: a reused slot still holds whatever an earlier frame left in it: set every field.
    T& AddSlot() {
        if (count_ == items_.size()) items_.emplace_back();
        return items_[count_++];
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + count_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + count_; }

private:
    std::vector<T> items_;
    std::size_t count_ = 0;
};

} // namespace engine
