#include "platform/render/glyph_atlas.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

constexpr int kPadding = 1;       // empty texels around each glyph so filtering never bleeds
constexpr int kUnhintedFrom = 24; // raster pixels: the smallest size rendered unhinted

// 8 bits of style, 8 of size, 32 of the code point.
std::uint64_t Key(int sizeIndex, char32_t codepoint, GlyphAtlas::Style style) {
    return (static_cast<std::uint64_t>(style) << 40) |
           (static_cast<std::uint64_t>(sizeIndex) << 32) | codepoint;
}

constexpr float kFar = 1e20f; // "no ink anywhere" for the distance transform

// Felzenszwalb and Huttenlocher's distance transform of one line of `n` samples, `stride`
// apart: out[i] = min over q of (i - q)^2 + f[q]. `v` holds n indices, `z` n + 1 bounds.
void TransformLine(float* line, int n, int stride, float* f, float* z, int* v) {
    for (int i = 0; i < n; ++i)
        f[i] = line[i * stride];
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    auto meet = [&](int q, int p) {
        return ((f[q] + static_cast<float>(q * q)) - (f[p] + static_cast<float>(p * p))) /
               static_cast<float>(2 * (q - p));
    };
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q))
            ++k;
        const float d = static_cast<float>(q - v[k]);
        line[q * stride] = d * d + f[v[k]];
    }
}

// The ink's bounding box in a rendered glyph: x0 > x1 when the glyph is blank.
struct InkBox {
    int x0, y0, x1, y1;
};

InkBox FindInk(const SDL_Surface* s) {
    InkBox box{s->w, s->h, -1, -1};
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x),
                   std::max(box.y1, y)};
        }
    }
    return box;
}

} // namespace

GlyphAtlas::~GlyphAtlas() {
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (texture_ != 0) gl_->DeleteTextures(1, &texture_);
    if (ttfStarted_) TTF_Quit();
}

bool GlyphAtlas::Create(const GlApi& gl, const std::string& fontPath, int width, int height,
                        std::string& error) {
    gl_ = &gl;
    fontPath_ = fontPath;
    width_ = width;
    height_ = height;
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    font_ = TTF_OpenFont(fontPath.c_str(), kRasterSizes[0]);
    if (font_ == nullptr || FontAt(0) == nullptr) {
        error = "cannot open font " + fontPath + ": " + TTF_GetError();
        return false;
    }
    gl.GenTextures(1, &texture_);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textureHeight_ = std::min(height, kFirstRows);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, textureHeight_, 0, GL_RED, GL_UNSIGNED_BYTE,
                  nullptr);
    clearedRows_ = 0; // a new texture's texels are undefined: each row is cleared before use
    glyphs_.reserve(1024);
    kerning_.reserve(1024);
    return true;
}

static_assert((GlyphAtlas::kFirstRows & (GlyphAtlas::kFirstRows - 1)) == 0,
              "MakeFullHeight moves the glyphs' rectangles exactly only for a power of two");

void GlyphAtlas::MakeFullHeight() {
    if (AtFullHeight()) return;
    const int rows = textureHeight_;
    textureHeight_ = height_;
    gl_->BindTexture(GL_TEXTURE_2D, texture_);
    gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    if (clearedRows_ > 0) {
        gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, clearedRows_, GL_RED, GL_UNSIGNED_BYTE,
                           firstRows_.data());
    }
    firstRows_ = {};
    // The same texel rows in a taller texture. `rows` is a power of two, so v * rows is the
    // glyph's row exactly and the new v is the one a full-height texture would have given it.
    const float down = static_cast<float>(height_), before = static_cast<float>(rows);
    for (auto& [key, glyph] : glyphs_) {
        glyph.v0 = glyph.v0 * before / down;
        glyph.v1 = glyph.v1 * before / down;
    }
    ++layouts_;
}

