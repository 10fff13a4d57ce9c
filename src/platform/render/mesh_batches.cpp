/*
 * Turns a frame's mesh list into runs of instances in one array, a run for each pass, kind and
 * layer, and draws a run on request. Create comes first, since it makes the vertex arrays and the
 * instance buffer that the rest relies on. Each frame Gather then counts, places and sorts the
 * instances, and Draw looks up the run it left. The runs and the staging array stay as they are
 * until the next Gather, so Draw can be called in whatever order the caller needs.
 */
#include "platform/render/mesh_batches.h"

#include <algorithm>
#include <cstring>

#include "platform/render/unit_mesh.h"

namespace engine {
namespace {

// A 4x4 matrix attribute takes four locations in a row, so kModel covers 2 to 5 and the colour
// starts at 6.
constexpr GLuint kPosition = 0, kNormal = 1, kModel = 2, kColor = 6, kShape = 7;

bool IsShaped(const MeshInstance& mesh) {
    return mesh.kind == MeshKind::Sprite && !mesh.shape.IsPlain();
}

// Alpha is tested before shape: a shaped sprite at alpha 0.5 is Translucent, not Edged.
MeshLayer LayerOf(const MeshInstance& mesh) {
    if (mesh.color.a < 1.0f) return MeshLayer::Translucent;
    return IsShaped(mesh) ? MeshLayer::Edged : MeshLayer::Opaque;
}

// A mesh fully transparent changes no pixel (the translucent layer writes no depth): it is not
// drawn, so a hidden full-screen flash costs nothing.
bool Shows(const MeshInstance& mesh) {
    return mesh.color.a > 0;
}

const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

} // namespace

MeshBatches::~MeshBatches() {
    // Null means Create never ran and there is nothing to delete. The GlApi given to Create is
    // kept by pointer, so it must outlive this object.
    if (gl_ == nullptr) return;
    for (Shape& s : shapes_) {
        gl_->DeleteVertexArrays(1, &s.vao);
        gl_->DeleteBuffers(1, &s.vertices);
        gl_->DeleteBuffers(1, &s.indices);
    }
}

void MeshBatches::Create(const GlApi& gl, bool instanced) {
    gl_ = &gl;
    instanced_ = instanced;
    instances_.Create(gl, GL_ARRAY_BUFFER);
    for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Sprite})
        CreateShape(kind);
}

void MeshBatches::CreateShape(MeshKind kind) {
    UnitMesh mesh = UnitMesh::Build(kind);
    Shape& s = shapes_[static_cast<int>(kind)];
    s.indexCount = static_cast<GLsizei>(mesh.Indices().size());
    gl_->GenVertexArrays(1, &s.vao);
    gl_->BindVertexArray(s.vao);
    gl_->GenBuffers(1, &s.vertices);
    gl_->BindBuffer(GL_ARRAY_BUFFER, s.vertices);
    gl_->BufferData(GL_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(MeshVertex)),
                    mesh.Vertices().data(), GL_STATIC_DRAW);
    gl_->EnableVertexAttribArray(kPosition);
    gl_->VertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(0));
    gl_->EnableVertexAttribArray(kNormal);
    gl_->VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                             Offset(sizeof(Vec3)));
    gl_->GenBuffers(1, &s.indices);
    // The index buffer binding is recorded in the bound vertex array, so this has to happen before
    // the array is unbound below. DrawGroup then needs to bind only the vertex array.
    gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
    gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint16_t)),
                    mesh.Indices().data(), GL_STATIC_DRAW);
    // Instanced, these attributes advance once per instance, and DrawGroup sets their pointers
    // because every run starts elsewhere in the buffer. Otherwise the arrays are off, and the
    // shader reads the constant values DrawGroup sets before each mesh.
    for (GLuint a = kModel; a <= kShape; ++a) {
        if (instanced_) {
            gl_->EnableVertexAttribArray(a);
            gl_->VertexAttribDivisor(a, 1);
        } else {
            gl_->DisableVertexAttribArray(a);
        }
    }
    gl_->BindVertexArray(0);
}

int MeshBatches::GroupIndex(RenderPass pass, MeshKind kind, MeshLayer layer) {
    // Pass 1, kind 2, layer 1 gives (1 * 3 + 2) * 3 + 1 = 16. The enum values must run from 0 and
    // stay below kPasses, kKinds and kLayers, or the index leaves groups_.
    return (static_cast<int>(pass) * kKinds + static_cast<int>(kind)) * kLayers +
           static_cast<int>(layer);
}

