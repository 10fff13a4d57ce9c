#pragma once
// A text label: set its text and colour; the renderer caches what it drew, so a label whose
// text is unchanged costs nothing more.
#include "platform/core/behaviour.h"
#include "platform/core/tweens.h"
#include "platform/render/draw_list.h"
#include "platform/view/drawable.h"

#include <string>
#include <vector>

namespace engine {

class Label final : public Behaviour, public ColorTarget, public Drawable {
public:
    Label(std::string text, float size, Color color, RenderPass pass = RenderPass::Ui)
        : text_(std::move(text)), size_(size), color_(color), pass_(pass) {}

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    float Size() const { return size_; }
    void SetSize(float size) { size_ = size; }
    RenderPass Pass() const { return pass_; }
    TextAlign Align() const { return align_; }
    void SetAlign(TextAlign align) { align_ = align; }
    // 0: no limit. Otherwise the text shrinks evenly to be no wider than this (label units).
    float MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(float width) { maxWidth_ = width; }
    // An outline (or, moved down, a drop shadow) drawn under the glyphs; see TextItem.
    struct Outline {
        float width = 0; // a fraction of the size; 0: none
        Color color{0, 0, 0, 1};
        Vec2 offset;
    };
    // Where the text sits from the object's origin, in the object's local space.
    Vec3 Offset() const { return offset_; }
    void SetOffset(Vec3 offset) { offset_ = offset; }
    const Outline& GetOutline() const { return outline_; }
    void SetOutline(const Outline& outline) { outline_ = outline; }
    // Texts the label may be given later (a message picked at random when it is shown): their
    // glyphs are prepared ahead with the label's own, where and as large as it shows.
    const std::vector<std::string>& LaterTexts() const { return laterTexts_; }
    void SetLaterTexts(std::vector<std::string> texts) { laterTexts_ = std::move(texts); }

    Color GetColor() const override { return color_; }
    void SetColor(Color color) override { color_ = color; }
    void AppendTo(DrawList& list) const override;
    // What AppendTo() adds, even for an empty text or a hidden label: where and how large the
    // label would show, for preparing its glyphs ahead.
    void AppendAlways(DrawList& list) const;

private:
    std::string text_;
    float size_;
    Color color_;
    RenderPass pass_;
    TextAlign align_ = TextAlign::Center;
    float maxWidth_ = 0;
    Vec3 offset_;
    Outline outline_;
    std::vector<std::string> laterTexts_;
};

} // namespace engine
