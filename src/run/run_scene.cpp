/*
 * Builds the run's scene in code: first the templates for track, effects and ball, then, inside
 * one load, the controller, cameras, labels and the ball itself. A template is a tree of nodes
 * carrying build functions, which run on an object made from it; the small helpers at the top
 * return such functions. Templates, materials and child objects are found again by name, so a name
 * used in one function has to match its lookup in another. The controller receives handles and
 * template pointers as the parts are made, which is why the templates have to come first.
 */
#include "run/run_scene.h"

#include "platform/core/physics.h"
#include "platform/core/tweens.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "platform/view/material.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "platform/view/sky.h"
#include "run/game_controller.h"
#include "run/player.h"

#include <string>
#include <utility>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::TemplateNode;
using engine::Vec3;

// Sets how many "PowerLevel" children the ball gets and how many the player looks up.
// PowerLevelColors must hold at least this many colours, because AddBallTemplate indexes it with
// each level.
constexpr int kPowerLevels = 7;

// SetControllerValues asks the library for "Floor", "FloorShadow" and "Obstacle" again to hand
// them to the controller, so those names must stay the same in both places.
std::shared_ptr<engine::Material> SharedMaterial(engine::Scene& scene, std::string_view name,
                                                 Color color) {
    auto material = scene.Service<engine::MaterialLibrary>().Get(name);
    material->SetColor(color);
    return material;
}

using Build = std::function<void(Object& self, Object& root)>;

using engine::Node;

// The offset moves the mesh against the object's pivot. A unit box with an offset of 0.5 along z
// runs from 0 to 1 instead of from -0.5 to 0.5, so scaling z stretches it forward only.
Build Mesh(engine::MeshKind kind, std::shared_ptr<engine::Material> material, Vec3 offset = {}) {
    return [kind, material, offset](Object& self, Object&) {
        self.Add<engine::MeshRenderer>(kind, material).SetOffset(offset);
    };
}

Build Box(Vec3 center, Vec3 size) {
    return [center, size](Object& self, Object&) { engine::Collider::AddBox(self, center, size); };
}

// Effects leave by themselves: a plain value tween on the object destroys it when it ends.
Build ExpireAfter(float seconds) {
    // The tween's value goes nowhere, as its callback is null; only its length matters. The
    // completion step keeps a handle instead of a reference to the object, so it holds nothing
    // that could dangle if the object goes earlier.
    return [seconds](Object& self, Object&) {
        engine::Scene& scene = self.scene();
        engine::Handle handle = self.handle();
        scene.tweens().Value(self, 0, 1, seconds, nullptr).OnComplete([&scene, handle] {
            scene.Destroy(handle);
        });
    };
}

// With a rate of 0 all particles come from the burst, and the capacity equals the count so that
// the whole burst fits. A particle is gone at the latest 0.1 + 0.7 = 0.8 seconds after the start,
// so the expiry given beside it should be longer; the shortest in use is 1. Everything is captured
// by value because the function runs long after this call has returned.
Build Burst(int count, float speed, float size, float gravity, Color color) {
    return [=](Object& self, Object&) {
        engine::ParticleSettings s;
        s.rate = 0;
        s.burst = count;
        s.lifetime = 0.7f;
        s.speed = speed;
        s.size = size;
        s.gravity = gravity;
        s.duration = 0.1f;
        s.capacity = count;
        s.startColor = color;
        self.Add<engine::ParticleEffect>(s);
    };
}

engine::Template Make(std::string name, TemplateNode root) {
    // The node copies the name before the next line moves it away.
    root.name = name;
    return engine::Template{std::move(name), std::move(root)};
}

