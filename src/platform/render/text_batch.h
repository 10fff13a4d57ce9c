#pragma once
// Lays out the labels of one pass into glyph quads in world space, ready to draw in one call.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/glyph_atlas.h"

namespace engine {

// `edge` below 0: the texel is the glyph's coverage. Otherwise the texel is an Outline glyph's
// distance field, covered where it is above `edge` (1 - the outline's width / the reach).
struct TextVertex {
    Vec3 position;
    float u = 0, v = 0;
    float edge = -1;
    Color color;
};

class TextBatch {
public:
    // Replaces the output with the glyph quads of the labels of `pass`. Each label is rendered
    // at the atlas size nearest above the pixel size it shows at through `viewProjection` on a
    // screen of `screenSize`. Should a glyph of it not be in the atlas at that size, the label
    // is drawn from the nearest larger size at which all of them are, scaled down, and its own
    // size is queued to be rendered ahead: a label passing through sizes (popping in, coming
    // nearer) never waits for glyphs to be rendered. Only a label with no such size waits.
    // Labels behind the camera or fully transparent are skipped. A label's maxWidth and outline
    // (see TextItem) are applied here.
    void Build(const ReusedList<TextItem>& texts, RenderPass pass, const Mat4& viewProjection,
               Vec2 screenSize, GlyphAtlas& atlas);

    // Width of the widest line and height of all lines of `text` at em size `size`, in label
    // units. Lines break at '\n'.
    Vec2 Measure(std::string_view text, float size, GlyphAtlas& atlas);

    // Queues in the atlas, to be rendered ahead of use, for a label shown through
    // `viewProjection`: at the Digits stage the digits at every size up to a quarter more than
    // the label's (a label popping in from nothing passes through them), with its text when that
    // holds a digit (a counter such as "+1"); at the Texts stage the glyphs of its text at its
    // size, at the Characters stage those of `characters` (UTF-8) at its size; at the Popping
    // stage the rest of its text over those sizes. An outlined label's in both styles. Returns
    // the number of glyphs queued.
    enum class PrepareStage { Digits, Texts, Characters, Popping };
    int Prepare(const TextItem& item, std::string_view characters, const Mat4& viewProjection,
                Vec2 screenSize, GlyphAtlas& atlas, PrepareStage stage);

    // The pixel height at which `item` shows through `viewProjection`, 0 when behind the camera.
    static float ShownPixels(const TextItem& item, const Mat4& viewProjection, Vec2 screenSize);

    const std::vector<TextVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    int GlyphCount() const { return static_cast<int>(vertices_.size() / 4); }

private:
    void AddLabel(const TextItem& item, int sizeIndex, GlyphAtlas& atlas);
    int ReadySize(const TextItem& item, int wanted, GlyphAtlas& atlas);
    void MeasureLines(int sizeIndex, GlyphAtlas& atlas);
    void AddGlyphs(const TextItem& item, int sizeIndex, float scale, Vec2 offset, Color color,
                   float edge, GlyphAtlas::Style style, GlyphAtlas& atlas);
    void AddQuad(const TextItem& item, float scale, float x0, float y0, const GlyphAtlas::Glyph& g,
                 Color color, float edge);

    std::vector<char32_t> codepoints_;
    std::vector<float> lineWidths_;
    std::vector<TextVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace engine
