/*
 * Computes easing curves, mapping progress t to an eased fraction. Evaluate settles the end
 * points, then picks a function from kCurves by row (curve) and column (direction). Several in-out
 * forms squeeze the in curve into the first half and the out curve into the second, meeting at
 * 0.5.
 */
#include "platform/core/tweens.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Radians per unit of 10 * t: the sine repeats every 0.3 of t.
constexpr float kElasticPeriod = 2 * kPi / 3;

// One arc of the bounce: a parabola of fixed width that touches `top` at `centre`.
float Arc(float t, float centre, float top) {
    return 7.5625f * (t - centre) * (t - centre) + top;
}

float InQuad(float t) {
    return t * t;
}
float OutQuad(float t) {
    return t * (2 - t);
}
float InOutQuad(float t) {
    return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float OutSine(float t) {
    return std::sin(t * kPi / 2);
}
float InOutSine(float t) {
    return (1 - std::cos(t * kPi)) / 2;
}

float InQuint(float t) {
    return t * t * t * t * t;
}
float OutQuint(float t) {
    return 1 - InQuint(1 - t);
}
float InOutQuint(float t) {
    // The factor 16 makes the first half end at 0.5: 16 * 0.5^5 = 0.5.
    return t < 0.5f ? 16 * InQuint(t) : 1 - 16 * InQuint(1 - t);
}

float InExpo(float t) {
    return t <= 0 ? 0 : std::exp2(10 * t - 10);
}
float OutExpo(float t) {
    return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
}
float InOutExpo(float t) {
    return t < 0.5f ? InExpo(2 * t) / 2 : (1 + OutExpo(2 * t - 1)) / 2;
}

float InElastic(float t) {
    return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * kElasticPeriod);
}
float OutElastic(float t) {
    // Overshoots the target early on: at t = 0.1 it gives 0.5 * sin(pi / 6) + 1 = 1.25.
    return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * kElasticPeriod) + 1;
}
float InOutElastic(float t) {
    return t < 0.5f ? InElastic(2 * t) / 2 : (1 + OutElastic(2 * t - 1)) / 2;
}

float OutBounce(float t) {
    constexpr float w = 2.75f;
    // Since 7.5625 is w squared, neighbouring arcs meet at 1: at t = 2 / w they give 0.25 + 0.75
    // and 0.0625 + 0.9375.
    return t < 1 / w      ? Arc(t, 0, 0)
           : t < 2 / w    ? Arc(t, 1.5f / w, 0.75f)
           : t < 2.5f / w ? Arc(t, 2.25f / w, 0.9375f)
                          : Arc(t, 2.625f / w, 0.984375f);
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}
float InOutBounce(float t) {
    return t < 0.5f ? InBounce(2 * t) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
}

using Curve = float (*)(float);
enum Direction { kIn, kOut, kInOut, kDirections };

// Rows follow the curves of `Ease` after `Linear`, in the enum's order.
constexpr Curve kCurves[][kDirections] = {
    {InQuad, OutQuad, InOutQuad},          {InSine, OutSine, InOutSine},
    {InQuint, OutQuint, InOutQuint},       {InExpo, OutExpo, InOutExpo},
    {InElastic, OutElastic, InOutElastic}, {InBounce, OutBounce, InOutBounce},
};
constexpr int kCurveCount = static_cast<int>(std::size(kCurves)) * kDirections;
// Checks the count only; the order of the rows must be kept by hand.
static_assert(static_cast<int>(Ease::InOutBounce) == kCurveCount,
              "every Ease after Linear has a row and a column in kCurves");

} // namespace

float Evaluate(Ease ease, float t) {
    // The end points are exact for every curve, so a finished tween sits on its target.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    // Linear gives -1 and returns t below; InOutBounce is 18, so index 17 picks row 5, column 2.
    int index = static_cast<int>(ease) - 1;
    if (index < 0 || index >= kCurveCount) return t;
    return kCurves[index / kDirections][index % kDirections](t);
}

} // namespace engine