// The segment is the startObstacleDistance tuning value and becomes the z scale of the long
// obstacle, 225 by default.
void AddTrackTemplates(engine::Scene& scene, float segment) {
    auto floor = SharedMaterial(scene, "Floor", {1, 1, 1, 1});
    auto shadow = SharedMaterial(scene, "FloorShadow", {0.5f, 0.5f, 0.5f, 1});
    auto obstacle = SharedMaterial(scene, "Obstacle", {1, 0.3f, 0.3f, 1});
    auto gem = SharedMaterial(scene, "Gem", {0.3f, 0.95f, 1, 1});
    auto finish = SharedMaterial(scene, "Finish", {1, 1, 1, 1});
    // Floor tile: pivot at its near end, unit length along z (its z scale is its length).
    scene.AddTemplate(
        Make("floorTemplate",
             Node("", {}, {9, 1.5f, 1}, {Mesh(engine::MeshKind::Box, floor, {0, 0, 0.5f})},
                  {Node("Shadow", {0, -1.25f, 0}, {0.98f, 1.5f, 1},
                        {Mesh(engine::MeshKind::Box, shadow, {0, 0, 0.5f})})})));
    // Mesh and collider are centred on the pivot here, so this obstacle reaches 1 unit before and
    // behind its position, unlike the long one.
    TemplateNode normal =
        Node("", {}, {2, 2.4f, 2}, {Mesh(engine::MeshKind::Box, obstacle), Box({}, {1, 1, 1})});
    // Make receives a copy of the node, so a tag set after that call would not reach the template.
    // The same goes for the tags below.
    normal.tag = "Obstacle";
    scene.AddTemplate(Make("obstacleTemplate", normal));
    // Long obstacle: from its position forward over one segment, beside the gem row.
    TemplateNode lengthy =
        Node("", {}, {2, 2.4f, segment},
             {Mesh(engine::MeshKind::Box, obstacle, {0, 0, 0.5f}), Box({0, 0, 0.5f}, {1, 1, 1})});
    lengthy.tag = "Obstacle";
    scene.AddTemplate(Make("obstacleTemplateLong", lengthy));
    // Placed objects get the identity rotation: the gem's tilt sits on its visible child.
    TemplateNode facet = Node("Visible", {}, {1, 1, 1}, {Mesh(engine::MeshKind::Box, gem)});
    facet.rotation = engine::Quat::Euler({45, 45, 0});
    // The collider sits on the untilted parent, so it stays aligned with the track, and at 1.2 it
    // is a little larger than the visible box of 1.
    TemplateNode gemNode = Node("", {}, {1, 1, 1}, {Box({}, {1.2f, 1.2f, 1.2f})}, {facet});
    gemNode.tag = "Gem";
    scene.AddTemplate(Make("gemGO", gemNode));
    // The collider is larger than the strip that marks it: 12 wide against 9, so 1.5 further out
    // on each side, and 5 high, from 2.5 below the pivot to 2.5 above.
    TemplateNode line =
        Node("", {}, {1, 1, 1}, {Box({}, {12, 5, 1})},
             {Node("Strip", {0, -1.2f, 0}, {9, 0.1f, 2}, {Mesh(engine::MeshKind::Box, finish)})});
    line.tag = "Finish";
    scene.AddTemplate(Make("finishGO", line));
}

void AddEffectTemplates(engine::Scene& scene) {
    // The name given here is the one SetControllerValues looks up, and the expiry is added to
    // every effect so that none stays in the scene.
    auto effect = [&scene](std::string name, Build burst, float seconds) {
        scene.AddTemplate(Make(std::move(name),
                               Node("", {}, {1, 1, 1}, {std::move(burst), ExpireAfter(seconds)})));
    };
    effect("landingParticles", Burst(24, 4, 0.35f, 0, {1, 1, 1, 0.8f}), 1);
    effect("gameOverParticles", Burst(60, 9, 0.5f, 12, {1, 0.4f, 0.2f, 1}), 1.5f);
    effect("gameOverParticles2", Burst(30, 4, 0.9f, 4, {1, 1, 1, 0.7f}), 1.5f);
    effect("finishPlayerParticles", Burst(80, 10, 0.45f, 6, {1, 0.9f, 0.3f, 1}), 2);
    effect("gemCollectParticles", Burst(16, 5, 0.3f, 0, {0.3f, 0.95f, 1, 1}), 1);
    // The floating "+N" of a tap: rises and leaves.
    Build plusOne = [](Object& self, Object&) {
        // The level is read when the label is made, not when the template is, so at level 4 the
        // text is "+4". Without a controller it falls back to 1.
        GameController* gc = GameController::gameCInstance;
        int points = gc ? gc->currentLevel : 1;
        self.Add<engine::Label>("+" + std::to_string(points), 1.2f, Color{1, 1, 1, 1},
                                engine::RenderPass::World);
        // The rise takes 0.6 seconds, the same as the expiry below, so the label goes when it
        // reaches the top. From a local height of 2 it ends at 5.
        self.scene()
            .tweens()
            .MoveLocalY(self, self.LocalPosition().y + 3, 0.6f)
            .SetEase(engine::Ease::OutQuad);
    };
    scene.AddTemplate(Make("plusOneGO", Node("", {}, {1, 1, 1}, {plusOne, ExpireAfter(0.6f)})));
}

