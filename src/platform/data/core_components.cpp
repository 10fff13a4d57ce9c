/*
 * Registers the two collider types. Their parsers read and check the fields once at load, then
 * return a build that holds only the finished values and adds the collider to whatever object it
 * is given.
 */
#include "platform/data/core_components.h"

#include "platform/core/physics.h"
#include "platform/data/fields.h"

namespace engine {

void RegisterCoreComponents(ComponentRegistry& registry) {
    registry.Add(
        "BoxCollider",
        [](const Fields& f) -> ComponentBuild {
            Vec3 center = f.GetVec3("center", {0, 0, 0});
            Vec3 size = f.GetVec3("size", {1, 1, 1});
            // Zero is allowed: [1, 0, 1] passes, while [1, -1, 1] fails at "size".
            if (size.x < 0 || size.y < 0 || size.z < 0) f.Fail("size", "a size cannot be negative");
            bool reports = f.GetBool("reportsContacts", false);
            // Captures by copy, since the build runs after the parser's locals are gone, possibly
            // many times.
            return [=](Object& self, Object&) { Collider::AddBox(self, center, size, reports); };
        },
        BuildPass::Parts);
    registry.Add(
        "SphereCollider",
        [](const Fields& f) -> ComponentBuild {
            Vec3 center = f.GetVec3("center", {0, 0, 0});
            float radius = f.GetFloat("radius", 0.5f);
            if (radius < 0) f.Fail("radius", "a radius cannot be negative");
            bool reports = f.GetBool("reportsContacts", false);
            return
                [=](Object& self, Object&) { Collider::AddSphere(self, center, radius, reports); };
        },
        BuildPass::Parts);
}

} // namespace engine
