// Feeds arbitrary bytes to the scene loader as one scene file. It must load, or stop with one
// LoadError; never crash, hang or leak. What loads is instantiated and run for a few frames, so
// the builds and references the loader accepted are exercised too.
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/core_components.h"
#include "platform/data/fields.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace engine;

class Poke final : public Behaviour {
public:
    Poke() {
        Expose("Poke", [](const Argument&) {});
    }
};

// Reads every kind of field, all optional, so most inputs reach the reference checks and builds.
ComponentBuild ParseProbe(const Fields& f) {
    f.GetFloat("f", 0);
    f.GetInt("i", 0);
    f.GetBool("b", false);
    f.GetString("s", "");
    f.GetVec3("v", {});
    f.GetColor("c", {});
    f.GetInts("ints", {});
    f.GetColors("colors", {});
    for (const Fields& item : f.GetList("items", {}))
        item.IsNumber() ? item.AsFloat() : static_cast<float>(item.AsString().size());
    if (f.Has("section")) f.Section(f.GetString("section")).Keys();
    ObjectRef ref = f.GetRef("ref", nullptr);
    TemplateRef spawn = f.GetTemplate("tpl", nullptr);
    ButtonBinding binding = f.GetBinding("bind", nullptr);
    return [ref, binding](Object& self, Object& root) {
        self.Add<Poke>();
        ref.Resolve(root);
        if (binding.target.IsSet() && binding.target.base() == ObjectRef::Base::Root)
            binding.target.Resolve(root);
    };
}

const ComponentRegistry& Registry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        RegisterCoreComponents(r);
        r.Add("Probe", ParseProbe);
        return r;
    }();
    return registry;
}

void Exercise(Scene& scene, const std::string& text) {
    nlohmann::json doc = nlohmann::json::parse(text);
    if (doc.contains("templates")) {
        for (auto& [name, node] : doc["templates"].items()) {
            if (const Template* t = scene.FindTemplate(name)) scene.Instantiate(*t, {}, {});
        }
    }
    FixedClock clock(1.0 / 60);
    for (int i = 0; i < 3; ++i)
        scene.RunFrame(clock);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Scene scene(1);
    try {
        SceneLoader(scene, Registry()).Load({{"fuzz.json", text}});
    } catch (const LoadError&) {
        return 0;
    }
    Exercise(scene, text);
    return 0;
}
