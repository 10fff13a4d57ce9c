#include "platform/core/sweep.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

using Axes = std::array<float, 3>;

Axes ToAxes(Vec3 v) {
    return {v.x, v.y, v.z};
}

Vec3 Grow(Vec3 half, float by) {
    return {half.x + by, half.y + by, half.z + by};
}

// The smallest squared distance to the box along `from + t * d` for t in [start, end], where no
// face plane is crossed inside the piece: each axis is either within its slab throughout or
// outside it on one side, so the squared distance is one quadratic in t.
float PieceMinimum(Vec3 from, Vec3 d, Vec3 half, float start, float end) {
    Axes mid = ToAxes(from + d * (0.5f * (start + end)));
    Axes o = ToAxes(from), dir = ToAxes(d), h = ToAxes(half);
    float slope = 0, curvature = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(mid[i]) <= h[i]) continue;
        float face = mid[i] > 0 ? h[i] : -h[i];
        slope += (o[i] - face) * dir[i];
        curvature += dir[i] * dir[i];
    }
    float t = curvature > 0 ? std::clamp(-slope / curvature, start, end) : start;
    return BoxDistanceSquared(from + d * t, half);
}

// Inserts `t` into the sorted first `count` entries of `cuts` (at most 8 in all).
void InsertSorted(std::array<float, 8>& cuts, size_t& count, float t) {
    size_t i = count++;
    for (; i > 0 && cuts[i - 1] > t; --i)
        cuts[i] = cuts[i - 1];
    cuts[i] = t;
}

} // namespace

bool ClipToBox(Vec3 origin, Vec3 direction, Vec3 half, float& tEnter, float& tExit) {
    Axes o = ToAxes(origin), d = ToAxes(direction), h = ToAxes(half);
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (std::abs(o[i]) > h[i]) return false;
            continue;
        }
        float inv = 1 / d[i];
        float near = (-h[i] - o[i]) * inv, far = (h[i] - o[i]) * inv;
        if (near > far) std::swap(near, far);
        tEnter = std::max(tEnter, near);
        tExit = std::min(tExit, far);
        if (tEnter > tExit) return false;
    }
    return true;
}

bool SweptBoxTouch(Vec3 from, Vec3 to, Vec3 half) {
    float tEnter = 0, tExit = 1;
    return ClipToBox(from, to - from, Grow(half, kTouchSlop), tEnter, tExit);
}

bool SweptSphereTouch(Vec3 from, Vec3 to, float radius) {
    Vec3 d = to - from;
    float dd = Dot(d, d);
    float t = dd > 0 ? std::clamp(-Dot(from, d) / dd, 0.0f, 1.0f) : 0.0f;
    Vec3 closest = from + d * t;
    float reach = radius + kTouchSlop;
    return Dot(closest, closest) <= reach * reach;
}

bool SweptSphereBoxTouch(Vec3 from, Vec3 to, Vec3 half, float radius) {
    float reach = radius + kTouchSlop;
    Vec3 d = to - from;
    // Candidate interval: where the centre is inside the box grown by the radius.
    float tEnter = 0, tExit = 1;
    if (!ClipToBox(from, d, Grow(half, reach), tEnter, tExit)) return false;
    // Within it the distance to the box is convex, and its square is piecewise quadratic
    // between the parameters where the centre crosses a face plane: minimise each piece exactly.
    std::array<float, 8> cuts{};
    size_t count = 0;
    cuts[count++] = tEnter;
    Axes o = ToAxes(from), dir = ToAxes(d), h = ToAxes(half);
    for (int i = 0; i < 3; ++i) {
        if (dir[i] == 0) continue;
        for (float face : {-h[i], h[i]}) {
            float t = (face - o[i]) / dir[i];
            if (t > tEnter && t < tExit) InsertSorted(cuts, count, t);
        }
    }
    cuts[count++] = tExit;
    for (size_t k = 0; k + 1 < count; ++k) {
        if (PieceMinimum(from, d, half, cuts[k], cuts[k + 1]) <= reach * reach) return true;
    }
    return false;
}

float BoxDistanceSquared(Vec3 p, Vec3 half) {
    Axes a = ToAxes(p), h = ToAxes(half);
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        float excess = std::max(std::abs(a[i]) - h[i], 0.0f);
        sum += excess * excess;
    }
    return sum;
}

std::optional<float> RayBox(Vec3 origin, Vec3 direction, Vec3 center, Vec3 half,
                            float maxDistance) {
    if (maxDistance < 0) return std::nullopt;
    float tEnter = 0, tExit = maxDistance;
    if (!ClipToBox(origin - center, direction, half, tEnter, tExit)) return std::nullopt;
    return tEnter;
}

std::optional<float> RaySphere(Vec3 origin, Vec3 direction, Vec3 center, float radius,
                               float maxDistance) {
    if (maxDistance < 0) return std::nullopt;
    Vec3 m = origin - center;
    float c = Dot(m, m) - radius * radius;
    if (c <= 0) return 0.0f;
    float b = Dot(m, direction);
    float disc = b * b - c;
    if (b > 0 || disc < 0) return std::nullopt;
    float t = std::max(-b - std::sqrt(disc), 0.0f);
    if (t > maxDistance) return std::nullopt;
    return t;
}

} // namespace engine