void MeshBatches::Gather(const ReusedList<MeshInstance>& meshes, const Mat4& worldView,
                         const Mat4& uiView) {
    // A counting sort in two passes over the list. The cursor first holds the size of each group,
    // then the slot its next instance goes to. Sizes 2, 0, 3 become starts 0, 2, 2, and the
    // staging array gets 5 slots.
    std::array<std::size_t, kGroups> cursor{};
    for (const MeshInstance& m : meshes) {
        if (Shows(m)) ++cursor[GroupIndex(m.pass, m.kind, LayerOf(m))];
    }
    std::size_t first = 0;
    for (int g = 0; g < kGroups; ++g) {
        groups_[g] = {first, cursor[g]};
        cursor[g] = first;
        first += groups_[g].count;
    }
    staging_.resize(first);
    for (const MeshInstance& m : meshes) {
        // The filter and the group index must match those of the counting pass, or instances would
        // run into the next group or past the end.
        if (!Shows(m)) continue;
        GpuInstance& out = staging_[cursor[GroupIndex(m.pass, m.kind, LayerOf(m))]++];
        std::memcpy(out.model, m.model.m, sizeof out.model);
        out.color[0] = m.color.r, out.color[1] = m.color.g;
        out.color[2] = m.color.b, out.color[3] = m.color.a;
        const bool shaped = IsShaped(m);
        out.shape[0] = shaped ? m.shape.cornerRadius : 0;
        out.shape[1] = shaped ? m.shape.softness : 0;
        out.shape[2] = shaped ? m.shape.ring : 0;
        out.shape[3] = shaped ? 1.0f : 0.0f;
    }
    // Opaque groups keep the order of the mesh list. Sorting happens within one kind, so boxes and
    // sprites of the same layer are not ordered against each other here.
    for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Sprite}) {
        for (MeshLayer layer : {MeshLayer::Edged, MeshLayer::Translucent}) {
            SortFarthestFirst(groups_[GroupIndex(RenderPass::World, kind, layer)], worldView);
            SortFarthestFirst(groups_[GroupIndex(RenderPass::Ui, kind, layer)], uiView);
            SortFarthestFirst(groups_[GroupIndex(RenderPass::Overlay, kind, layer)], uiView);
        }
    }
    // Uploaded after the sort, since the buffer must hold the final order. Without instancing
    // DrawGroup reads the staging array directly.
    if (instanced_) instances_.Upload(staging_.data(), staging_.size() * sizeof(GpuInstance));
}

void MeshBatches::SortFarthestFirst(Range range, const Mat4& view) {
    if (range.count < 2) return;
    // Distance in front of the camera of an instance's origin (view space looks down -z).
    auto depth = [&view](const GpuInstance& g) {
        const auto& v = view.m;
        // Elements 12 to 14 of the column-major model matrix are the instance's origin. This is
        // its view-space z, negated: an origin at z = -5 has depth 5 and is drawn before one at z
        // = -2.
        return -(v[0][2] * g.model[12] + v[1][2] * g.model[13] + v[2][2] * g.model[14] + v[3][2]);
    };
    auto begin = staging_.begin() + static_cast<std::ptrdiff_t>(range.first);
    std::sort(begin, begin + static_cast<std::ptrdiff_t>(range.count),
              [&](const GpuInstance& a, const GpuInstance& b) { return depth(a) > depth(b); });
}

bool MeshBatches::Has(RenderPass pass) const {
    for (MeshLayer layer : {MeshLayer::Opaque, MeshLayer::Edged, MeshLayer::Translucent}) {
        if (Has(pass, layer)) return true;
    }
    return false;
}

bool MeshBatches::Has(RenderPass pass, MeshLayer layer) const {
    for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Sprite}) {
        if (groups_[GroupIndex(pass, kind, layer)].count > 0) return true;
    }
    return false;
}

int MeshBatches::Draw(RenderPass pass, MeshLayer layer, MeshKind kind, GlState& state) {
    Range range = groups_[GroupIndex(pass, kind, layer)];
    if (range.count == 0) return 0;
    // Sprites are drawn with culling off, so they show from both sides.
    state.Cull(kind != MeshKind::Sprite);
    return DrawGroup(kind, range, state);
}

int MeshBatches::DrawGroup(MeshKind kind, Range range, GlState& state) {
    const Shape& s = shapes_[static_cast<int>(kind)];
    state.VertexArray(s.vao);
    if (!instanced_) {
        for (std::size_t i = range.first; i < range.first + range.count; ++i) {
            for (GLuint c = 0; c < 4; ++c)
                gl_->VertexAttrib4fv(kModel + c, &staging_[i].model[c * 4]);
            gl_->VertexAttrib4fv(kColor, staging_[i].color);
            gl_->VertexAttrib4fv(kShape, staging_[i].shape);
            gl_->DrawElements(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        return static_cast<int>(range.count);
    }
    // The pointer calls below record whichever array buffer is bound, in the vertex array bound
    // above, so both bindings must come first.
    instances_.Bind();
    // The draw call has no first-instance argument, so the pointers themselves are moved to the
    // start of the run. An instance is 24 floats, 96 bytes: a run starting at instance 5 has base
    // 480 and its colours begin at 544.
    std::size_t base = range.first * sizeof(GpuInstance);
    for (GLuint c = 0; c < 4; ++c) {
        gl_->VertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                                 Offset(base + c * 4 * sizeof(float)));
    }
    gl_->VertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                             Offset(base + offsetof(GpuInstance, color)));
    gl_->VertexAttribPointer(kShape, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                             Offset(base + offsetof(GpuInstance, shape)));
    gl_->DrawElementsInstanced(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_SHORT, nullptr,
                               static_cast<GLsizei>(range.count));
    return 1;
}

} // namespace engine
