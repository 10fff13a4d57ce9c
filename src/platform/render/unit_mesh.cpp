/*
 * Fills vertex and index lists for a cube, a sphere or a flat square, chosen by kind. The cube and
 * the square are put together from AddQuad calls, while the sphere writes a latitude-longitude
 * grid directly. Indices are 16-bit, so one mesh can address at most 65536 vertices.
 */
#include "platform/render/unit_mesh.h"

namespace engine {

UnitMesh UnitMesh::Build(MeshKind kind) {
    switch (kind) {
    case MeshKind::Box:
        return Box();
    case MeshKind::Sphere:
        return Sphere(16, 24);
    case MeshKind::Sprite:
        return Sprite();
    }
    return Box();
}

// A face of side 1 centred at `center`; its normal is right x up.
void UnitMesh::AddQuad(Vec3 center, Vec3 right, Vec3 up) {
    // Swapping right and up would flip both this normal and the winding, so the two stay in
    // agreement.
    Vec3 normal = Cross(right, up);
    auto base = static_cast<std::uint16_t>(vertices_.size());
    Vec3 r = right * 0.5f, u = up * 0.5f;
    vertices_.push_back({center - r - u, normal});
    vertices_.push_back({center + r - u, normal});
    vertices_.push_back({center + r + u, normal});
    vertices_.push_back({center - r + u, normal});
    // Both triangles share the 0-2 diagonal; a second quad, with base 4, adds 4, 5, 6, 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3})
        indices_.push_back(static_cast<std::uint16_t>(base + i));
}

UnitMesh UnitMesh::Box() {
    UnitMesh mesh;
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    mesh.AddQuad(x * 0.5f, -z, y);  // +x
    mesh.AddQuad(x * -0.5f, z, y);  // -x
    mesh.AddQuad(y * 0.5f, x, -z);  // +y
    mesh.AddQuad(y * -0.5f, x, z);  // -y
    mesh.AddQuad(z * 0.5f, x, y);   // +z
    mesh.AddQuad(z * -0.5f, -x, y); // -z
    return mesh;
}

UnitMesh UnitMesh::Sphere(int rings, int segments) {
    UnitMesh mesh;
    const float pi = std::numbers::pi_v<float>;
    for (int ring = 0; ring <= rings; ++ring) {
        float polar = pi * static_cast<float>(ring) / static_cast<float>(rings);
        // The last column repeats the first one's position, so seg + 1 below needs no wrap-around.
        for (int seg = 0; seg <= segments; ++seg) {
            float azimuth = 2 * pi * static_cast<float>(seg) / static_cast<float>(segments);
            Vec3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                   -std::sin(polar) * std::sin(azimuth)};
            mesh.vertices_.push_back({n * 0.5f, n});
        }
    }
    auto at = [segments](int ring, int seg) {
        // With 24 segments a ring holds 25 vertices, so ring 1 starts at 25.
        return static_cast<std::uint16_t>(ring * (segments + 1) + seg);
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int seg = 0; seg < segments; ++seg) {
            std::uint16_t a = at(ring, seg), b = at(ring + 1, seg);
            std::uint16_t c = at(ring + 1, seg + 1), d = at(ring, seg + 1);
            // At each pole one triangle of the pair collapses to no area.
            mesh.indices_.insert(mesh.indices_.end(), {a, b, c, a, c, d});
        }
    }
    return mesh;
}

UnitMesh UnitMesh::Sprite() {
    UnitMesh mesh;
    mesh.AddQuad({0, 0, 0}, {-1, 0, 0}, {0, 1, 0});
    return mesh;
}

} // namespace engine
