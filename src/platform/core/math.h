/*
 * Supplies the arithmetic that places things in the world and projects them to the screen.
 * Rotations turn vectors, `Trs` packs translation, rotation and scale into one matrix, and matrix
 * products chain such steps, the right-hand factor acting on a point first. Everything is a plain
 * value with no shared state, so calls may come in any order. Defaults are neutral: zero vectors,
 * opaque white, the rotation that turns nothing and the identity matrix. Normalizing a zero vector
 * or inverting a singular matrix returns a neutral value and reports no error.
 */
#pragma once
// Small value types for the world: vectors, colours, rotations and 4x4 matrices.
//
// World frame: z is the direction of travel, y is up, x is sideways. Matrices are column-major
// (m[column][row]) so they can be handed to OpenGL as they are. Angles are in degrees where a
// caller gives them, as scene data does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace engine {

// Whether two values hold the same bits. Unlike ==, it tells -0 from +0 (whose results can differ
// in their last bits further on), and a NaN is the same as itself.
template <class T>
bool SameBits(const T& a, const T& b) {
    // The assertion tests only trivial copying. The absence of padding is left to the caller:
    // `memcmp` would compare padding bytes too, and the members' values do not fix their content.
    static_assert(std::is_trivially_copyable_v<T>); // and without padding, as floats and Vec3 are
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Compares as floats, so -0 equals +0 and a vector holding a NaN is unequal even to itself.
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3& operator+=(Vec3 o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x, y -= o.y, z -= o.z;
        return *this;
    }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    // Negates each component, so a zero turns into -0: equal under ==, different under `SameBits`.
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: x cross y gives z. Swapping the operands flips the sign, and parallel vectors give
// zero.
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
// {3, 0, 4} has length 5 and gives {0.6, 0, 0.8}. The test also sends a NaN length to the zero
// vector, since NaN > 0 is false.
inline Vec3 Normalized(Vec3 a) {
    float len = Length(a);
    return len > 0 ? a / len : Vec3{};
}
inline Vec3 Scaled(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3 Min(Vec3 a, Vec3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
inline Vec3 Max(Vec3 a, Vec3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
// `t` is not clamped, so values outside 0..1 extrapolate. At 1 the result can miss `b` by a
// rounding error, because it is a + (b - a).
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// Linear RGBA in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

inline Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A unit quaternion (x, y, z, w).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    // Rotation by Euler angles in degrees, applied z, then x, then y (yaw last).
    static Quat Euler(Vec3 degrees) {
        // The rightmost factor reaches the vector first. With {90, 90, 0}, the z axis is tipped to
        // {0, -1, 0} by the x turn, and the y turn then leaves it there.
        return AxisAngle({0, 1, 0}, degrees.y) * AxisAngle({1, 0, 0}, degrees.x) *
               AxisAngle({0, 0, 1}, degrees.z);
    }
    static Quat AxisAngle(Vec3 axis, float degrees) {
        // Dividing by 360 rather than 180 converts to radians and halves at once: 90 degrees
        // becomes pi/4, so both sine and cosine are about 0.7071.
        float half = degrees * std::numbers::pi_v<float> / 360.0f;
        // Normalizing lets the axis have any non-zero length. The result must be of unit length,
        // because the vector product and `Inverse` rely on it.
        Vec3 n = Normalized(axis) * std::sin(half);
        return {n.x, n.y, n.z, std::cos(half)};
    }

    // Composes so that (a * b) * v equals a * (b * v), up to rounding. The order matters, and
    // nothing renormalizes the result, so long chains can drift slightly from unit length.
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        // A shorter form of q * v * inverse(q), valid for unit quaternions. For 90 degrees about y
        // and v = {0, 0, 1}, t is {1.414, 0, 0}, and the sum v + {1, 0, 0} + {0, 0, -1} gives {1,
        // 0, 0}.
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * q.w + Cross(u, t);
    }
    // Negating the vector part inverts a unit quaternion only; another length would also need
    // dividing by its square.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    // A quaternion and its full negation turn vectors alike yet compare unequal here.
    friend bool operator==(Quat, Quat) = default;
};

// Column-major 4x4 matrix.
struct Mat4 {
    // Each inner list is a column. Starting from the identity lets the builders below write only
    // the entries that differ from it.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 Identity() { return {}; }

    // Translation * rotation * scale.
    static Mat4 Trs(Vec3 t, Quat q, Vec3 s) {
        Mat4 r;
        // The columns are the images of the three axes, each stretched by its own factor, so scale
        // acts before rotation. A scale of 2 in x with a 90 degree turn about y makes the first
        // column {0, 0, -2}.
        Vec3 cx = q * Vec3{1, 0, 0}, cy = q * Vec3{0, 1, 0}, cz = q * Vec3{0, 0, 1};
        r.m[0][0] = cx.x * s.x, r.m[0][1] = cx.y * s.x, r.m[0][2] = cx.z * s.x;
        r.m[1][0] = cy.x * s.y, r.m[1][1] = cy.y * s.y, r.m[1][2] = cy.z * s.y;
        r.m[2][0] = cz.x * s.z, r.m[2][1] = cz.y * s.z, r.m[2][2] = cz.z * s.z;
        // Translation goes into the last column and nowhere else; `Object::RefreshMatrix` counts
        // on that when only a position has changed.
        r.m[3][0] = t.x, r.m[3][1] = t.y, r.m[3][2] = t.z;
        return r;
    }

    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        Mat4 r;
        // The cotangent of half the vertical angle: 90 degrees gives 1, and a narrower angle gives
        // more, which magnifies.
        float f = 1.0f / std::tan(fovYDegrees * std::numbers::pi_v<float> / 360.0f);
        r.m[0][0] = f / aspect;
        r.m[1][1] = f;
        // With the entry in column 3 below, maps z = -nearZ to -1 and z = -farZ to 1 after the
        // division by w. For 1 and 3 the entries are -2 and -3: z = -1 gives -1 / 1, and z = -3
        // gives 3 / 3.
        r.m[2][2] = (farZ + nearZ) / (nearZ - farZ);
        // Makes w equal to -z, which shrinks distant points. The identity's 1 in the corner must
        // then be cleared, or w would be 1 - z.
        r.m[2][3] = -1;
        r.m[3][2] = 2 * farZ * nearZ / (nearZ - farZ);
        r.m[3][3] = 0;
        return r;
    }

    static Mat4 Orthographic(float halfWidth, float halfHeight, float nearZ, float farZ) {
        Mat4 r;
        r.m[0][0] = 1 / halfWidth;
        r.m[1][1] = 1 / halfHeight;
        // Depth is linear here, as w stays 1. For nearZ 1 and farZ 3 the entries are -1 and -2, so
        // z = -1 gives -1 and z = -3 gives 1.
        r.m[2][2] = -2 / (farZ - nearZ);
        r.m[3][2] = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }

    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                // The sum starts at 0 and adds in the order of `k`. `Object::RefreshMatrix`
                // repeats these sums for a single column and needs the same bits, so change both
                // together.
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a.m[k][row] * b.m[c][k];
                r.m[c][row] = sum;
            }
        }
        return r;
    }

    Vec3 TransformPoint(Vec3 p) const {
        float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
        float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
        float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
        float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
        // Matrices without projection give w = 1 and skip the division. A w of 0 has no finite
        // image, so the undivided values are returned.
        return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }

    // Full inverse (cofactor expansion); a singular matrix yields the identity.
    Mat4 Inverse() const;
};

inline Mat4 Mat4::Inverse() const {
    const float* a = &m[0][0];
    float inv[16];
    // Flat index is column * 4 + row. Each entry is a signed 3x3 minor stored already transposed:
    // `inv[4]` is the cofactor of `a[1]` and so uses nothing from that element's row or column.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing the cofactors just computed. A matrix that scales by
    // 2 on all three axes has determinant 8 and `inv[0]` 4, giving 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // `r` is still the identity here. Only an exact zero is caught; a tiny determinant goes on to
    // the division.
    if (det == 0) return r;
    float* out = &r.m[0][0];
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] / det;
    return r;
}

} // namespace engine
