#include "shop/ball_templates.h"

#include "effects/rotate.h"
#include "effects/trail_script.h"
#include "platform/core/physics.h"
#include "platform/view/line_strip.h"
#include "platform/view/particle_effect.h"
#include "run/game_controller.h"
#include "run/player.h"
#include "shop/template_nodes.h"

#include <array>
#include <optional>

namespace game {

namespace {

using engine::Color;
using engine::MeshKind;
using engine::Object;
using engine::TemplateNode;
using engine::Vec3;
using shopscene::Build;
using shopscene::Mesh;
using shopscene::Node;

constexpr size_t kPowerLevels = 7;
constexpr float kFloorBelowCentre = 1; // the floor's top lies this far below the ball's origin

enum class Extra { None, Ring, Moon, Star };

// How the power-level effects of a ball emit: the effect of level i emits
// `rate + i * rateStep` particles a second.
struct Emission {
    float rate, rateStep, speed, spread, size, gravity;
    Vec3 facing; // Euler degrees turning the effect's up axis (the emission axis)
};

struct BallLook {
    MeshKind shape;
    float size; // diameter or side
    Vec3 tilt;  // of the visible child
    Vec3 spin;  // degrees per second about the world axes, while a round runs
    Emission emission;
    std::optional<Color> trail;
    Extra extra;
};

constexpr Vec3 kUp{0, 0, 0};
constexpr Vec3 kBackwards{-90, 0, 0}; // up turned to -z: the way the track runs

const std::array<BallLook, kShopBallCount>& Looks() {
    static const std::array<BallLook, kShopBallCount> looks{{
        {MeshKind::Sphere,
         2.0f,
         {},
         {360, 0, 0},
         {10, 6, 1.5f, 180, 0.25f, 0, kUp},
         {},
         Extra::None},
        {MeshKind::Box, 1.7f, {}, {240, 0, 0}, {8, 5, 2.5f, 60, 0.35f, 3, kUp}, {}, Extra::None},
        {MeshKind::Sphere,
         1.6f,
         {},
         {420, 0, 0},
         {24, 8, 9, 12, 0.2f, 0, kBackwards},
         Color{1, 1, 1, 0.9f},
         Extra::None},
        {MeshKind::Sphere, 2.5f, {}, {200, 0, 0}, {6, 3, 1, 25, 0.5f, -1.5f, kUp}, {}, Extra::None},
        {MeshKind::Box,
         1.5f,
         {45, 0, 45},
         {0, 270, 0},
         {14, 6, 3.5f, 180, 0.18f, 0, kUp},
         {},
         Extra::None},
        {MeshKind::Sphere, 1.8f, {}, {0, 180, 0}, {10, 5, 2, 90, 0.22f, 0, kUp}, {}, Extra::Ring},
        {MeshKind::Sphere,
         1.7f,
         {},
         {0, 360, 0},
         {12, 6, 1.5f, 180, 0.3f, 0, kBackwards},
         {},
         Extra::Moon},
        {MeshKind::Sphere,
         1.9f,
         {},
         {300, 0, 0},
         {30, 10, 4, 18, 0.35f, -4, kUp},
         Color{1, 0.55f, 0.15f, 0.9f},
         Extra::None},
        {MeshKind::Box,
         1.4f,
         {0, 0, 45},
         {300, 300, 0},
         {20, 8, 6, 180, 0.2f, 0, kBackwards},
         Color{0.7f, 0.9f, 1, 0.9f},
         Extra::Star},
    }};
    return looks;
}

// The run controller's colour of a power level as a ball is made; white without one.
Color PowerLevelColor(size_t level) {
    const GameController* gc = GameController::gameCInstance;
    if (gc && level < gc->powerLevelColors.size()) return gc->powerLevelColors[level];
    return {1, 1, 1, 1};
}

// Children of the visible shape, in its unit space (its size is its scale). They keep their
// own colours: only the visible shape shows the power level.
std::vector<TemplateNode> Extras(const BallLook& look, engine::RenderPass pass) {
    switch (look.extra) {
    case Extra::None:
        return {};
    case Extra::Ring: {
        TemplateNode ring = Node("Ring", {}, {1.7f, 0.04f, 1.7f},
                                 {Mesh(MeshKind::Sphere, {0.95f, 0.8f, 0.45f, 1}, pass)});
        ring.rotation = engine::Quat::Euler({0, 0, 20});
        return {ring};
    }
    case Extra::Moon:
        return {Node("Moon", {0.85f, 0.15f, 0}, {0.32f, 0.32f, 0.32f},
                     {Mesh(MeshKind::Sphere, {0.35f, 0.38f, 0.45f, 1}, pass)})};
    case Extra::Star: {
        TemplateNode point =
            Node("Point", {}, {1, 1, 1}, {Mesh(MeshKind::Box, {1, 1, 1, 1}, pass)});
        point.rotation = engine::Quat::Euler({45, 45, 0});
        return {point};
    }
    }
    return {};
}

TemplateNode Visible(const BallLook& look) {
    Build colour = [](Object& self, Object&) {
        auto* renderer = self.Get<engine::MeshRenderer>();
        if (renderer) renderer->SetColor(PowerLevelColor(0));
    };
    const float s = look.size;
    TemplateNode visible =
        Node("Visible", {0, s / 2 - kFloorBelowCentre, 0}, {s, s, s},
             {Mesh(look.shape, {1, 1, 1, 1}), colour}, Extras(look, engine::RenderPass::World));
    visible.rotation = engine::Quat::Euler(look.tilt);
    return visible;
}

TemplateNode Effect(const Emission& e, size_t level) {
    engine::ParticleSettings s;
    s.rate = e.rate + e.rateStep * static_cast<float>(level);
    s.lifetime = 0.5f;
    s.speed = e.speed + 0.4f * static_cast<float>(level);
    s.spread = e.spread;
    s.size = e.size;
    s.gravity = e.gravity;
    s.capacity = 96;
    Build add = [s, level](Object& self, Object&) mutable {
        s.startColor = PowerLevelColor(level);
        self.Add<engine::ParticleEffect>(s);
    };
    TemplateNode effect = Node("PowerLevel" + std::to_string(level), {}, {1, 1, 1}, {add});
    effect.rotation = engine::Quat::Euler(e.facing);
    effect.active = false;
    return effect;
}

TemplateNode Trail(Color color, float width) {
    Build trail = [color, width](Object& self, Object&) {
        self.Add<engine::LineStrip>();
        TrailScript& t = self.Add<TrailScript>();
        t.lifetime = 0.12f;
        t.velocity = {0, 0, 150};
        t.startWidth = width;
        t.endWidth = 0;
        t.startColor = color;
        t.endColor = {color.r, color.g, color.b, 0};
    };
    return Node("Trail", {}, {1, 1, 1}, {trail});
}

// The parts are found by name once the whole tree exists. The spin is added to the visible
// child here, since the root's builds run before its children's.
Build WirePlayer(Vec3 spin) {
    return [spin](Object& self, Object& root) {
        engine::Collider::AddSphere(self, {}, 1, true);
        Player& player = self.Add<Player>();
        player.playerGO = root.handle();
        player.playerGOChild = root.Find("Visible");
        player.playerGOShadow = root.Find("Shadow");
        for (size_t i = 0;; ++i) {
            Object* effect = root.Find("PowerLevel" + std::to_string(i));
            if (!effect) break;
            player.particles.push_back(effect);
        }
        if (Object* visible = root.Find("Visible")) {
            Rotate& rotate = visible->Add<Rotate>();
            rotate.rotationV3 = spin;
            rotate.SetEnabled(false); // until a round starts
            player.rotateScript = &rotate;
        }
    };
}

TemplateNode Ball(const BallLook& look) {
    std::vector<TemplateNode> children{Visible(look)};
    const float shadow = look.size * 0.9f;
    children.push_back(Node("Shadow", {0, 0.02f - kFloorBelowCentre, 0}, {shadow, 0.02f, shadow},
                            {Mesh(MeshKind::Sphere, {0, 0, 0, 0.35f})}));
    for (size_t i = 0; i < kPowerLevels; ++i)
        children.push_back(Effect(look.emission, i));
    if (look.trail) children.push_back(Trail(*look.trail, look.size * 0.6f));
    TemplateNode root = Node("", {}, {1, 1, 1}, {WirePlayer(look.spin)}, std::move(children));
    root.tag = "Player";
    return root;
}

// The colour each ball wears in the shop's pictures; in play the power level colours it.
constexpr std::array<Color, kShopBallCount> kPictureColors{{
    {0.96f, 0.96f, 0.96f, 1},
    {0.98f, 0.42f, 0.36f, 1},
    {0.45f, 0.8f, 1, 1},
    {0.55f, 0.85f, 0.45f, 1},
    {0.55f, 0.95f, 0.95f, 1},
    {0.98f, 0.72f, 0.35f, 1},
    {0.7f, 0.55f, 0.95f, 1},
    {1, 0.5f, 0.2f, 1},
    {1, 0.88f, 0.3f, 1},
}};

} // namespace

engine::TemplateNode ShopBallPicture(int itemNo, float scale) {
    if (itemNo < 0 || itemNo >= kShopBallCount) return Node("Picture", {}, {1, 1, 1});
    const auto index = static_cast<size_t>(itemNo);
    const BallLook& look = Looks()[index];
    const float s = look.size * scale;
    TemplateNode picture = Node("Picture", {}, {s, s, s},
                                {Mesh(look.shape, kPictureColors[index], engine::RenderPass::Ui)},
                                Extras(look, engine::RenderPass::Ui));
    picture.rotation = engine::Quat::Euler(look.tilt + Vec3{-20, 25, 0});
    return picture;
}

std::string ShopBallTemplateName(int itemNo) {
    return "ShopBall" + std::to_string(itemNo);
}

void AddShopBallTemplates(engine::Scene& scene) {
    for (int i = 0; i < kShopBallCount; ++i) {
        engine::Template t{ShopBallTemplateName(i), Ball(Looks()[static_cast<size_t>(i)])};
        t.root.name = t.name;
        scene.AddTemplate(std::move(t));
    }
}

} // namespace game
