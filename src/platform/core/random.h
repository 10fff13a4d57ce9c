#pragma once
// The one seeded random source: the same seed gives the same draws on every platform
// (PCG32; no standard-library distributions, whose results differ between libraries).
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // A uniform integer from 0 to n - 1; 0 when n <= 1.
    int Draw(int n);
    // A uniform float in [lo, hi).
    float Range(float lo, float hi);
    // A uniform float in [0, 1).
    float Value();

private:
    uint32_t Next();
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

} // namespace engine
