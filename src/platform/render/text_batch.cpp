#include "platform/render/text_batch.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bytes in the UTF-8 sequence that starts with `lead`, or 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;
}

// Replaces `out` with the code points of UTF-8 `text`; a malformed sequence becomes U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        auto length = static_cast<std::size_t>(SequenceLength(lead));
        bool ok = length > 0 && i + length <= text.size();
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; ok && k < length; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(ok ? cp : kReplacement);
        i += ok ? length : 1;
    }
}

// The pixel height at which `item` shows, or 0 when it is behind the camera.
float ShownPixelHeight(const TextItem& item, const Mat4& viewProjection, Vec2 screen) {
    const Mat4 mvp = viewProjection * item.model;
    const auto& m = mvp.m;
    auto project = [&](float y, Vec2& out) {
        float clipX = m[1][0] * y + m[3][0], clipY = m[1][1] * y + m[3][1];
        float clipW = m[1][3] * y + m[3][3];
        if (clipW <= 0) return false;
        out = {clipX / clipW * 0.5f * screen.x, clipY / clipW * 0.5f * screen.y};
        return true;
    };
    Vec2 a, b;
    if (!project(0, a) || !project(item.size, b)) return 0;
    Vec2 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

} // namespace

float TextBatch::ShownPixels(const TextItem& item, const Mat4& viewProjection, Vec2 screenSize) {
    return ShownPixelHeight(item, viewProjection, screenSize);
}

void TextBatch::Build(const ReusedList<TextItem>& texts, RenderPass pass,
                      const Mat4& viewProjection, Vec2 screenSize, GlyphAtlas& atlas) {
    vertices_.clear();
    indices_.clear();
    for (const TextItem& item : texts) {
        if (item.pass != pass || item.color.a <= 0 || item.text.empty()) continue;
        float pixels = ShownPixelHeight(item, viewProjection, screenSize);
        if (pixels <= 0) continue;
        AddLabel(item, GlyphAtlas::SizeIndexFor(pixels), atlas);
    }
}

int TextBatch::Prepare(const TextItem& item, std::string_view characters,
                       const Mat4& viewProjection, Vec2 screenSize, GlyphAtlas& atlas,
                       PrepareStage stage) {
    float pixels = ShownPixelHeight(item, viewProjection, screenSize);
    if (pixels <= 0) return 0;
    const int size = GlyphAtlas::SizeIndexFor(pixels);
    int queued = 0;
    auto queue = [&](int sizeIndex) {
        queued += atlas.Queue(sizeIndex, codepoints_);
        if (item.outline > 0)
            queued += atlas.Queue(sizeIndex, codepoints_, GlyphAtlas::Style::Outline);
    };
    // The sizes a label popping in from nothing passes through, its overshoot included.
    auto overPopSizes = [&] {
        for (int s = 0; s <= GlyphAtlas::SizeIndexFor(pixels * 1.25f); ++s)
            queue(s);
    };
    DecodeUtf8(item.text, codepoints_);
    const bool numeric = std::any_of(codepoints_.begin(), codepoints_.end(),
                                     [](char32_t cp) { return cp >= U'0' && cp <= U'9'; });
    if (stage == PrepareStage::Digits) {
        // A counter's text with them: a "+1" passes through those sizes as well.
        if (!numeric) codepoints_.clear();
        for (char32_t digit = U'0'; digit <= U'9'; ++digit)
            codepoints_.push_back(digit);
        overPopSizes();
        return queued;
    }
    if (stage == PrepareStage::Popping) {
        if (!numeric) overPopSizes();
        return queued;
    }
    if (stage == PrepareStage::Characters) DecodeUtf8(characters, codepoints_);
    queue(size);
    return queued;
}

void TextBatch::MeasureLines(int sizeIndex, GlyphAtlas& atlas) {
    lineWidths_.clear();
    float pen = 0;
    char32_t previous = 0;
    for (char32_t cp : codepoints_) {
        if (cp == U'\n') {
            lineWidths_.push_back(pen);
            pen = 0, previous = 0;
            continue;
        }
        const GlyphAtlas::Glyph* g = atlas.Find(sizeIndex, cp);
        if (g == nullptr) continue;
        pen += atlas.Kerning(sizeIndex, previous, cp) + g->advance;
        previous = cp;
    }
    lineWidths_.push_back(pen);
}

// The raster size to lay out `item` (decoded into codepoints_) at, wanted at `wanted`: that one
// when its glyphs are in, else the nearest larger one that has them all, else the nearest smaller
// one within 1.5x (an overshoot past the label's full size, briefly a little softer); `wanted`
// when none has them (rendered now). Whenever another size is used, `wanted` is queued.
int TextBatch::ReadySize(const TextItem& item, int wanted, GlyphAtlas& atlas) {
    auto ready = [&](int sizeIndex) {
        for (char32_t cp : codepoints_) {
            if (cp == U'\n') continue;
            if (!atlas.Has(sizeIndex, cp, GlyphAtlas::Style::Fill)) return false;
            if (item.outline > 0 && !atlas.Has(sizeIndex, cp, GlyphAtlas::Style::Outline))
                return false;
        }
        return true;
    };
    if (ready(wanted)) return wanted;
    int stand = -1;
    for (int larger = wanted + 1; larger < GlyphAtlas::kSizeCount && stand < 0; ++larger)
        if (ready(larger)) stand = larger;
    constexpr float kMostMagnified = 1.5f;
    for (int smaller = wanted - 1;
         stand < 0 && smaller >= 0 &&
         GlyphAtlas::RasterSize(smaller) * kMostMagnified >= GlyphAtlas::RasterSize(wanted);
         --smaller)
        if (ready(smaller)) stand = smaller;
    if (stand < 0) return wanted;
    atlas.Queue(wanted, codepoints_);
    if (item.outline > 0) atlas.Queue(wanted, codepoints_, GlyphAtlas::Style::Outline);
    return stand;
}