void GlyphAtlas::BeginFrame() {
    if (queued_ < queue_.size()) MakeFullHeight();
}

float GlyphAtlas::OutlineReach(int sizeIndex) {
    return std::ceil(0.2f * RasterSize(sizeIndex));
}

int GlyphAtlas::SizeIndexFor(float pixels) {
    for (int i = 0; i < kSizeCount; ++i) {
        if (static_cast<float>(kRasterSizes[i]) >= pixels) return i;
    }
    return kSizeCount - 1;
}

TTF_Font* GlyphAtlas::FontAt(int sizeIndex) {
    if (font_ == nullptr) return nullptr;
    if (fontSize_ == sizeIndex) return font_;
    if (TTF_SetFontSize(font_, kRasterSizes[sizeIndex]) != 0) {
        fontSize_ = -1;
        return nullptr;
    }
    // Small sizes are hinted: fitted to the pixel grid, their stems stay crisp, and a label is
    // drawn from the nearest size up, at nearly its own size. From kUnhintedFrom up the fitting
    // shows no more (and a label drawn scaled undoes it), while the font's hinting programs take
    // more than half of each glyph's rendering time.
    const int hinting =
        kRasterSizes[sizeIndex] >= kUnhintedFrom ? TTF_HINTING_NONE : TTF_HINTING_NORMAL;
    if (TTF_GetFontHinting(font_) != hinting) TTF_SetFontHinting(font_, hinting);
    fontSize_ = sizeIndex;
    if (!metricsKnown_[sizeIndex]) {
        metrics_[sizeIndex] = {static_cast<float>(TTF_FontAscent(font_)),
                               static_cast<float>(TTF_FontDescent(font_)),
                               static_cast<float>(TTF_FontLineSkip(font_))};
        metricsKnown_[sizeIndex] = true;
    }
    return font_;
}

const GlyphAtlas::Metrics& GlyphAtlas::MetricsAt(int sizeIndex) {
    if (!metricsKnown_[sizeIndex]) FontAt(sizeIndex);
    return metrics_[sizeIndex];
}

float GlyphAtlas::Kerning(int sizeIndex, char32_t previous, char32_t codepoint) {
    if (previous == 0) return 0;
    // 5 bits of size, 21 of each code point.
    const std::uint64_t key = (static_cast<std::uint64_t>(sizeIndex) << 42) |
                              (static_cast<std::uint64_t>(previous & 0x1FFFFF) << 21) |
                              (codepoint & 0x1FFFFF);
    if (auto found = kerning_.find(key); found != kerning_.end()) return found->second;
    TTF_Font* font = FontAt(sizeIndex);
    if (font == nullptr) return 0;
    const auto kern = static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, previous, codepoint));
    kerning_.emplace(key, kern);
    return kern;
}

int GlyphAtlas::Queue(int sizeIndex, const std::vector<char32_t>& codepoints, Style style) {
    int queued = 0;
    for (char32_t cp : codepoints) {
        const std::uint64_t key = Key(sizeIndex, cp, style);
        if (glyphs_.contains(key) || !queuedKeys_.insert(key).second) continue;
        queue_.push_back(key);
        ++queued;
    }
    return queued;
}

void GlyphAtlas::SortQueuedFrom(std::size_t from) {
    from = std::max(from, queued_);
    if (from >= queue_.size()) return;
    // Size, then style, then code point: the key's bits from the top.
    auto order = [](std::uint64_t key) {
        return ((key >> 32) & 0xFF) << 48 | (key >> 40) << 40 | (key & 0xFFFFFFFF);
    };
    std::stable_sort(queue_.begin() + static_cast<std::ptrdiff_t>(from), queue_.end(),
                     [&](std::uint64_t a, std::uint64_t b) { return order(a) < order(b); });
}

