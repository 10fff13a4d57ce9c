#pragma once
// Frame time: the scaled frame delta every behaviour moves by, the global time scale, scaled time
// since the start, and real time since start-up.
//
// The clock is injected: the window backend reads a steady clock, tests and the headless runner
// step exact frame times, so one seed and one input script replay a run frame for frame.
#include <cstdint>
#include <functional>

namespace engine {

// Sampled once per frame: the real seconds since the previous sample (0 at the first).
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Advance() = 0;
    // The time since the last sample was not the game's (it waited in the background): the
    // next sample is one normal frame, so nothing jumps and no clock of the game counts the
    // time away. A fixed-step clock has nothing to forget.
    virtual void Resume() {}
    // True when every sample is the same fixed step: the frames, not the wall clock, pace the
    // run, so device answers are taken at fixed frames and a seeded run replays exactly.
    virtual bool FixedStep() const { return false; }
};

// Real time from std::chrono::steady_clock (or from `now`, seconds on any steady origin).
class SteadyClock final : public Clock {
public:
    SteadyClock() = default;
    explicit SteadyClock(std::function<double()> now) : now_(std::move(now)) {}
    double Advance() override;
    void Resume() override { resumed_ = true; }

private:
    double Now() const;

    std::function<double()> now_;
    double last_ = -1;
    bool resumed_ = false;
};

// Exactly `step` seconds per sample after the first, so fixed-step runs add up the same
// deltas on every machine.
class FixedClock final : public Clock {
public:
    explicit FixedClock(double step) : step_(step) {}
    double Advance() override;
    bool FixedStep() const override { return true; }

private:
    double step_;
    bool started_ = false;
};

class Time {
public:
    static constexpr double kMaxFrameDelta = 1.0 / 3.0; // a longer stall is clamped to this
    static constexpr int kTargetFrameRate = 60;

    // Called once at the top of every frame with the clock's advance (and whether the clock
    // steps by a fixed amount, see `Clock::FixedStep`).
    void BeginFrame(double realDelta, bool fixedStep = false);

    // Scaled, clamped delta of this frame in seconds: 0 while the time scale is 0.
    float DeltaTime() const { return static_cast<float>(scaledDelta_); }
    double DeltaTimeExact() const { return scaledDelta_; }
    // Clamped delta before scaling.
    float UnscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    // Scaled time since the first frame.
    double ScaledTime() const { return scaledTime_; }
    // Real time since start-up, unclamped and unscaled.
    double RealTimeSinceStartup() const { return realTime_; }
    // Frames begun so far; the first frame is frame 1.
    uint64_t FrameCount() const { return frame_; }
    // Whether this frame came from a fixed-step clock.
    bool FixedStep() const { return fixedStep_; }

    float TimeScale() const { return timeScale_; }
    // Sets the global time scale (never below 0). The listener hears every set made with
    // `announce` true; per-frame nudges pass false so a trace stays readable.
    void SetTimeScale(float scale, bool announce = true);
    void SetTimeScaleListener(std::function<void(float)> listener) {
        listener_ = std::move(listener);
    }

private:
    double realTime_ = 0;
    double scaledDelta_ = 0;
    double unscaledDelta_ = 0;
    double scaledTime_ = 0;
    float timeScale_ = 1;
    uint64_t frame_ = 0;
    bool fixedStep_ = false;
    std::function<void(float)> listener_;
};

} // namespace engine
