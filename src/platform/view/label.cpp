/*
 * Turns a label into one text item of the draw list. AppendTo drops an empty text and leaves the
 * rest to AppendAlways, so drawing and glyph preparation build the item alike.
 */
#include "platform/view/label.h"

#include "platform/core/object.h"

namespace engine {

void Label::AppendTo(DrawList& list) const {
    if (!text_.empty()) AppendAlways(list);
}

void Label::AppendAlways(DrawList& list) const {
    TextItem& t = list.texts.AddSlot();
    t.text = text_; // assigned into a kept slot: no allocation while the text fits
    t.color = color_;
    t.size = size_;
    t.align = align_;
    t.baseline = TextBaseline::Middle;
    t.pass = pass_;
    const Mat4 world = object().LocalToWorld();
    // Multiplied on the right, so the object's rotation and scale act on the offset too.
    t.model = offset_ == Vec3{} ? world : world * Mat4::Trs(offset_, Quat{}, {1, 1, 1});
    t.maxWidth = maxWidth_;
    t.outline = outline_.width;
    t.outlineColor = outline_.color;
    t.outlineOffset = outline_.offset;
}

} // namespace engine
