#pragma once
// Glyphs rendered once with SDL2_ttf into one single-channel texture, so every label of a pass
// draws in one call and a label whose glyphs are already there costs no rendering or upload.
//
// Glyphs are rendered at a fixed ladder of pixel sizes from one opened font; a label picks the
// smallest size at or above the one it shows at. When the texture is full it is emptied and
// refilled on demand. Glyphs can be queued to be rendered ahead, a few per frame, so that a
// frame showing them later uploads nothing.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/gl_api.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class GlyphAtlas {
public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // texture rectangle (v0 at the glyph's top)
        float left = 0;                       // ink's left edge from the pen position, pixels
        float top = 0;                        // ink's top edge above the baseline, pixels
        float width = 0; // ink size in pixels; 0 for blank glyphs such as space
        float height = 0;
        float advance = 0; // pen movement to the next glyph, pixels
    };
    enum class Style { Fill, Outline };
    struct Metrics {
        float ascent = 0, descent = 0, lineSkip = 0; // pixels; descent is negative
    };

    static constexpr int kRasterSizes[] = {8,  10, 12, 14, 16, 18, 20, 24,  28,  32,  36,
                                           40, 48, 56, 64, 72, 80, 96, 112, 128, 160, 192};
    static constexpr int kSizeCount = static_cast<int>(std::size(kRasterSizes));

    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Opens the font and makes the texture, `width` x `height` texels: at first only its top
    // kFirstRows rows, which hold a first frame's labels (a full texture is a large allocation for
    // a software driver to make and clear before that frame), the rest when first needed (see
    // MakeFullHeight). On failure returns false and sets `error` naming the font file.
    bool Create(const GlApi& gl, const std::string& fontPath, int width, int height,
                std::string& error);
    static constexpr int kFirstRows = 256;

    // The texture at its full height now, unless it is already: the glyphs in it keep their
    // texels and get their rectangles in the taller texture. A glyph that does not fit the first
    // rows makes it so on its own, and so do glyphs queued ahead, at the next BeginFrame().
    void MakeFullHeight();
    bool AtFullHeight() const { return textureHeight_ == height_; }
    // Before a frame's labels are laid out: the texture made full height if glyphs wait to be
    // rendered ahead.
    void BeginFrame();
    // Counts each time the glyphs in the atlas moved (MakeFullHeight) or were dropped (a reset): a
    // quad laid out before the count changed points at the wrong texels.
    int Layouts() const { return layouts_; }

    // The index of the smallest raster size at or above `pixels` (the largest if none is).
    static int SizeIndexFor(float pixels);
    static float RasterSize(int sizeIndex) { return static_cast<float>(kRasterSizes[sizeIndex]); }
    // How far (texels at the raster size) an Outline glyph's distance field reaches past its ink:
    // a fifth of the raster size, so an outline a tenth of the size still fits when its label
    // shrinks to half. An Outline texel holds 1 - distance / reach (1 on and inside the ink).
    static float OutlineReach(int sizeIndex);

    const Metrics& MetricsAt(int sizeIndex);
    // The glyph of a code point at a raster size, rendered and uploaded on first use. Null when
    // the font cannot render it at all. An Outline glyph's rectangle and ink box take in the
    // field's reach on every side.
    const Glyph* Find(int sizeIndex, char32_t codepoint, Style style = Style::Fill);
    // Whether that glyph is in the atlas already (Find() would not render it).
    bool Has(int sizeIndex, char32_t codepoint, Style style) const;
    // Kerning between two code points, looked up in the font once per pair and size.
    float Kerning(int sizeIndex, char32_t previous, char32_t codepoint);

    // Queues the glyphs of `codepoints` at a raster size to be rendered ahead of use; returns
    // how many were new to the queue. RenderQueued() renders up to `most` of them, in the order
    // queued, while the texture is under three quarters full (so rendering ahead never empties
    // it), and none while the texture has only its first rows; returns how many it rendered.
    int Queue(int sizeIndex, const std::vector<char32_t>& codepoints, Style style = Style::Fill);
    int RenderQueued(int most);
    // Glyphs queued so far (rendered or not), and a sort of those queued after the first `from`
    // by raster size, then style: glyphs of one height fill a shelf together, so less of the
    // texture goes empty above the shorter ones.
    std::size_t QueuedSoFar() const { return queue_.size(); }
    void SortQueuedFrom(std::size_t from);

    GLuint Texture() const { return texture_; }
    // Counters for FrameStats; they only ever grow.
    int Rasterized() const { return rasterized_; }
    int Resets() const { return resets_; }

private:
    TTF_Font* FontAt(int sizeIndex);
    bool Rasterize(int sizeIndex, char32_t codepoint, Style style, Glyph& glyph);
    void DistanceField(int width, int height, float reach, int step);
    bool Place(int width, int height, int& x, int& y);
    void Reset();
    // Every texel of rows up to `row` (exclusive) to 0, from the first not yet cleared since the
    // texture was made or last emptied: a glyph's rectangle and the empty texels around it are
    // cleared before it is uploaded, and rows no glyph reached are never written.
    void ClearRowsTo(int row);
    // Uploads a glyph's texels (w x h, row by row) to (x, y); while the texture has only its
    // first rows, they are kept in firstRows_ too, to be copied into the full one.
    void Upload(int x, int y, int w, int h, const std::uint8_t* texels);

    const GlApi* gl_ = nullptr;
    std::string fontPath_;
    TTF_Font* font_ = nullptr; // opened once, set to the raster size in use
    int fontSize_ = -1;        // index of the size `font_` is set to
    std::array<Metrics, kSizeCount> metrics_{};
    std::array<bool, kSizeCount> metricsKnown_{};
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, float> kerning_;
    std::vector<std::uint8_t> texels_;  // a glyph's texels on their way to the texture
    std::vector<float> field_, column_; // distance transform scratch
    std::vector<int> parabolas_;
    std::vector<std::uint64_t> queue_; // glyph keys to render ahead, queue_[queued_] next
    std::size_t queued_ = 0;
    std::unordered_set<std::uint64_t> queuedKeys_;
    GLuint texture_ = 0;
    int width_ = 0, height_ = 0;
    int textureHeight_ = 0;               // rows the texture has now: kFirstRows, or height_
    std::vector<std::uint8_t> firstRows_; // until then, the cleared rows' texels as uploaded
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int clearedRows_ = 0; // rows cleared since the texture was made or last emptied
    int rasterized_ = 0, resets_ = 0, layouts_ = 0;
    bool ttfStarted_ = false;
    bool scratchReturned_ = false; // once the first queue was done
};

} // namespace engine