int GlyphAtlas::RenderQueued(int most) {
    const int before = rasterized_;
    if (!AtFullHeight()) return 0;
    const bool pending = queued_ < queue_.size();
    while (queued_ < queue_.size() && rasterized_ - before < most) {
        if (shelfY_ + shelfHeight_ > height_ * 3 / 4) {
            queued_ = queue_.size(); // full enough: the rest is rendered when first shown
            break;
        }
        const std::uint64_t key = queue_[queued_++];
        Find(static_cast<int>((key >> 32) & 0xFF), static_cast<char32_t>(key & 0xFFFFFFFF),
             static_cast<Style>(key >> 40));
    }
    if (pending && queued_ == queue_.size() && !scratchReturned_) {
        // The start-up's queue is done: what rendering it took (the largest glyph's texels and
        // distance field) is handed back rather than kept for a glyph that may never come. Once
        // only: what later glyphs take is kept, so their frames do not allocate it again.
        scratchReturned_ = true;
        texels_ = {};
        field_ = {};
        column_ = {};
        parabolas_ = {};
    }
    return rasterized_ - before;
}

bool GlyphAtlas::Has(int sizeIndex, char32_t codepoint, Style style) const {
    return glyphs_.contains(Key(sizeIndex, codepoint, style));
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(int sizeIndex, char32_t codepoint, Style style) {
    const std::uint64_t key = Key(sizeIndex, codepoint, style);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return &found->second;
    Glyph glyph;
    if (!Rasterize(sizeIndex, codepoint, style, glyph)) return nullptr;
    return &glyphs_.emplace(key, glyph).first->second;
}

// Replaces the coverage in texels_ (width x height, the ink `pad` texels in from every side)
// with its distance field, 1 - distance / reach, averaged over blocks of `step` x `step` texels
// (width and height are multiples of it). The distance is measured from the ink's half-covered
// edge, partly covered texels counting as that much nearer.
void GlyphAtlas::DistanceField(int width, int height, float reach, int step) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    field_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float c = texels_[i] / 255.0f;
        field_[i] = c >= 0.5f ? 0 : c > 0 ? (1 - c) * (1 - c) : kFar;
    }
    const int longest = std::max(width, height);
    column_.resize(static_cast<std::size_t>(2 * longest + 1));
    parabolas_.resize(static_cast<std::size_t>(longest));
    float* f = column_.data();
    float* z = f + longest;
    for (int x = 0; x < width; ++x)
        TransformLine(field_.data() + x, height, width, f, z, parabolas_.data());
    for (int y = 0; y < height; ++y)
        TransformLine(field_.data() + static_cast<std::size_t>(y) * width, width, 1, f, z,
                      parabolas_.data());
    const int outW = width / step, outH = height / step;
    texels_.assign(static_cast<std::size_t>(outW) * outH, 0);
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            float sum = 0;
            for (int dy = 0; dy < step; ++dy) {
                for (int dx = 0; dx < step; ++dx) {
                    const float squared =
                        field_[static_cast<std::size_t>(y * step + dy) * width + x * step + dx];
                    const float distance = std::max(std::sqrt(squared) - 0.5f, 0.0f);
                    sum += std::clamp(1 - distance / reach, 0.0f, 1.0f);
                }
            }
            texels_[static_cast<std::size_t>(y) * outW + x] =
                static_cast<std::uint8_t>(std::lround(sum / static_cast<float>(step * step) * 255));
        }
    }
}

