#pragma once
// Draws its object as a box, sphere or flat sprite in the colour of its material.
//
// The unit shapes are centred on the object's origin (a cube of side 1, a sphere of diameter 1,
// a square sprite of side 1 in the x-y plane); `offset` moves the shape in local space, so a
// floor tile can have its pivot at its near end. Sprites draw unlit; `pass` picks the world or
// the UI camera, or the overlay drawn over the whole UI (see RenderPass).
#include "platform/core/behaviour.h"
#include "platform/core/tweens.h"
#include "platform/render/draw_list.h"
#include "platform/view/drawable.h"
#include "platform/view/material.h"

#include <memory>

namespace engine {

class MeshRenderer final : public Behaviour, public ColorTarget, public Drawable {
public:
    MeshRenderer(MeshKind kind, std::shared_ptr<Material> material,
                 RenderPass pass = RenderPass::World)
        : kind_(kind), pass_(pass), material_(std::move(material)) {}

    MeshKind Kind() const { return kind_; }
    RenderPass Pass() const { return pass_; }
    Vec3 Offset() const { return offset_; }
    void SetOffset(Vec3 offset) { offset_ = offset; }
    // A sprite's rounded corners, soft edge or ring (see SpriteShape); boxes and spheres ignore it.
    const SpriteShape& Shape() const { return shape_; }
    void SetShape(const SpriteShape& shape) { shape_ = shape; }

    // The material shared with other renderers.
    const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // This renderer's own copy of its material, made on first use; later changes to it repaint
    // this renderer only.
    const std::shared_ptr<Material>& InstanceMaterial();

    // The main colour of the material in use (ColorTarget: tweens move it).
    Color GetColor() const override;
    void SetColor(Color color) override;
    void AppendTo(DrawList& list) const override;

private:
    MeshKind kind_;
    RenderPass pass_;
    Vec3 offset_;
    SpriteShape shape_;
    std::shared_ptr<Material> material_;
    bool ownsInstance_ = false;
};

} // namespace engine