void TextBatch::AddLabel(const TextItem& item, int sizeIndex, GlyphAtlas& atlas) {
    DecodeUtf8(item.text, codepoints_);
    sizeIndex = ReadySize(item, sizeIndex, atlas);
    MeasureLines(sizeIndex, atlas);
    float scale = item.size / GlyphAtlas::RasterSize(sizeIndex);
    if (item.maxWidth > 0) {
        float widest = *std::max_element(lineWidths_.begin(), lineWidths_.end()) * scale;
        if (widest > item.maxWidth) scale *= item.maxWidth / widest;
    }
    if (item.outline > 0) {
        // Every glyph's distance field, cut at the outline's width, before the fill: the fill's
        // quads come later in the batch, so they draw over the outline.
        Color color = item.outlineColor;
        color.a *= item.color.a;
        const float reach = GlyphAtlas::OutlineReach(sizeIndex);
        // A texel short of the reach, where the field still slopes.
        const float radius = std::min(item.outline * item.size / scale, reach - 1);
        const Vec2 shift = item.outlineOffset * (item.size / scale);
        AddGlyphs(item, sizeIndex, scale, shift, color, 1 - radius / reach,
                  GlyphAtlas::Style::Outline, atlas);
    }
    AddGlyphs(item, sizeIndex, scale, {}, item.color, -1, GlyphAtlas::Style::Fill, atlas);
}

void TextBatch::AddGlyphs(const TextItem& item, int sizeIndex, float scale, Vec2 offset,
                          Color color, float edge, GlyphAtlas::Style style, GlyphAtlas& atlas) {
    const GlyphAtlas::Metrics& metrics = atlas.MetricsAt(sizeIndex);
    float blockHeight = metrics.ascent - metrics.descent +
                        metrics.lineSkip * static_cast<float>(lineWidths_.size() - 1);
    float top = item.baseline == TextBaseline::Top      ? 0
                : item.baseline == TextBaseline::Middle ? blockHeight * 0.5f
                                                        : blockHeight;
    float alignFactor = item.align == TextAlign::Left     ? 0
                        : item.align == TextAlign::Center ? 0.5f
                                                          : 1.0f;
    std::size_t line = 0;
    float pen = -lineWidths_[0] * alignFactor, baseline = top - metrics.ascent;
    char32_t previous = 0;
    for (char32_t cp : codepoints_) {
        if (cp == U'\n') {
            ++line;
            pen = -lineWidths_[line] * alignFactor, baseline -= metrics.lineSkip, previous = 0;
            continue;
        }
        const GlyphAtlas::Glyph* g = atlas.Find(sizeIndex, cp, style);
        if (g == nullptr) continue;
        pen += atlas.Kerning(sizeIndex, previous, cp);
        if (g->width > 0)
            AddQuad(item, scale, pen + g->left + offset.x, baseline + g->top + offset.y, *g, color,
                    edge);
        pen += g->advance;
        previous = cp;
    }
}

// A glyph quad whose top-left corner is at (x0, y0) label pixels.
void TextBatch::AddQuad(const TextItem& item, float scale, float x0, float y0,
                        const GlyphAtlas::Glyph& g, Color color, float edge) {
    float x1 = x0 + g.width, y1 = y0 - g.height;
    auto base = static_cast<std::uint32_t>(vertices_.size());
    auto at = [&](float x, float y) {
        return item.model.TransformPoint({x * scale, y * scale, 0});
    };
    vertices_.push_back({at(x0, y0), g.u0, g.v0, edge, color});
    vertices_.push_back({at(x1, y0), g.u1, g.v0, edge, color});
    vertices_.push_back({at(x1, y1), g.u1, g.v1, edge, color});
    vertices_.push_back({at(x0, y1), g.u0, g.v1, edge, color});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// NOTE: shares the decoding buffers with Build(); call it outside a Build() of the same batch.
Vec2 TextBatch::Measure(std::string_view text, float size, GlyphAtlas& atlas) {
    const int sizeIndex = GlyphAtlas::SizeIndexFor(64);
    DecodeUtf8(text, codepoints_);
    MeasureLines(sizeIndex, atlas);
    const GlyphAtlas::Metrics& metrics = atlas.MetricsAt(sizeIndex);
    float widest = 0;
    for (float w : lineWidths_)
        widest = std::max(widest, w);
    float height = metrics.ascent - metrics.descent +
                   metrics.lineSkip * static_cast<float>(lineWidths_.size() - 1);
    float scale = size / GlyphAtlas::RasterSize(sizeIndex);
    return {widest * scale, height * scale};
}

} // namespace engine