// One colour per power level, lowest first. The ball's effects and the controller's
// powerLevelColors both come from this list, so they agree, and ValidateRunScene rejects a ball
// with more effects than colours.
std::vector<Color> PowerLevelColors() {
    return {{1, 1, 1, 1},         {1, 0.95f, 0.4f, 1}, {1, 0.7f, 0.25f, 1}, {1, 0.4f, 0.3f, 1},
            {1, 0.35f, 0.75f, 1}, {0.7f, 0.4f, 1, 1},  {0.35f, 0.9f, 1, 1}};
}

void AddBallTemplate(engine::Scene& scene) {
    auto ball = SharedMaterial(scene, "Ball", {1, 1, 1, 1});
    auto shadow = SharedMaterial(scene, "BallShadow", {0, 0, 0, 0.35f});
    std::vector<TemplateNode> children;
    children.push_back(Node("Visible", {}, {2, 2, 2}, {Mesh(engine::MeshKind::Sphere, ball)}));
    children.push_back(Node("Shadow", {0, -0.98f, 0}, {1.8f, 0.02f, 1.8f},
                            {Mesh(engine::MeshKind::Sphere, shadow)}));
    std::vector<Color> colors = PowerLevelColors();
    for (int i = 0; i < kPowerLevels; ++i) {
        engine::ParticleSettings s;
        // Rate and speed grow with the level: level 0 emits 10 a second at speed 1.5, level 6
        // emits 46 at 4.5. With a lifetime of 0.5 seconds even level 6 has about 23 alive at once,
        // well within the capacity of 64.
        s.rate = 10.0f + 6.0f * static_cast<float>(i);
        s.lifetime = 0.5f;
        s.speed = 1.5f + 0.5f * static_cast<float>(i);
        s.size = 0.25f;
        s.capacity = 64;
        s.startColor = colors[static_cast<size_t>(i)];
        TemplateNode effect =
            Node("PowerLevel" + std::to_string(i), {}, {1, 1, 1},
                 {[s](Object& self, Object&) { self.Add<engine::ParticleEffect>(s); }});
        // All effects start switched off; the player gets their handles below and can turn on the
        // one it needs.
        effect.active = false;
        children.push_back(std::move(effect));
    }
    // Connects the player with the ball's parts by child name, so the children have to exist when
    // this runs and a renamed child has to be renamed here too. The effects are added in level
    // order, which makes the index in particles the power level.
    Build wire = [](Object& self, Object& root) {
        engine::Collider::AddSphere(self, {}, 1, true);
        auto& player = self.Add<Player>();
        player.playerGO = root.handle();
        player.playerGOChild = root.Find("Visible");
        player.playerGOShadow = root.Find("Shadow");
        for (int i = 0; i < kPowerLevels; ++i)
            player.particles.push_back(root.Find("PowerLevel" + std::to_string(i)));
    };
    TemplateNode root = Node("", {}, {1, 1, 1}, {wire}, std::move(children));
    root.tag = "Player";
    scene.AddTemplate(Make("Ball", std::move(root)));
}

