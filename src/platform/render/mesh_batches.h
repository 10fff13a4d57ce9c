#pragma once
// Boxes, spheres and sprites grouped by pass, shape and blending, each group drawn with one
// instanced call (or, for comparison, one call per mesh).
#include <array>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_state.h"
#include "platform/render/stream_buffer.h"

namespace engine {

// The order meshes of a pass are drawn in: opaque ones, then opaque sprites with a shaped
// (anti-aliased) edge, blended but writing depth like the opaque ones so that labels and
// sprites behind them stay hidden, then everything translucent without depth writes. The last
// two are drawn farthest first.
enum class MeshLayer { Opaque, Edged, Translucent };

class MeshBatches {
public:
    MeshBatches() = default;
    ~MeshBatches();
    MeshBatches(const MeshBatches&) = delete;
    MeshBatches& operator=(const MeshBatches&) = delete;

    // Uploads the unit shapes. `instanced` false draws every mesh with its own call.
    void Create(const GlApi& gl, bool instanced);

    // Sorts this frame's meshes into groups and uploads them. Blended groups are ordered
    // farthest first as seen through the view matrix of their pass (`uiView` for the UI and
    // overlay passes).
    void Gather(const ReusedList<MeshInstance>& meshes, const Mat4& worldView, const Mat4& uiView);

    // Draws one kind's group of a layer of a pass with the program in use (the solid program for
    // boxes and spheres, the sprite program for sprites). Culling and the vertex array go
    // through `state`. Returns the number of draw calls made.
    // NOTE: boxes and spheres are drawn with back faces culled, so a mirrored model matrix
    // (negative determinant) shows them inside out.
    int Draw(RenderPass pass, MeshLayer layer, MeshKind kind, GlState& state);

    // True when the pass has meshes (of the layer, and kind) this frame.
    bool Has(RenderPass pass) const;
    bool Has(RenderPass pass, MeshLayer layer) const;
    bool Has(RenderPass pass, MeshLayer layer, MeshKind kind) const {
        return groups_[GroupIndex(pass, kind, layer)].count > 0;
    }

    int InstanceCount() const { return static_cast<int>(staging_.size()); }

private:
    struct GpuInstance {
        float model[16];
        float color[4];
        float shape[4]; // corner radius, softness, ring, 1 when shaped
    };
    struct Shape {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct Range {
        std::size_t first = 0, count = 0;
    };
    static constexpr int kKinds = 3;
    static constexpr int kLayers = 3;
    static constexpr int kPasses = 3;
    static constexpr int kGroups = kPasses * kKinds * kLayers;

    static int GroupIndex(RenderPass pass, MeshKind kind, MeshLayer layer);
    void CreateShape(MeshKind kind);
    void SortFarthestFirst(Range range, const Mat4& view);
    int DrawGroup(MeshKind kind, Range range, GlState& state);

    const GlApi* gl_ = nullptr;
    bool instanced_ = true;
    std::array<Shape, kKinds> shapes_{};
    std::array<Range, kGroups> groups_{};
    std::vector<GpuInstance> staging_;
    StreamBuffer instances_;
};

} // namespace engine
