/*
 * Takes a mesh's colour from its material and appends the mesh to the draw list as one instance.
 * Setting a colour goes through InstanceMaterial(), so renderers sharing the original material
 * keep theirs.
 */
#include "platform/view/mesh_renderer.h"

#include "platform/core/object.h"

namespace engine {

const std::shared_ptr<Material>& MeshRenderer::InstanceMaterial() {
    if (!ownsInstance_) {
        // Without a material the copy starts from an empty one, which reads as white.
        material_ = std::make_shared<Material>(material_ ? *material_ : Material{});
        ownsInstance_ = true;
    }
    return material_;
}

Color MeshRenderer::GetColor() const {
    return material_ ? material_->GetColor() : Color{};
}

void MeshRenderer::SetColor(Color color) {
    InstanceMaterial()->SetColor(color);
}

} // namespace engine

namespace engine {

void MeshRenderer::AppendTo(DrawList& list) const {
    MeshInstance& m = list.meshes.AddSlot();
    m.kind = kind_;
    m.pass = pass_;
    Mat4 world = object().LocalToWorld();
    m.model = offset_ == Vec3{} ? world : world * Mat4::Trs(offset_, Quat{}, {1, 1, 1});
    m.color = GetColor();
    m.shape = shape_;
}

} // namespace engine