// The helper fixes alpha at 1. The last two colours of the first theme are the ones AddCameras
// gives the sky, so change them together to keep the opening look in step.
std::vector<ColorPackage> Themes() {
    auto c = [](float r, float g, float b) { return Color{r, g, b, 1}; };
    return {
        {c(0.95f, 0.93f, 0.88f), c(0.62f, 0.55f, 0.48f), c(0.93f, 0.33f, 0.30f),
         c(0.98f, 0.80f, 0.60f), c(0.99f, 0.55f, 0.45f)},
        {c(0.90f, 0.96f, 0.98f), c(0.45f, 0.62f, 0.75f), c(0.20f, 0.45f, 0.85f),
         c(0.65f, 0.85f, 0.98f), c(0.35f, 0.60f, 0.95f)},
        {c(0.93f, 0.98f, 0.90f), c(0.45f, 0.65f, 0.42f), c(0.95f, 0.60f, 0.15f),
         c(0.75f, 0.92f, 0.65f), c(0.40f, 0.75f, 0.50f)},
        {c(0.98f, 0.92f, 0.96f), c(0.70f, 0.48f, 0.65f), c(0.55f, 0.25f, 0.75f),
         c(0.98f, 0.75f, 0.88f), c(0.80f, 0.50f, 0.90f)},
        {c(0.30f, 0.32f, 0.40f), c(0.16f, 0.17f, 0.24f), c(0.98f, 0.80f, 0.25f),
         c(0.12f, 0.14f, 0.22f), c(0.30f, 0.20f, 0.45f)},
        {c(0.99f, 0.96f, 0.85f), c(0.75f, 0.62f, 0.35f), c(0.20f, 0.70f, 0.65f),
         c(0.99f, 0.88f, 0.55f), c(0.98f, 0.65f, 0.30f)},
        {c(0.88f, 0.95f, 0.95f), c(0.35f, 0.60f, 0.60f), c(0.95f, 0.35f, 0.55f),
         c(0.55f, 0.85f, 0.82f), c(0.20f, 0.55f, 0.65f)},
        {c(0.96f, 0.90f, 0.88f), c(0.60f, 0.40f, 0.38f), c(0.25f, 0.30f, 0.40f),
         c(0.92f, 0.65f, 0.60f), c(0.55f, 0.35f, 0.50f)},
        {c(0.92f, 0.92f, 0.98f), c(0.50f, 0.50f, 0.72f), c(0.95f, 0.45f, 0.20f),
         c(0.75f, 0.75f, 0.95f), c(0.45f, 0.40f, 0.80f)},
        {c(0.97f, 0.97f, 0.97f), c(0.55f, 0.55f, 0.58f), c(0.15f, 0.15f, 0.18f),
         c(0.85f, 0.86f, 0.90f), c(0.55f, 0.60f, 0.70f)},
    };
}

// Returns the object and not its handle, so that a caller can still hide it before storing the
// handle. The text starts empty, and without a parent the label stands at the top level.
Object& MakeLabel(engine::Scene& scene, std::string name, Vec3 position, float size,
                  Object* parent = nullptr) {
    Object& o = scene.Create(std::move(name), parent);
    o.SetLocalPosition(position);
    o.Add<engine::Label>("", size, Color{1, 1, 1, 1});
    return o;
}

void AddCameras(engine::Scene& scene, GameController& gc) {
    Object& world = scene.Create("Main Camera");
    world.SetPosition({0, 13, -24.2f});
    world.SetRotation(engine::Quat::Euler({20, 0, 0}));
    engine::CameraView view;
    view.fieldOfView = 60;
    world.Add<engine::Camera>(engine::CameraRole::World, view);
    world.Add<engine::Sky>(Color{0.98f, 0.8f, 0.6f, 1}, Color{0.99f, 0.55f, 0.45f, 1});
    // As a child of the camera the effect keeps its place in view, 45 units ahead and 4 below,
    // wherever the camera moves.
    Object& streaks = scene.Create("SpeedParticles", &world);
    streaks.SetLocalPosition({0, -4, 45});
    engine::ParticleSettings s;
    s.rate = 40;
    s.lifetime = 0.6f;
    s.speed = 30;
    s.spread = 25;
    s.size = 0.15f;
    // Stays silent until it is started through the handle stored in speedParticles.
    s.playOnStart = false;
    streaks.SetLocalRotation(engine::Quat::Euler({-90, 0, 0}));
    streaks.Add<engine::ParticleEffect>(s);
    gc.speedParticles = streaks.handle();

    Object& ui = scene.Create("UI Camera");
    ui.SetPosition({0, 0, -10});
    engine::CameraView uiView;
    uiView.projection = engine::Projection::Orthographic;
    uiView.orthographicSize = 5;
    ui.Add<engine::Camera>(engine::CameraRole::Ui, uiView);
    gc.uiCam = ui.handle();
}

