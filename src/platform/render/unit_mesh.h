#pragma once
// The unit shapes the renderer instances: positions, normals and triangle indices, built once.
// Needs no graphics context.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"

namespace engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// Triangles wind counter-clockwise seen from outside (from the side the normal points to) in a
// right-handed frame.
class UnitMesh {
public:
    static UnitMesh Build(MeshKind kind);

    // A cube of side 1 centred on the origin, 4 vertices per face so faces light flat.
    static UnitMesh Box();
    // A sphere of diameter 1 centred on the origin, split into rings and segments.
    static UnitMesh Sphere(int rings, int segments);
    // A square of side 1 in the x-y plane, facing -z.
    static UnitMesh Sprite();

    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint16_t>& Indices() const { return indices_; }

private:
    void AddQuad(Vec3 center, Vec3 right, Vec3 up);

    std::vector<MeshVertex> vertices_;
    std::vector<std::uint16_t> indices_;
};

} // namespace engine
