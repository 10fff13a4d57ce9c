/*
 * Turns a "GDPR" entry of the scene data into a component in two stages. Parsing reads the fields
 * and checks their counts; the function it returns is later given the object and the root,
 * resolves the references and fills the component. What the second stage needs is captured by
 * value.
 */
#include "ads/register_consent.h"

#include "ads/gdpr.h"
#include "platform/data/fields.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/view/mesh_renderer.h"

#include <string>
#include <vector>

namespace game {
namespace {

using engine::Fields;
using engine::ObjectRef;

// A zero switches its check off: pages pass 4 and 0, so three entries fail and five are accepted,
// while the switch lists pass 0 and 2.
std::vector<ObjectRef> Refs(const Fields& f, const char* key, size_t minimum, size_t exact) {
    std::vector<ObjectRef> refs = f.GetRefs(key);
    if (exact && refs.size() != exact)
        f.Fail(key, "needs exactly " + std::to_string(exact) + " entries");
    if (refs.size() < minimum)
        f.Fail(key, "needs at least " + std::to_string(minimum) + " entries");
    return refs;
}

engine::ComponentBuild ParseGdpr(const Fields& f) {
    std::vector<ObjectRef> pages = Refs(f, "pages", 4, 0);
    std::vector<ObjectRef> backgrounds = Refs(f, "consentSwitchBGs", 0, 2);
    std::vector<ObjectRef> knobs = Refs(f, "consentSwitches", 0, 2);
    std::vector<engine::Color> colors = f.GetColors("consentSwitchBGColors");
    if (colors.size() != 2) f.Fail("consentSwitchBGColors", "needs exactly 2 colours (off, on)");
    // Kept as strings so the build step can name the file and path in its error without the
    // Fields.
    std::string file(f.File());
    std::string bgPath = engine::JsonDocument::Child(f.Path(), "consentSwitchBGs");
    return [=](engine::Object& self, engine::Object& root) {
        GDPR& gdpr = self.Add<GDPR>();
        for (const ObjectRef& ref : pages)
            gdpr.pages.push_back(ref.ResolveHandle(root));
        for (size_t i = 0; i < backgrounds.size(); ++i) {
            engine::Object* bg = backgrounds[i].Resolve(root);
            // A null object skips this check and is stored as a handle all the same; an object
            // without the renderer throws, with its index in the path.
            if (bg && !bg->Get<engine::MeshRenderer>())
                throw engine::LoadError(engine::JsonDocument::Message(
                    file, engine::JsonDocument::Child(bgPath, i),
                    "object \"" + backgrounds[i].Path() + "\" has no MeshRenderer"));
            gdpr.consentSwitchBGs.push_back(engine::Handle(bg));
        }
        for (const ObjectRef& ref : knobs)
            gdpr.consentSwitches.push_back(ref.ResolveHandle(root));
        gdpr.consentSwitchBGColors = colors;
    };
}

} // namespace

void RegisterConsent(engine::ComponentRegistry& registry) {
    registry.Add("GDPR", ParseGdpr);
}

} // namespace game
