/*
 * Holds RGBA pixels as packed rows of bytes and turns them into a PNG, which WritePng encodes
 * fully in memory first, so a failed encode leaves the target file untouched.
 */
#include "platform/render/image.h"

#include "platform/core/whole_file.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace engine {

void Image::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Each side is cast before multiplying, so the byte count is worked out in size_t, where large
    // sides do not overflow an int.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
}

Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Rows have no padding: at width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Image::WritePng(const std::string& path, std::string& error) const {
    if (width_ == 0 || height_ == 0) {
        error = "cannot write " + path + ": the image is empty";
        return false;
    }
    std::vector<uint8_t> png;
    if (!EncodePng(png)) {
        error = "cannot encode PNG " + path;
        return false;
    }
    return WriteWholeFile(path, png, error);
}

bool Image::EncodePng(std::vector<std::uint8_t>& out) const {
    out.clear();
    if (width_ == 0 || height_ == 0) return false;
    // Appends, so the pieces stay in order if the encoder calls more than once.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        auto* begin = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    return stbi_write_png_to_func(append, &out, width_, height_, 4, pixels_.data(), width_ * 4) !=
               0 &&
           !out.empty();
}

} // namespace engine
