/*
 * Parses small test components out of JSON texts and builds them into a scene. The two steps are
 * apart: ParseProbe reads the fields once into a shared Probe, and the ComponentBuild it returns
 * later adds a real Probe to an object and copies the values over. References are resolved in that
 * later step, after the Parts pass has added the Marker components, and the outcome is stored in
 * the component for tests to inspect.
 */
#pragma once
// Small component types for loader tests, and a helper that loads texts into a fresh scene.
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/data/component_registry.h"
#include "platform/data/core_components.h"
#include "platform/data/fields.h"
#include "platform/data/scene_loader.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::test {

// Holds what its "Probe" data said, and the object its reference resolved to at build time.
class Probe final : public Behaviour {
public:
    Probe() {
        Expose("Poke", [this](const Argument& arg) { pokes.push_back(arg); });
    }
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    std::vector<int> levels;
    std::vector<Color> colors;
    ObjectRef target;
    Object* targetAtBuild = nullptr;
    bool targetHadPartAtBuild = false;
    TemplateRef spawn;
    ButtonBinding onTap;
    std::vector<Argument> pokes;
};

// A part (built in the first pass) that behaviours may look for.
class Marker final : public Behaviour {};

// Copies field by field because the handler exposed in the constructor captures its own this; a
// copied handler would still push into the source's pokes. The build-time results and pokes of the
// target are left alone.
inline void CopyValues(Probe& to, const Probe& from) {
    to.speed = from.speed, to.count = from.count, to.flag = from.flag, to.label = from.label;
    to.offset = from.offset, to.tint = from.tint, to.levels = from.levels;
    to.colors = from.colors, to.target = from.target, to.spawn = from.spawn;
    to.onTap = from.onTap;
}

inline ComponentBuild ParseProbe(const Fields& f) {
    auto probe = std::make_shared<Probe>();
    // No default is passed here, so data without a speed is refused, while the fields below fall
    // back to their second argument.
    probe->speed = f.GetFloat("speed");
    probe->count = f.GetInt("count", 1);
    probe->flag = f.GetBool("flag", false);
    probe->label = f.GetString("label", "none");
    probe->offset = f.GetVec3("offset", {});
    probe->tint = f.GetColor("tint", {});
    probe->levels = f.GetInts("levels", {});
    probe->colors = f.GetColors("colors", {});
    probe->target = f.GetRef("target", nullptr);
    probe->spawn = f.GetTemplate("spawn", nullptr);
    probe->onTap = f.GetBinding("onTap", nullptr);
    if (f.Has("section")) {
        Fields section = f.Section(f.GetString("section"));
        probe->label = section.GetString("title");
    }
    // May run many times, as for each instance of a template, so it only reads the shared probe,
    // which the capture keeps alive.
    return [probe](Object& self, Object& root) {
        Probe& p = self.Add<Probe>();
        CopyValues(p, *probe);
        p.targetAtBuild = p.target.Resolve(root);
        p.targetHadPartAtBuild = p.targetAtBuild && p.targetAtBuild->Get<Marker>();
    };
}

inline ComponentRegistry TestRegistry() {
    ComponentRegistry registry;
    RegisterCoreComponents(registry);
    registry.Add("Probe", ParseProbe);
    registry.Add(
        "Marker",
        [](const Fields&) -> ComponentBuild {
            return [](Object& self, Object&) { self.Add<Marker>(); };
        },
        BuildPass::Parts);
    return registry;
}

// Loads `files` into `scene` with the test registry.
inline void LoadTexts(Scene& scene, const std::vector<SceneSource>& files) {
    ComponentRegistry registry = TestRegistry();
    SceneLoader(scene, registry).Load(files);
}

} // namespace engine::test
