#pragma once
// An 8-bit RGBA picture with rows stored top to bottom, as a screenshot of the frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class Image {
public:
    Image() = default;
    Image(int width, int height) { Resize(width, height); }

    // Sets the size; the pixels are then undefined until written.
    void Resize(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint8_t* Data() { return pixels_.data(); }
    const std::uint8_t* Data() const { return pixels_.data(); }

    // The pixel at column x, row y (row 0 at the top) as 0..1 floats; out of range reads black.
    Color At(int x, int y) const;

    // Writes a PNG. On failure returns false and sets `error` naming the path.
    bool WritePng(const std::string& path, std::string& error) const;
    // The PNG file's bytes in `out`; false (and `out` empty) for an empty image.
    bool EncodePng(std::vector<std::uint8_t>& out) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace engine