bool GlyphAtlas::Rasterize(int sizeIndex, char32_t codepoint, Style style, Glyph& glyph) {
    TTF_Font* font = FontAt(sizeIndex);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (font == nullptr ||
        TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0)
        return false;
    glyph.advance = static_cast<float>(advance);
    SDL_Surface* surface =
        TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return true; // blank glyph: advance only
    SDL_LockSurface(surface);
    InkBox ink = FindInk(surface);
    const bool outline = style == Style::Outline;
    const int pad = outline ? static_cast<int>(OutlineReach(sizeIndex)) : 0;
    // A distance field changes smoothly: from 48 pixels up, half the texels draw the same outline.
    const int step = outline && kRasterSizes[sizeIndex] >= 48 ? 2 : 1;
    const int inkW = ink.x1 - ink.x0 + 1, inkH = ink.y1 - ink.y0 + 1;
    int w = inkW + 2 * pad, h = inkH + 2 * pad;
    w += w % step, h += h % step; // whole blocks; the extra row and column are blank
    int x = 0, y = 0;
    if (ink.x1 >= ink.x0 && Place(w / step, h / step, x, y)) {
        texels_.assign(static_cast<std::size_t>(w) * h, 0);
        for (int row = 0; row < inkH; ++row) {
            const auto* src = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(surface->pixels) + (ink.y0 + row) * surface->pitch);
            std::uint8_t* out = texels_.data() + static_cast<std::size_t>(row + pad) * w + pad;
            for (int col = 0; col < inkW; ++col)
                out[col] = static_cast<std::uint8_t>(src[ink.x0 + col] >> 24);
        }
        if (outline) DistanceField(w, h, OutlineReach(sizeIndex), step);
        Upload(x, y, w / step, h / step, texels_.data());
        const float across = static_cast<float>(width_);
        const float down = static_cast<float>(textureHeight_);
        glyph = {x / across, y / down, (x + w / step) / across, (y + h / step) / down,
                 // The rendered surface starts at the pen (or at the ink, left of it) and its
                 // first row is the ascent line.
                 static_cast<float>(std::min(0, minX) + ink.x0 - pad),
                 metrics_[sizeIndex].ascent - static_cast<float>(ink.y0 - pad),
                 static_cast<float>(w), static_cast<float>(h), glyph.advance};
        ++rasterized_;
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

// Shelf packing: glyphs fill rows left to right; a full texture starts over empty.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    int w = width + kPadding, h = height + kPadding;
    if (w >= width_ || h >= height_) return false;
    if (shelfX_ + w > width_) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h > height_) Reset();
    if (shelfY_ + h + kPadding > textureHeight_) MakeFullHeight();
    // The glyph's rows and the empty row under it, which filtering at its lower edge reads.
    ClearRowsTo(std::min(shelfY_ + h + kPadding, height_));
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

void GlyphAtlas::Reset() {
    log::Line("glyph atlas full: starting it afresh");
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++resets_;
    clearedRows_ = 0; // what the old glyphs left is cleared row by row as new ones need it
    ++layouts_;
}

void GlyphAtlas::Upload(int x, int y, int w, int h, const std::uint8_t* texels) {
    gl_->BindTexture(GL_TEXTURE_2D, texture_);
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, texels);
    if (AtFullHeight()) return;
    for (int row = 0; row < h; ++row)
        std::copy_n(texels + static_cast<std::size_t>(row) * w, w,
                    firstRows_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
}

// In bands of 64 KiB from one small buffer of zeros (a whole texture's worth would be a transient
// as large as the texture itself), at least a band at a time, so a shelf of small glyphs growing
// row by row takes few uploads.
void GlyphAtlas::ClearRowsTo(int row) {
    if (row <= clearedRows_) return;
    constexpr std::size_t kBandBytes = 64 * 1024;
    const int rows =
        std::clamp(static_cast<int>(kBandBytes / static_cast<std::size_t>(width_)), 1, height_);
    const int to = std::min(std::max(row, clearedRows_ + rows), textureHeight_);
    if (!AtFullHeight()) firstRows_.resize(static_cast<std::size_t>(width_) * to, 0);
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width_) * rows, 0);
    gl_->BindTexture(GL_TEXTURE_2D, texture_);
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = clearedRows_; y < to; y += rows) {
        gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, std::min(rows, to - y), GL_RED,
                           GL_UNSIGNED_BYTE, zeros.data());
    }
    clearedRows_ = to;
}

} // namespace engine
