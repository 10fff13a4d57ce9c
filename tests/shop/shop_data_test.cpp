// The shop's scene data: assets/scene/shop.json holds the same shop screen and the same nine
// balls as the shop built in code, part for part (places, tags, renderers, labels, colliders,
// effects, trails, spins, button bindings, the shop's and the balls' wiring), and a spoiled value
// in it is refused naming the file and the place.
#include "effects/rotate.h"
#include "effects/trail_script.h"
#include "menus/custom_button.h"
#include "menus/menu_scene.h"
#include "platform/core/log.h"
#include "platform/core/physics.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "platform/view/label.h"
#include "platform/view/line_strip.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "run/player.h"
#include "services/saved_state.h"
#include "shop/ball_shop.h"
#include "shop/ball_templates.h"

#include "services/game_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

namespace game {
namespace {

using engine::Object;
using Lines = std::vector<std::string>;

std::string N(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v == 0 ? 0.0 : static_cast<double>(v));
    return text;
}
std::string N(engine::Vec3 v) {
    return "(" + N(v.x) + "," + N(v.y) + "," + N(v.z) + ")";
}
std::string N(engine::Color c) {
    return "(" + N(c.r) + "," + N(c.g) + "," + N(c.b) + "," + N(c.a) + ")";
}
std::string N(engine::Quat q) {
    return "(" + N(q.x) + "," + N(q.y) + "," + N(q.z) + "," + N(q.w) + ")";
}

std::string PathOf(const Object* o) {
    if (!o) return "<none>";
    std::string path = o->Name();
    for (const Object* p = o->Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}
std::string PathOf(engine::Handle h) {
    return PathOf(h.Get());
}
std::string Paths(const std::vector<engine::Handle>& handles) {
    std::string out;
    for (engine::Handle h : handles)
        out += PathOf(h) + " ";
    return out;
}

std::string Describe(const engine::MeshRenderer& r) {
    return "mesh " + std::to_string(static_cast<int>(r.Kind())) + " pass " +
           std::to_string(static_cast<int>(r.Pass())) + " offset " + N(r.Offset()) + " color " +
           N(r.GetColor());
}
std::string Describe(const engine::Label& l) {
    return "label \"" + l.Text() + "\" " + N(l.Size()) + " " + N(l.GetColor()) + " pass " +
           std::to_string(static_cast<int>(l.Pass())) + " align " +
           std::to_string(static_cast<int>(l.Align()));
}
std::string Describe(const engine::Collider& c) {
    return "collider " + std::to_string(static_cast<int>(c.shape())) + " " + N(c.center()) + " " +
           N(c.size()) + (c.ReportsContacts() ? " reports" : "");
}
std::string Describe(const engine::ParticleEffect& e) {
    const auto& s = e.Settings();
    return "particles rate " + N(s.emissionRate) + " burst " + std::to_string(s.burst) + " life " +
           N(s.lifetime) + " speed " + N(s.speed) + " dir " + N(s.direction) + " spread " +
           N(s.spreadDegrees) + " gravity " + N(s.gravity) + " size " + N(s.startSize) + "/" +
           N(s.endSize) + " color " + N(s.startColor) + " max " + std::to_string(s.maxParticles) +
           (s.looping ? " loop" : "") + " cycle " + N(s.duration) +
           (e.IsPlaying() ? " playing" : "");
}
std::string Describe(const TrailScript& t) {
    return "trail " + N(t.lifetime) + " " + N(t.minimumVertexDistance) + " " + N(t.velocity) + " " +
           N(t.startWidth) + "/" + N(t.endWidth) + " " + N(t.startColor) + "/" + N(t.endColor);
}
std::string Describe(const CustomButton& b) {
    std::string out = "button";
    for (const engine::ButtonBinding& binding : b.myTapEvent) {
        Object* root = b.bindingRoot.Get();
        out += " " + binding.handler + "(" + std::to_string(binding.argument.index()) + ") -> " +
               PathOf(binding.target.Resolve(root ? *root : b.object()));
        if (const int* arg = std::get_if<int>(&binding.argument)) out += " " + std::to_string(*arg);
    }
    return out;
}
std::string Describe(const Player& p) {
    return "player " + PathOf(p.playerGO) + " " + PathOf(p.playerGOChild) + " " +
           PathOf(p.playerGOShadow) + " [" + Paths(p.particles) + "] spin " +
           PathOf(p.rotateScript ? &p.rotateScript->object() : nullptr);
}
std::string Describe(const BallShop& s) {
    std::string templates;
    for (const engine::Template* t : s.ballTemplates)
        templates += (t ? t->name : "<none>") + " ";
    std::string texts;
    for (const std::string& text : s.requirementStrings)
        texts += text + "|";
    return "shop " + templates + Paths(s.percentageContainers) + Paths(s.percentageArray) + texts +
           " " +
           Paths({s.requirementPopupLabel, s.requirementPopupLabel2, s.requirementPopup,
                  s.requirementBar, s.equipBG}) +
           Paths(s.unlockableArray) + Paths(s.questionMarkArray);
}

template <class T>
bool Add(Lines& out, const engine::Behaviour& b) {
    const T* part = dynamic_cast<const T*>(&b);
    if (part) out.push_back("  " + Describe(*part));
    return part != nullptr;
}

// Sorted: the order of the parts on one object changes nothing that shows (the code adds a
// ball's spin before its renderer, the data after it).
void DescribeParts(const Object& o, Lines& all) {
    Lines out;
    for (const auto& b : o.Behaviours()) {
        bool known = Add<engine::MeshRenderer>(out, *b) || Add<engine::Label>(out, *b) ||
                     Add<engine::Collider>(out, *b) || Add<engine::ParticleEffect>(out, *b) ||
                     Add<TrailScript>(out, *b) || Add<CustomButton>(out, *b) ||
                     Add<Player>(out, *b) || Add<BallShop>(out, *b);
        if (const auto* spin = dynamic_cast<const Rotate*>(b.get()))
            out.push_back("  rotate " + N(spin->rotationV3) + (spin->IsEnabled() ? " on" : ""));
        else if (!known)
            out.push_back(std::string("  ") + (dynamic_cast<const engine::LineStrip*>(b.get())
                                                   ? "line strip"
                                                   : typeid(*b).name()));
    }
    std::sort(out.begin(), out.end());
    all.insert(all.end(), out.begin(), out.end());
}

// The tree below `o`: each object with its place and parts, children in order.
void DescribeTree(const Object& o, Lines& out) {
    out.push_back(PathOf(&o) + " [" + o.Tag() + "]" + (o.ActiveSelf() ? "" : " inactive") + " at " +
                  N(o.LocalPosition()) + " turn " + N(o.LocalRotation()) + " scale " +
                  N(o.LocalScale()));
    DescribeParts(o, out);
    for (const Object* child : o.Children())
        DescribeTree(*child, out);
}

engine::ComponentRegistry Registry() {
    engine::ComponentRegistry registry;
    RegisterGameComponents(registry);
    return registry;
}

// The shop screen as it stands after the load, and a fresh copy of every ball, in one scene.
Lines ShopOf(engine::Scene& scene) {
    Lines out;
    DescribeTree(*scene.Find("BallShop"), out);
    for (int i = 0; i < kShopBallCount; ++i) {
        const engine::Template* t = scene.FindTemplate(ShopBallTemplateName(i));
        if (!t) {
            out.push_back("no template " + ShopBallTemplateName(i));
            continue;
        }
        DescribeTree(scene.Instantiate(*t, {0, 0, 0}, {}), out);
    }
    return out;
}

struct Scenes {
    Scenes() {
        engine::log::SetEchoToStderr(false);
        InstallSavedState(inCode, engine::Store::InMemory());
        InstallSavedState(fromData, engine::Store::InMemory());
    }
    ~Scenes() { engine::log::SetEchoToStderr(true); }
    engine::Scene inCode, fromData;
};

TEST(ShopData, TheShopsDataHoldsTheShopBuiltInCode) {
    Scenes s;
    BuildRunSceneWithMenus(s.inCode);
    Lines expected = ShopOf(s.inCode);
    engine::ComponentRegistry registry = Registry();
    engine::SceneLoader(s.fromData, registry).LoadAssets(GAME_ASSETS_DIR);
    Lines got = ShopOf(s.fromData);
    EXPECT_GT(expected.size(), 300u);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "line " << i;
}

std::string Shipped(const std::string& name) {
    std::string file = std::string(GAME_ASSETS_DIR) + "/scene/" + name;
    return engine::JsonDocument::ReadText(file, file);
}

TEST(ShopData, ASpoiledValueIsRefusedNamingFileAndPlace) {
    struct Case {
        std::string from, to, message;
    };
    const std::vector<Case> cases = {
        {"\"radius\": 1", "\"radius\": \"big\"",
         "shop.json: /templates/ShopBall0/components/0/radius: expected a number, got a string"},
        {"\"ShopBall8\"\n", "\"ShopBall9\"\n",
         "shop.json: /objects/0/components/0/ballTemplates/8: unknown template \"ShopBall9\""},
        {"\"rotateScript\": \"Visible\"", "\"rotateScript\": \"Spin\"",
         "shop.json: /templates/ShopBall0/components/1/rotateScript: no object \"Spin\" in "
         "template \"ShopBall0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string shop = Shipped("shop.json");
        size_t at = shop.find(c.from);
        ASSERT_NE(at, std::string::npos);
        shop.replace(at, c.from.size(), c.to);
        Scenes s;
        engine::ComponentRegistry registry = Registry();
        try {
            engine::SceneLoader(s.fromData, registry)
                .Load({{"run.json", Shipped("run.json")},
                       {"shop.json", shop},
                       {"menus.json", Shipped("menus.json")}});
            ADD_FAILURE() << "loaded";
        } catch (const engine::LoadError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace game
