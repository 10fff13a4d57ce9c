/*
 * Turns the fields of scene data into builders for the view components. The parsers work in two
 * steps: they read and check their fields at once, reporting a bad value through Fail, and return
 * a lambda that adds the component to an object later. The lambdas capture parsed values by copy
 * and never the Fields. Materials and MeshRenderer meet only at build time, through the scene's
 * MaterialLibrary, where both look a material up by name.
 */
#include "platform/view/view_components.h"

#include "platform/core/scene.h"
#include "platform/data/fields.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "platform/view/line_strip.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "platform/view/sky.h"

#include <optional>
#include <utility>
#include <vector>

namespace engine {
namespace {

// One of `names` (matched to `values` by position), or a load error listing them.
template <class E>
E ReadChoice(const Fields& f, std::string_view key, std::string_view fallback,
             std::initializer_list<std::pair<std::string_view, E>> choices) {
    // The fallback goes through the same comparison as a written value, so it has to be one of the
    // choice names too.
    std::string got = f.GetString(key, fallback);
    std::string known;
    for (auto& [name, value] : choices) {
        if (name == got) return value;
        if (!known.empty()) known += ", ";
        known += name;
    }
    // Reached only when nothing matched. No value is returned after Fail, so this relies on Fail
    // not coming back. For a mesh of "cube" the message reads: unknown value "cube" (one of: box,
    // sphere, sprite).
    std::string message = "unknown value \"";
    message += got;
    message += "\" (one of: ";
    message += known;
    message += ")";
    f.Fail(key, message);
}

RenderPass ReadPass(const Fields& f, std::string_view fallback) {
    return ReadChoice<RenderPass>(
        f, "pass", fallback,
        {{"world", RenderPass::World}, {"ui", RenderPass::Ui}, {"overlay", RenderPass::Overlay}});
}

ComponentBuild ParseCamera(const Fields& f) {
    // Read first, because the role picks the default projection below: a ui camera is orthographic
    // unless the data says otherwise.
    CameraRole role = ReadChoice<CameraRole>(
        f, "role", "world", {{"world", CameraRole::World}, {"ui", CameraRole::Ui}});
    CameraView v;
    v.projection = ReadChoice<Projection>(
        f, "projection", role == CameraRole::Ui ? "orthographic" : "perspective",
        {{"perspective", Projection::Perspective}, {"orthographic", Projection::Orthographic}});
    v.fieldOfView = f.GetFloat("fieldOfView", 60);
    v.orthographicSize = f.GetFloat("orthographicSize", 5);
    v.nearClip = f.GetFloat("near", 0.3f);
    v.farClip = f.GetFloat("far", 1000);
    v.background = f.GetColor("background", {0, 0, 0, 1});
    v.fogStart = f.GetFloat("fogStart", 0);
    v.fogEnd = f.GetFloat("fogEnd", 0);
    // A fogEnd of 0, the default, skips the order check, so a fogStart of 10 alone is accepted;
    // with a fogEnd of 5 as well it fails.
    if (v.fogEnd != 0 && v.fogEnd <= v.fogStart) f.Fail("fogEnd", "needs fogStart < fogEnd");
    if (v.fieldOfView <= 0 || v.fieldOfView >= 180) f.Fail("fieldOfView", "must be in (0, 180)");
    if (v.orthographicSize <= 0) f.Fail("orthographicSize", "must be above 0");
    if (v.nearClip <= 0 || v.farClip <= v.nearClip) f.Fail("far", "needs 0 < near < far");
    return [=](Object& self, Object&) { self.Add<Camera>(role, v); };
}

// Shared materials: { "type": "Materials", "materials": { "floor": { "_Color": "#88aaff" } } }
ComponentBuild ParseMaterials(const Fields& f) {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, Color>>>> defs;
    Fields all = f.GetObject("materials");
    for (const std::string& name : all.Keys()) {
        Fields props = all.GetObject(name);
        // The reference is used only within this pass of the loop: the next emplace_back on defs
        // may move the elements and leave it dangling.
        auto& def = defs.emplace_back(name, std::vector<std::pair<std::string, Color>>{});
        for (const std::string& prop : props.Keys())
            def.second.emplace_back(prop, props.GetColor(prop));
    }
    return [defs](Object& self, Object&) {
        auto& library = self.scene().Service<MaterialLibrary>();
        for (auto& [name, props] : defs) {
            auto material = library.Get(name);
            for (auto& [prop, color] : props)
                material->SetColor(prop, color);
        }
    };
}

// A mesh in a shared material ("material": name) or in a colour of its own ("color").
ComponentBuild ParseMeshRenderer(const Fields& f) {
    MeshKind kind = ReadChoice<MeshKind>(
        f, "mesh", "box",
        {{"box", MeshKind::Box}, {"sphere", MeshKind::Sphere}, {"sprite", MeshKind::Sprite}});
    // The default pass depends on the mesh, so kind has to be read before it.
    RenderPass pass = ReadPass(f, kind == MeshKind::Sprite ? "ui" : "world");
    std::string material = f.GetString("material", "");
    std::optional<Color> color;
    if (f.Has("color")) color = f.GetColor("color");
    if (material.empty() && !color) f.Fail("needs a \"material\" or a \"color\"");
    Vec3 offset = f.GetVec3("offset", {0, 0, 0});
    SpriteShape shape;
    shape.cornerRadius = f.GetFloat("cornerRadius", 0);
    shape.softness = f.GetFloat("softness", 0);
    shape.ring = f.GetFloat("ring", 0);
    if (shape.cornerRadius < 0 || shape.cornerRadius > 0.5f)
        f.Fail("cornerRadius", "must be 0..0.5");
    if (shape.softness < 0 || shape.softness > 0.5f) f.Fail("softness", "must be 0..0.5");
    if (shape.ring < 0 || shape.ring > 0.5f) f.Fail("ring", "must be 0..0.5");
    if (!shape.IsPlain() && kind != MeshKind::Sprite)
        f.Fail("cornerRadius", "only a sprite has a shape");
    return [=](Object& self, Object&) {
        // Without a name, a new Material is made on each run of the lambda, so two objects built
        // from the same data do not share one. With a name, the library's material is used, and a
        // colour given as well is set on the renderer afterwards.
        auto shared = material.empty() ? std::make_shared<Material>()
                                       : self.scene().Service<MaterialLibrary>().Get(material);
        auto& r = self.Add<MeshRenderer>(kind, shared, pass);
        r.SetOffset(offset);
        r.SetShape(shape);
        if (color) r.SetColor(*color);
    };
}

ComponentBuild ParseLabel(const Fields& f) {
    std::string text = f.GetString("text", "");
    float size = f.GetFloat("size", 1);
    Color color = f.GetColor("color", {1, 1, 1, 1});
    RenderPass pass = ReadPass(f, "ui");
    TextAlign align = ReadChoice<TextAlign>(
        f, "align", "center",
        {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
    if (size <= 0) f.Fail("size", "must be above 0");
    float maxWidth = f.GetFloat("maxWidth", 0);
    Vec3 offset = f.GetVec3("offset", {0, 0, 0});
    if (maxWidth < 0) f.Fail("maxWidth", "cannot be negative");
    Label::Outline outline;
    if (f.Has("outline")) {
        Fields o = f.GetObject("outline");
        outline.width = o.GetFloat("width");
        outline.color = o.GetColor("color", outline.color);
        // This offset belongs to the outline and hides the label's own until the block ends; the
        // lambda below captures the outer one. Only x and y are used, so a z given here has no
        // effect.
        Vec3 offset = o.GetVec3("offset", {0, 0, 0});
        outline.offset = {offset.x, offset.y};
        if (outline.width <= 0 || outline.width > 0.5f) o.Fail("width", "must be in (0, 0.5]");
    }
    return [=](Object& self, Object&) {
        auto& label = self.Add<Label>(text, size, color, pass);
        label.SetAlign(align);
        label.SetMaxWidth(maxWidth);
        label.SetOffset(offset);
        label.SetOutline(outline);
    };
}

// A whole capacity every frame at 60 frames per second.
constexpr float kParticleRatePerCapacity = 60;

ComponentBuild ParseParticleEffect(const Fields& f) {
    // The struct's own initial values serve as fallbacks, so a missing field keeps the default set
    // in ParticleSettings.
    ParticleSettings s;
    s.rate = f.GetFloat("rate", s.rate);
    s.burst = f.GetInt("burst", s.burst);
    s.lifetime = f.GetFloat("lifetime", s.lifetime);
    s.speed = f.GetFloat("speed", s.speed);
    s.spread = f.GetFloat("spread", s.spread);
    s.size = f.GetFloat("size", s.size);
    s.gravity = f.GetFloat("gravity", s.gravity);
    s.duration = f.GetFloat("duration", s.duration);
    s.playOnStart = f.GetBool("playOnStart", s.playOnStart);
    s.capacity = f.GetInt("capacity", s.capacity);
    s.startColor = f.GetColor("startColor", s.startColor);
    if (s.lifetime <= 0) f.Fail("lifetime", "must be above 0");
    // Checked before the burst and rate limits, which depend on capacity. The upper bound also
    // keeps maxRate at 4096 * 60 = 245760 or less, which converts to int without overflow in the
    // message.
    if (s.capacity < 1 || s.capacity > 4096) f.Fail("capacity", "must be 1..4096");
    if (s.rate < 0 || s.burst < 0) f.Fail("rate", "rate and burst cannot be negative");
    // Above these an effect shows nothing more (it holds `capacity` particles), but a frame
    // would spend unbounded time on the particles it cannot hold.
    if (s.burst > s.capacity)
        f.Fail("burst", "must be at most the effect's capacity (" + std::to_string(s.capacity) +
                            " particles)");
    const float maxRate = static_cast<float>(s.capacity) * kParticleRatePerCapacity;
    // Written as a negated <= so that a NaN rate is refused too: it gets past the negative test
    // above, since NaN < 0 is false. With a capacity of 100 the limit is 6000 particles per
    // second.
    if (!(s.rate <= maxRate))
        f.Fail("rate", "must be at most " + std::to_string(static_cast<int>(maxRate)) +
                           " particles per second (the effect's capacity of " +
                           std::to_string(s.capacity) + " renewed " +
                           std::to_string(static_cast<int>(kParticleRatePerCapacity)) +
                           " times a second)");
    return [=](Object& self, Object&) { self.Add<ParticleEffect>(s); };
}

ComponentBuild ParseSky(const Fields& f) {
    Color bottom = f.GetColor("bottom");
    Color top = f.GetColor("top");
    // Stays empty when the key is absent and is handed to the Sky that way, so a missing middle
    // colour remains distinct from any real one, black included.
    std::optional<Color> middle;
    if (f.Has("middle")) middle = f.GetColor("middle");
    return [=](Object& self, Object&) { self.Add<Sky>(bottom, top).middle = middle; };
}

} // namespace

void RegisterViewComponents(ComponentRegistry& registry) {
    registry.Add("Camera", ParseCamera, BuildPass::Parts);
    registry.Add("Materials", ParseMaterials, BuildPass::Parts);
    registry.Add("MeshRenderer", ParseMeshRenderer, BuildPass::Parts);
    registry.Add("Label", ParseLabel, BuildPass::Parts);
    registry.Add("ParticleEffect", ParseParticleEffect, BuildPass::Parts);
    registry.Add("Sky", ParseSky, BuildPass::Parts);
    // LineStrip reads no fields, so nothing in its data can fail here; the outer lambda only hands
    // back the builder.
    registry.Add(
        "LineStrip",
        [](const Fields&) -> ComponentBuild {
            return [](Object& self, Object&) { self.Add<LineStrip>(); };
        },
        BuildPass::Parts);
}

} // namespace engine
