/*
 * Numbers come from one state that Next advances, so the order of calls matters.
 */
#include "platform/core/random.h"

namespace engine {

void Random::Seed(uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the full period.
    inc_ = (seed << 1u) | 1u;
    Next();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    Next();
}

uint32_t Random::Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask avoids an undefined shift by 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Draw(int n) {
    if (n <= 1) return 0;
    // Rejection keeps every value equally likely.
    auto bound = static_cast<uint32_t>(n);
    // 2^32 mod bound: for 10 this is 6, leaving a multiple of 10 values.
    uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        uint32_t r = Next();
        if (r >= threshold) return static_cast<int>(r % bound);
    }
}

float Random::Value() {
    // A float holds 24 bits exactly, so this cannot round up to 1.
    return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}

} // namespace engine
