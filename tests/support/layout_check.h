#pragma once
// What the layout and screenshot tests share: the screen shapes every screen is checked at
// (portrait phones from 9:16 to 9:21 and a 3:4 tablet), a test name for each, the contrast of two
// colours as the web's accessibility guidelines define it (4.5:1 for text, 3:1 for large text),
// and the share of a picture's pixels in a rectangle that pass a test.
#include "platform/core/math.h"
#include "platform/core/screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace game::test {

struct Device {
    const char* name;
    engine::Screen screen;
};

inline const Device kDevices[] = {
    {"9:16 phone", {1080, 1920, 420}},      {"1:2 phone", {1080, 2160, 420}},
    {"9:19.5 phone", {1080, 2340, 420}},    {"9:21 phone", {1080, 2520, 400}},
    {"small 9:16 phone", {720, 1280, 320}}, {"3:4 tablet", {1536, 2048, 320}},
};

// A GoogleTest parameter name from a device's name ("9:16 phone" -> "9_16_phone").
inline std::string TestName(const char* name) {
    std::string out = name;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
}

// For INSTANTIATE_TEST_SUITE_P over any parameter with a `name`.
struct DeviceName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return TestName(info.param.name);
    }
};

// An sRGB channel (0..1) in linear light.
inline double Linear(double channel) {
    double c = std::clamp(channel, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(engine::Color c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

// Of an RGB(A) pixel, 8 bits a channel.
inline double Luminance(const std::uint8_t* p) {
    return 0.2126 * Linear(p[0] / 255.0) + 0.7152 * Linear(p[1] / 255.0) +
           0.0722 * Linear(p[2] / 255.0);
}

// The contrast ratio of two relative luminances, from 1 (the same) to 21 (black on white).
inline double Contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline double Contrast(engine::Color a, engine::Color b) {
    return Contrast(Luminance(a), Luminance(b));
}

// `top` laid over an opaque `under` by its alpha, as the renderer blends it.
inline engine::Color Over(engine::Color top, engine::Color under) {
    auto mix = [&](float t, float u) { return top.a * t + (1 - top.a) * u; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 1};
}

// The share of a picture's pixels in the screen rectangle from `topLeft` to `bottomRight` (in
// pixels, both included) that pass `test`: 0 for an empty rectangle.
template <typename Picture>
float ShareOfPixels(const Picture& image, engine::Vec2 topLeft, engine::Vec2 bottomRight,
                    const std::function<bool(engine::Color)>& test) {
    int hits = 0, all = 0;
    for (int y = static_cast<int>(topLeft.y); y <= static_cast<int>(bottomRight.y); ++y) {
        for (int x = static_cast<int>(topLeft.x); x <= static_cast<int>(bottomRight.x); ++x) {
            ++all;
            hits += test(image.At(x, y)) ? 1 : 0;
        }
    }
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0;
}

} // namespace game::test
