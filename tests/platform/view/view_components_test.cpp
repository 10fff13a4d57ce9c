/*
 * Checks that view components can be created from scene JSON and that bad values are reported with
 * their exact place. Both tests go through Loaded, which registers the component types and then
 * loads one JSON text under the name view.json into a fresh scene. The first test reads the
 * finished components back from the scene. The second expects the load to throw a LoadError and
 * compares the start of its message.
 */
#include "platform/core/scene.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "platform/view/sky.h"
#include "platform/view/view_components.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Loaded {
    Scene scene;
    ComponentRegistry registry;
    explicit Loaded(const std::string& json) {
        // Registration has to precede the load, because the loader finds component types through
        // this registry.
        RegisterViewComponents(registry);
        // A LoadError leaves through the constructor, so a failed load yields no Loaded object at
        // all.
        SceneLoader(scene, registry).Load({{"view.json", json}});
    }
};

TEST(ViewComponentsTest, SceneDataMakesTheViewComponents) {
    Loaded l(R"({"objects": [
      {"name": "Materials", "components": [{"type": "Materials",
         "materials": {"floor": {"_Color": "#ff0000", "_ShadowColor": [0, 0, 1]}}}]},
      {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 50, "background": "#102030"},
                                     {"type": "Sky", "bottom": "#000000", "top": "#ffffff"}]},
      {"name": "Tile", "components": [{"type": "MeshRenderer", "material": "floor", "offset": [0, 0, 0.5]}]},
      {"name": "Own", "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": "#00ff00"}]},
      {"name": "Score", "components": [{"type": "Label", "text": "0", "size": 2, "align": "left"}]},
      {"name": "Fx", "components": [{"type": "ParticleEffect", "burst": 4, "rate": 0}]}
    ]})");
    auto& materials = l.scene.Service<MaterialLibrary>();
    // The JSON gives three numbers, [0, 0, 1]; the missing alpha becomes 1.
    EXPECT_EQ(materials.Get("floor")->GetColor("_ShadowColor"), (Color{0, 0, 1, 1}));
    Camera* cam = Camera::Main(l.scene);
    // Asserted because the pointer is dereferenced next.
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 50);
    auto* tile = l.scene.Find("Tile")->Get<MeshRenderer>();
    // Compares identity, not colour: the renderer must hold the library's own "floor" for a later
    // change to that material to reach it.
    EXPECT_EQ(tile->SharedMaterial(), materials.Get("floor"));
    EXPECT_EQ(tile->Offset(), (Vec3{0, 0, 0.5f}));
    // This renderer names a colour and no material, the other accepted way to paint a mesh.
    EXPECT_EQ(l.scene.Find("Own")->Get<MeshRenderer>()->GetColor(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(l.scene.Find("Score")->Get<Label>()->Align(), TextAlign::Left);
    EXPECT_EQ(l.scene.Find("Fx")->Get<ParticleEffect>()->Settings().burst, 4);
}

TEST(ViewComponentsTest, BadValuesNameTheFileAndPlace) {
    struct Case {
        const char* component;
        const char* message;
    };
    // Each message is the required beginning, so the Sky entry checks the place alone. The rate
    // limit is 64 * 60 = 3840. The two bursts straddle the int32_t maximum: 2147483647 still
    // parses and fails against the default capacity of 128, while 2147483648 already fails as a
    // number.
    Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "cone", "color": "#fff"})",
         "view.json: /objects/0/components/0/mesh: unknown value \"cone\" (one of: box, sphere, "
         "sprite)"},
        {R"({"type": "MeshRenderer"})",
         "view.json: /objects/0/components/0: needs a \"material\" or a \"color\""},
        {R"({"type": "Camera", "fieldOfView": 0})",
         "view.json: /objects/0/components/0/fieldOfView: must be in (0, 180)"},
        {R"({"type": "Label", "size": -1})",
         "view.json: /objects/0/components/0/size: must be above 0"},
        {R"({"type": "Sky", "top": "#ffffff"})", "view.json: /objects/0/components/0"},
        {R"({"type": "ParticleEffect", "rate": 2e9, "capacity": 64})",
         "view.json: /objects/0/components/0/rate: must be at most 3840 particles per second "
         "(the effect's capacity of 64 renewed 60 times a second)"},
        {R"({"type": "ParticleEffect", "rate": 0, "burst": 2147483647})",
         "view.json: /objects/0/components/0/burst: must be at most the effect's capacity (128 "
         "particles)"},
        {R"({"type": "ParticleEffect", "rate": 0, "burst": 2147483648})",
         "view.json: /objects/0/components/0/burst: number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        try {
            // The component is the only one of the only object, which gives the
            // /objects/0/components/0 in every expected message.
            Loaded l(std::string(R"({"objects": [{"name": "X", "components": [)") + c.component +
                     "]}]}");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            // rfind with position 0 can match only at the very start, so a result of 0 means that
            // the text begins with the message.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace engine
