#include "platform/core/routine.h"

#include "platform/core/object.h"

#include <algorithm>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_KEEP_ROUTINE_FRAMES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_KEEP_ROUTINE_FRAMES 0
#endif
#endif
#ifndef ENGINE_KEEP_ROUTINE_FRAMES
#define ENGINE_KEEP_ROUTINE_FRAMES 1
#endif

namespace engine {

namespace {

// Freed routine frames, by size in steps of 64 bytes up to 2 KiB, at most 16 of each: bounded,
// and never allocating itself (a free frame holds the link to the next). Under the address
// sanitizer every frame goes back to the heap, so a use after the end is still caught.
class FrameStore {
public:
    ~FrameStore() {
        for (FreeFrame*& head : heads_) {
            while (head)
                ::operator delete(std::exchange(head, head->next));
        }
        closed_ = true; // frames freed later on this thread (by static objects) go to the heap
    }
    void* Take(std::size_t size) {
        std::size_t k = SizeClass(size);
        if (!kKeepFrames || k >= kSizes || closed_) return ::operator new(size);
        if (FreeFrame* f = heads_[k]) {
            heads_[k] = f->next;
            --counts_[k];
            return f;
        }
        return ::operator new((k + 1) * kStep); // fits every size of its class
    }
    void Give(void* frame, std::size_t size) {
        std::size_t k = SizeClass(size);
        if (!kKeepFrames || k >= kSizes || closed_ || counts_[k] >= kKeep) {
            ::operator delete(frame);
            return;
        }
        heads_[k] = new (frame) FreeFrame{heads_[k]};
        ++counts_[k];
    }

private:
    struct FreeFrame {
        FreeFrame* next;
    };
    static constexpr bool kKeepFrames = ENGINE_KEEP_ROUTINE_FRAMES;
    static constexpr std::size_t kStep = 64, kSizes = 32, kKeep = 16;
    static std::size_t SizeClass(std::size_t size) { return size ? (size - 1) / kStep : 0; }

    FreeFrame* heads_[kSizes] = {};
    std::size_t counts_[kSizes] = {};
    bool closed_ = false;
};

thread_local FrameStore frames;

} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return frames.Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    frames.Give(frame, size);
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

void RoutineScheduler::Clear() {
    for (auto& e : entries_) {
        if (e.coroutine) Kill(e);
    }
    Sweep();
}

RoutineId RoutineScheduler::Start(Handle host, Routine routine, uint64_t frame) {
    auto coroutine = routine.Release();
    if (!coroutine) return {};
    frame_ = frame;
    coroutine.promise().currentFrame = &frame_;
    entries_.push_back({RoutineId{nextId_++}, host, coroutine});
    // NOTE: resuming may start more routines, so the entry is found again by index afterwards.
    size_t index = entries_.size() - 1;
    RoutineId id = entries_[index].id;
    Resume(entries_[index]);
    return IsRunning(id) ? id : RoutineId{};
}

void RoutineScheduler::Resume(Entry& entry) {
    // The coroutine may start or stop routines (and so reallocate entries_): keep no reference
    // to the entry across the resume.
    auto coroutine = entry.coroutine;
    RoutineId id = entry.id;
    coroutine.promise().wait = {};
    resuming_ = id;
    coroutine.resume();
    resuming_ = {};
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto& e) { return e.id == id; });
    if (it == entries_.end()) return;
    if (coroutine.done() || it->stopRequested) {
        coroutine.destroy();
        it->coroutine = {};
        dirty_ = true;
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id == id && e.coroutine) Kill(e);
    }
}

void RoutineScheduler::StopAll(ObjectId host) {
    for (auto& e : entries_) {
        if (e.coroutine && e.host.Id() == host) Kill(e);
    }
}

void RoutineScheduler::Kill(Entry& e) {
    if (e.id == resuming_) {
        e.stopRequested = true; // destroyed once it suspends: a frame cannot destroy itself
        return;
    }
    auto coroutine = std::exchange(e.coroutine, {});
    dirty_ = true;
    coroutine.destroy(); // may run destructors that stop other routines: e is not used after
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) {
        return e.id == id && e.coroutine && !e.stopRequested;
    });
}

void RoutineScheduler::Update(double scaledDelta, uint64_t frame) {
    frame_ = frame;
    RunPhase(scaledDelta, false);
}

void RoutineScheduler::UpdateEndOfFrame(uint64_t frame) {
    frame_ = frame;
    RunPhase(0, true);
}

void RoutineScheduler::RunPhase(double scaledDelta, bool endOfFrame) {
    // Routines started during this phase wait for the next one.
    size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        if (!entries_[i].coroutine) continue;
        Object* host = entries_[i].host.Get();
        if (!host) {
            Kill(entries_[i]);
            continue;
        }
        if (!host->IsLive()) continue; // paused with its host
        if (IsDue(entries_[i].coroutine.promise().wait, scaledDelta, endOfFrame)) {
            Resume(entries_[i]);
        }
    }
    if (dirty_) Sweep();
}

bool RoutineScheduler::IsDue(WaitState& wait, double scaledDelta, bool endOfFrame) const {
    switch (wait.kind) {
    case WaitKind::Seconds:
        if (endOfFrame || wait.sinceFrame >= frame_) return false;
        wait.counted += scaledDelta;
        return wait.counted >= wait.seconds;
    case WaitKind::NextFrame:
        return !endOfFrame && wait.sinceFrame < frame_;
    case WaitKind::EndOfFrame:
        return endOfFrame;
    case WaitKind::None:
        return !endOfFrame;
    }
    return false;
}

void RoutineScheduler::Sweep() {
    std::erase_if(entries_, [](const Entry& e) { return !e.coroutine; });
    dirty_ = false;
}

} // namespace engine