void AddLabels(engine::Scene& scene, GameController& gc) {
    gc.scoreLabel = MakeLabel(scene, "ScoreLabel", {0, 3.5f, 0}, 0.9f).handle();
    gc.leftLevelLabel = MakeLabel(scene, "LeftLevelLabel", {-2.25f, 4.3f, 0}, 0.3f).handle();
    gc.rightLevelLabel = MakeLabel(scene, "RightLevelLabel", {2.25f, 4.3f, 0}, 0.3f).handle();
    // The bar's left end is its pivot and its x scale is 0.1, so a fill scale of 38 is 3.8 units
    // wide and reaches from -1.9 to 1.9, between the two level labels.
    Object& bar = scene.Create("ProgressBar");
    bar.SetLocalPosition({-1.9f, 4.3f, 0});
    bar.SetLocalScale({0.1f, 0.12f, 1});
    Object& fill = scene.Create("Fill", &bar);
    // Starts empty. With the sprite's offset of 0.5 a growing x scale extends the fill to the
    // right instead of to both sides.
    fill.SetLocalScale({0, 1, 1});
    auto barMat = SharedMaterial(scene, "ProgressBar", {1, 1, 1, 0.9f});
    fill.Add<engine::MeshRenderer>(engine::MeshKind::Sprite, barMat, engine::RenderPass::Ui)
        .SetOffset({0.5f, 0, 0});
    gc.trackPercentageBar = fill.handle();
    Object& revive = MakeLabel(scene, "ReviveCountDownLabel", {0, 0.5f, 0}, 2);
    revive.SetActive(false);
    gc.reviveCountDownLabel = revive.handle();
    // The anchor carries position and scale, so the label inside can be moved or scaled around its
    // own origin without losing its place. Its size of 0.8 comes out as 0.48.
    Object& anchor = scene.Create("EncouragingAnchor");
    anchor.SetLocalPosition({0, 1.6f, 0});
    anchor.SetLocalScale({0.6f, 0.6f, 0.6f});
    Object& encouraging = MakeLabel(scene, "EncouragingTextLabel", {0, 0, 0}, 0.8f, &anchor);
    encouraging.SetActive(false);
    gc.encouragingTextLabel = encouraging.handle();
    gc.gameOverPercentageLabel =
        MakeLabel(scene, "GameOverPercentageLabel", {0, -1, 0}, 0.4f).handle();
}

// Needs the templates to be registered already, since the lookups below only find what has been
// added.
void SetControllerValues(engine::Scene& scene, GameController& gc) {
    gc.obstacleSpeed = scene.Tuning("obstacleSpeed", 5);
    // Name and default must match the read in BuildRunScene; otherwise long obstacles would no
    // longer be as long as the distance used here.
    gc.startObstacleDistance = scene.Tuning("startObstacleDistance", 225);
    gc.floorSpawnPosY = scene.Tuning("floorSpawnPosY", -1.75f);
    gc.distanceForOnePoint = scene.Tuning("distanceForOnePoint", 100);
    gc.startTimescale = scene.Tuning("startTimescale", 1);
    gc.floorTemplate = scene.FindTemplate("floorTemplate");
    gc.obstacleTemplate = scene.FindTemplate("obstacleTemplate");
    gc.obstacleTemplateLong = scene.FindTemplate("obstacleTemplateLong");
    gc.gemGO = scene.FindTemplate("gemGO");
    gc.finishGO = scene.FindTemplate("finishGO");
    gc.landingParticles = scene.FindTemplate("landingParticles");
    gc.gameOverParticles = scene.FindTemplate("gameOverParticles");
    gc.gameOverParticles2 = scene.FindTemplate("gameOverParticles2");
    gc.finishPlayerParticles = scene.FindTemplate("finishPlayerParticles");
    gc.gemCollectParticles = scene.FindTemplate("gemCollectParticles");
    gc.plusOneGO = scene.FindTemplate("plusOneGO");
    auto& materials = scene.Service<engine::MaterialLibrary>();
    gc.floorMat = materials.Get("Floor");
    gc.floorShadowMat = materials.Get("FloorShadow");
    gc.obstacleMat = materials.Get("Obstacle");
    // No SharedMaterial call sets a colour for this one; the opening sky colours are given to the
    // Sky component in AddCameras.
    gc.skyBoxMat = materials.Get("Sky");
    gc.powerLevelColors = PowerLevelColors();
    gc.colorPackages = Themes();
    gc.encouragingString = {"AWESOME!", "GREAT!", "KEEP GOING!", "AMAZING!", "HALF WAY THERE!"};
}

} // namespace

void BuildRunScene(engine::Scene& scene) {
    // Read before the templates are made because it shapes one of them. Tuning set after this call
    // no longer changes the long obstacle.
    float segment = scene.Tuning("startObstacleDistance", 225);
    AddTrackTemplates(scene, segment);
    AddEffectTemplates(scene);
    AddBallTemplate(scene);
    scene.BeginLoad();
    // Created before the ball, so that the controller's creation step comes first.
    Object& controllerObject = scene.Create("GameController");
    auto& gc = controllerObject.Add<GameController>();
    AddCameras(scene, gc);
    AddLabels(scene, gc);
    SetControllerValues(scene, gc);
    // The template pointer can be used unchecked because AddBallTemplate has just registered
    // "Ball".
    scene.Instantiate(*scene.FindTemplate("Ball"), {0, 0, 0}, {});
    scene.EndLoad();
}

} // namespace game
