#pragma once
// Checks a value sampled once per frame against a tween's curve.
#include "platform/core/tweens.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game::test {

// The largest miss of v[start + 1 .. start + last] from
// from + (to - from) x curve((time[k] - time[start]) / seconds), with `time` in game time, at the
// best lag of the tween's clock within one 1/64 s frame either way (a wait that overran its
// frame hands the surplus on to what it starts).
inline float CurveMiss(const std::vector<double>& time, const std::vector<float>& v, int start,
                       int last, float from, float to, float seconds, engine::Ease ease) {
    auto worst = [&](double lag) {
        float miss = 0;
        for (int j = 1; j <= last; ++j) {
            double elapsed =
                time[static_cast<size_t>(start + j)] - time[static_cast<size_t>(start)] - lag;
            float linear = std::clamp(static_cast<float>(elapsed / seconds), 0.0f, 1.0f);
            float expected = from + (to - from) * engine::Evaluate(ease, linear);
            miss = std::max(miss, std::abs(v[static_cast<size_t>(start + j)] - expected));
        }
        return miss;
    };
    float best = worst(0);
    for (int tenth = -10; tenth <= 10; ++tenth)
        best = std::min(best, worst(tenth / 640.0));
    return best;
}

} // namespace game::test
