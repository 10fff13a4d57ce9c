#pragma once
// Drives a scene frame by frame with an exact frame time, so expiry, drift and lifetimes land on
// known frames. 0.25 s is exact in binary: sums of it never round.
#include "platform/core/scene.h"

namespace game::testing {

struct FrameDriver {
    explicit FrameDriver(double step = 0.25) : clock(step) {}

    // The first frame has a delta of 0 (the clock's first sample); each later one `step`.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            scene.RunFrame(clock);
    }

    engine::Scene scene;
    engine::FixedClock clock;
};

} // namespace game::testing
