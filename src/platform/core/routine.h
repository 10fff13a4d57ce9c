#pragma once
// Routines: C++20 coroutines that wait and resume, owned by a host object.
//
//     Routine Blink() {
//         for (;;) {
//             label.SetActive(!label.ActiveSelf());
//             co_await WaitSeconds(0.5f); // scaled time: a time scale of 0 holds it here
//         }
//     }
//     StartRoutine(Blink());
//
// Contract:
// - Starting a routine runs it at once, up to its first wait (or its end).
// - `WaitSeconds(s)` resumes in the first routines phase in which the scaled time counted since
//   the wait began reaches s. Counting starts with the frame after the wait began, exactly as a
//   tween started in the same phase counts, so a tween and a wait of equal length started
//   together end in the same frame, the tween's completion first.
// - `NextFrame()` resumes in the routines phase of the next frame; `EndOfFrame()` in the
//   end-of-frame phase of the current one (after the draw).
// - While the host object is inactive the routine is paused (its waits do not count); it goes on
//   once the host is active again. When the host is destroyed, or the routine is stopped, its
//   frame is destroyed: locals are released by their destructors, no line after the wait runs.
#include "platform/core/handle.h"

#include "platform/core/coroutine_compat.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace engine {

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double seconds = 0; // for Seconds: how long
    double counted = 0; // for Seconds: scaled time counted so far
    uint64_t sinceFrame = 0;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        uint64_t* currentFrame = nullptr; // set by the scheduler before the first resume

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // A routine's frame comes from the frames earlier routines of about its size left on
        // this thread, so a routine started again and again (a drop, a blink) allocates
        // nothing once the first has ended.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Gives up ownership of the coroutine (to the scheduler).
    HandleType Release() { return std::exchange(handle_, {}); }

private:
    HandleType handle_;
};

namespace detail {
template <WaitKind K>
struct WaitAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitState{K, seconds, 0, p.currentFrame ? *p.currentFrame : 0};
    }
    void await_resume() const noexcept {}
};
} // namespace detail

// Waits `seconds` of scaled game time.
// NOTE: takes a float, like tween durations, so a wait and a tween of the same written length
// (0.3 against 0.3f) round to the same value and end in the same frame.
inline detail::WaitAwaiter<WaitKind::Seconds> WaitSeconds(float seconds) {
    return {seconds};
}
// Waits until the next frame's routines phase.
inline detail::WaitAwaiter<WaitKind::NextFrame> NextFrame() {
    return {};
}
// Waits until the end-of-frame phase of this frame.
inline detail::WaitAwaiter<WaitKind::EndOfFrame> EndOfFrame() {
    return {};
}

// Names a started routine, to stop it. 0 names nothing.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

// Runs every routine of a scene. Owned by the scene; behaviours reach it through
// `Behaviour::StartRoutine`.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine to its first wait; returns its id (0 if it already ended).
    RoutineId Start(Handle host, Routine routine, uint64_t frame);
    // Destroys the routine's frame; does nothing if it already ended.
    void Stop(RoutineId id);
    // Stops every routine whose host is `host`.
    void StopAll(ObjectId host);
    bool IsRunning(RoutineId id) const;
    // Stops every routine (the scene is closing).
    void Clear();
    size_t Count() const { return entries_.size(); }

    // The routines phase: resumes every routine whose second or next-frame wait is over.
    void Update(double scaledDelta, uint64_t frame);
    // The end-of-frame phase.
    void UpdateEndOfFrame(uint64_t frame);

private:
    struct Entry {
        RoutineId id;
        Handle host;
        Routine::HandleType coroutine; // null once ended or stopped; swept after the phase
        bool stopRequested = false;    // stopped from inside its own resume
    };
    void RunPhase(double scaledDelta, bool endOfFrame);
    bool IsDue(WaitState& wait, double scaledDelta, bool endOfFrame) const;
    void Resume(Entry& entry);
    void Kill(Entry& entry);
    void Sweep();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    uint64_t frame_ = 0;
    RoutineId resuming_;
    bool dirty_ = false;
};

} // namespace engine
