/*
 * A clock's Advance gives the seconds since the last sample, and BeginFrame turns them into real,
 * unscaled and scaled time.
 */
#include "platform/core/time.h"

#include <algorithm>
#include <chrono>

namespace engine {

double SteadyClock::Now() const {
    if (now_) return now_();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SteadyClock::Advance() {
    double now = Now();
    double delta = last_ < 0 ? 0 : now - last_;
    // The first sample stays 0 even after Resume, because last_ is still negative. Since last_
    // moves to now below, 30 seconds away count as 1/60 once and do not come back in a later
    // delta.
    if (resumed_ && last_ >= 0) delta = 1.0 / Time::kTargetFrameRate;
    resumed_ = false;
    last_ = now;
    return delta;
}

double FixedClock::Advance() {
    double delta = started_ ? step_ : 0;
    started_ = true;
    return delta;
}

void Time::BeginFrame(double realDelta, bool fixedStep) {
    fixedStep_ = fixedStep;
    realTime_ += std::max(0.0, realDelta);
    unscaledDelta_ = std::clamp(realDelta, 0.0, kMaxFrameDelta);
    scaledDelta_ = unscaledDelta_ * timeScale_;
    scaledTime_ += scaledDelta_;
    ++frame_;
}

void Time::SetTimeScale(float scale, bool announce) {
    timeScale_ = std::max(0.0f, scale);
    if (announce && listener_) listener_(timeScale_);
}

} // namespace engine
