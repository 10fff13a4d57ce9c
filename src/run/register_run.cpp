/*
 * Turns the scene data of the run controller and the ball into components, in two phases. Parsing
 * reads and checks the fields and returns a build function; that function later adds the component
 * to an object and fills it in. References and templates stay unresolved between the phases,
 * because they can only be looked up once the objects and the scene are there. The controller's
 * data passes through three plain structs, each with its own reader and its own Apply overload.
 * One check spans both components, so it is put off until the scene can be searched.
 */
#include "run/register_run.h"

#include "effects/rotate.h"
#include "platform/data/fields.h"
#include "platform/view/material.h"
#include "run/game_controller.h"
#include "run/player.h"

#include <string>
#include <vector>

namespace game {
namespace {

using engine::ComponentBuild;
using engine::Fields;
using engine::Object;
using engine::ObjectRef;
using engine::TemplateRef;

// References as read from the data, not yet tied to objects; Apply resolves them against the root
// handed to the build function.
struct ControllerRefs {
    ObjectRef uiCam, leftLevelLabel, rightLevelLabel, scoreLabel, trackPercentageBar,
        speedParticles, reviveCountDownLabel, encouragingTextLabel, gameOverPercentageLabel,
        crossPromoT, levelSelectionButtonBG;
    std::vector<ObjectRef> floorShadowColorSprites, menuBtnSprites;
};

struct ControllerTemplates {
    TemplateRef floorTemplate, obstacleTemplate, obstacleTemplateLong, gemGO, finishGO,
        landingParticles, gameOverParticles, gameOverParticles2, finishPlayerParticles, plusOneGO,
        gemCollectParticles;
};

// Materials are kept as names here, since the library that holds them belongs to the scene and is
// reached only in Apply.
struct ControllerValues {
    float obstacleSpeed, startObstacleDistance, floorSpawnPosY, distanceForOnePoint, startTimescale;
    std::string floorMat, floorShadowMat, obstacleMat, skyBoxMat;
    std::vector<engine::Color> powerLevelColors;
    std::vector<ColorPackage> colorPackages;
    std::vector<std::string> encouragingString;
};

// The test is written as a negated comparison so that NaN is refused too: NaN > 0 is false, while
// NaN <= 0 would be false as well and let it through.
float Positive(const Fields& f, std::string_view key, float value) {
    if (!(value > 0)) f.Fail(key, "must be above 0");
    return value;
}

// Every reference has a fallback, null for the single ones and an empty list for the sprite lists,
// so a scene may leave out labels and sprites.
ControllerRefs ReadRefs(const Fields& f) {
    ControllerRefs r;
    r.uiCam = f.GetRef("uiCam", nullptr);
    r.leftLevelLabel = f.GetRef("leftLevelLabel", nullptr);
    r.rightLevelLabel = f.GetRef("rightLevelLabel", nullptr);
    r.scoreLabel = f.GetRef("scoreLabel", nullptr);
    r.trackPercentageBar = f.GetRef("trackPercentageBar", nullptr);
    r.speedParticles = f.GetRef("speedParticles", nullptr);
    r.reviveCountDownLabel = f.GetRef("reviveCountDownLabel", nullptr);
    r.encouragingTextLabel = f.GetRef("encouragingTextLabel", nullptr);
    r.gameOverPercentageLabel = f.GetRef("gameOverPercentageLabel", nullptr);
    r.crossPromoT = f.GetRef("crossPromoT", nullptr);
    r.levelSelectionButtonBG = f.GetRef("levelSelectionButtonBG", nullptr);
    r.floorShadowColorSprites = f.GetRefs("floorShadowColorSprites", {});
    r.menuBtnSprites = f.GetRefs("menuBtnSprites", {});
    return r;
}

// The track's templates are required; the effects may be left out.
ControllerTemplates ReadTemplates(const Fields& f) {
    ControllerTemplates t;
    t.floorTemplate = f.GetTemplate("floorTemplate");
    t.obstacleTemplate = f.GetTemplate("obstacleTemplate");
    t.obstacleTemplateLong = f.GetTemplate("obstacleTemplateLong");
    t.gemGO = f.GetTemplate("gemGO");
    t.finishGO = f.GetTemplate("finishGO");
    t.landingParticles = f.GetTemplate("landingParticles", nullptr);
    t.gameOverParticles = f.GetTemplate("gameOverParticles", nullptr);
    t.gameOverParticles2 = f.GetTemplate("gameOverParticles2", nullptr);
    t.finishPlayerParticles = f.GetTemplate("finishPlayerParticles", nullptr);
    t.plusOneGO = f.GetTemplate("plusOneGO", nullptr);
    t.gemCollectParticles = f.GetTemplate("gemCollectParticles", nullptr);
    return t;
}

// A theme is an array of five colours, in the order floor, floor shadow, obstacle, camera,
// camera top.
std::vector<ColorPackage> ReadThemes(const Fields& f) {
    std::vector<ColorPackage> themes;
    // Themes keep the order of the data, which is the level order; sorting or skipping entries
    // would give levels other colours.
    for (const Fields& theme : f.GetList("colorPackages")) {
        std::vector<Fields> c = theme.Items();
        if (c.size() != 5)
            theme.Fail("a colour theme is five colours: floor, floor shadow, "
                       "obstacle, camera, camera top");
        // Colours are matched to the members of ColorPackage by position alone, so reordering
        // those members would silently swap colours.
        themes.push_back(
            {c[0].AsColor(), c[1].AsColor(), c[2].AsColor(), c[3].AsColor(), c[4].AsColor()});
    }
    if (themes.empty()) f.Fail("colorPackages", "needs at least one colour theme");
    return themes;
}

// floorSpawnPosY, distanceForOnePoint and startTimescale have defaults. The lists of colours,
// themes and texts must each hold at least one entry.
ControllerValues ReadValues(const Fields& f) {
    ControllerValues v;
    v.obstacleSpeed = Positive(f, "obstacleSpeed", f.GetFloat("obstacleSpeed"));
    v.startObstacleDistance =
        Positive(f, "startObstacleDistance", f.GetFloat("startObstacleDistance"));
    v.floorSpawnPosY = f.GetFloat("floorSpawnPosY", -1.75f);
    // The default passes through the same check as a given value; being a distance per point, it
    // has to stay above 0.
    v.distanceForOnePoint =
        Positive(f, "distanceForOnePoint", f.GetFloat("distanceForOnePoint", 100));
    v.startTimescale = f.GetFloat("startTimescale", 1);
    v.floorMat = f.GetString("floorMat");
    v.floorShadowMat = f.GetString("floorShadowMat");
    v.obstacleMat = f.GetString("obstacleMat");
    v.skyBoxMat = f.GetString("skyBoxMat");
    v.powerLevelColors = f.GetColors("powerLevelColors");
    if (v.powerLevelColors.empty()) f.Fail("powerLevelColors", "needs a colour per power level");
    v.colorPackages = ReadThemes(f);
    v.encouragingString = f.GetStrings("encouragingString");
    if (v.encouragingString.empty()) f.Fail("encouragingString", "needs at least one text");
    return v;
}

// Yields one handle per reference in the same order. The ball's effects depend on this, as their
// index is the power level.
std::vector<engine::Handle> Resolve(const std::vector<ObjectRef>& refs, Object& root) {
    std::vector<engine::Handle> out;
    for (const ObjectRef& ref : refs)
        out.push_back(ref.ResolveHandle(root));
    return out;
}

void Apply(GameController& gc, const ControllerRefs& r, Object& root) {
    gc.uiCam = r.uiCam.ResolveHandle(root);
    gc.leftLevelLabel = r.leftLevelLabel.ResolveHandle(root);
    gc.rightLevelLabel = r.rightLevelLabel.ResolveHandle(root);
    gc.scoreLabel = r.scoreLabel.ResolveHandle(root);
    gc.trackPercentageBar = r.trackPercentageBar.ResolveHandle(root);
    gc.speedParticles = r.speedParticles.ResolveHandle(root);
    gc.reviveCountDownLabel = r.reviveCountDownLabel.ResolveHandle(root);
    gc.encouragingTextLabel = r.encouragingTextLabel.ResolveHandle(root);
    gc.gameOverPercentageLabel = r.gameOverPercentageLabel.ResolveHandle(root);
    gc.crossPromoT = r.crossPromoT.ResolveHandle(root);
    gc.levelSelectionButtonBG = r.levelSelectionButtonBG.ResolveHandle(root);
    gc.floorShadowColorSprites = Resolve(r.floorShadowColorSprites, root);
    gc.menuBtnSprites = Resolve(r.menuBtnSprites, root);
}

// Templates are looked up in the scene, whereas the object references are resolved from the root.
void Apply(GameController& gc, const ControllerTemplates& t, const engine::Scene& scene) {
    gc.floorTemplate = t.floorTemplate.Get(scene);
    gc.obstacleTemplate = t.obstacleTemplate.Get(scene);
    gc.obstacleTemplateLong = t.obstacleTemplateLong.Get(scene);
    gc.gemGO = t.gemGO.Get(scene);
    gc.finishGO = t.finishGO.Get(scene);
    gc.landingParticles = t.landingParticles.Get(scene);
    gc.gameOverParticles = t.gameOverParticles.Get(scene);
    gc.gameOverParticles2 = t.gameOverParticles2.Get(scene);
    gc.finishPlayerParticles = t.finishPlayerParticles.Get(scene);
    gc.plusOneGO = t.plusOneGO.Get(scene);
    gc.gemCollectParticles = t.gemCollectParticles.Get(scene);
}

void Apply(GameController& gc, const ControllerValues& v, engine::Scene& scene) {
    gc.obstacleSpeed = v.obstacleSpeed;
    gc.startObstacleDistance = v.startObstacleDistance;
    gc.floorSpawnPosY = v.floorSpawnPosY;
    gc.distanceForOnePoint = v.distanceForOnePoint;
    gc.startTimescale = v.startTimescale;
    // The names are looked up in the scene's own library, so the controller works on the shared
    // materials instead of private ones.
    auto& materials = scene.Service<engine::MaterialLibrary>();
    gc.floorMat = materials.Get(v.floorMat);
    gc.floorShadowMat = materials.Get(v.floorShadowMat);
    gc.obstacleMat = materials.Get(v.obstacleMat);
    gc.skyBoxMat = materials.Get(v.skyBoxMat);
    gc.powerLevelColors = v.powerLevelColors;
    gc.colorPackages = v.colorPackages;
    gc.encouragingString = v.encouragingString;
}

// All reading happens before the build function is returned, so bad data is reported before any
// controller is added. The lambda captures by value because it runs after this function's locals
// are gone.
ComponentBuild ParseGameController(const Fields& f) {
    ControllerRefs refs = ReadRefs(f);
    ControllerTemplates templates = ReadTemplates(f);
    ControllerValues values = ReadValues(f);
    return [=](Object& self, Object& root) {
        auto& gc = self.Add<GameController>();
        Apply(gc, refs, root);
        Apply(gc, templates, self.scene());
        Apply(gc, values, self.scene());
    };
}

// The ball's parts, by paths inside the ball's template; the spin is the `Rotate` on the object
// `rotateScript` names.
ComponentBuild ParsePlayer(const Fields& f) {
    ObjectRef ball = f.GetRef("playerGO", nullptr);
    ObjectRef child = f.GetRef("playerGOChild");
    ObjectRef shadow = f.GetRef("playerGOShadow");
    std::vector<ObjectRef> particles = f.GetRefs("particles");
    if (particles.empty()) f.Fail("particles", "needs one effect per power level");
    // Parsing the ball cannot see the controller's colours, so the comparison waits for the scene.
    // Only the effect count is captured, and the result is the complaint, or an empty text if
    // there is none.
    f.CheckInScene("particles", [count = particles.size()](engine::Scene& scene) -> std::string {
        for (Object* o : scene.Objects()) {
            const GameController* gc = o->Get<GameController>();
            // Fewer effects than colours are accepted: with 3 colours, 2 or 3 effects pass and 4
            // are refused. Objects without a controller are skipped.
            if (!gc || count <= gc->powerLevelColors.size()) continue;
            return "has " + std::to_string(count) + " effects but the run controller's " +
                   "powerLevelColors only " + std::to_string(gc->powerLevelColors.size()) +
                   " colours (one effect per power level)";
        }
        return {};
    });
    ObjectRef spin = f.GetRef("rotateScript", nullptr);
    return [=](Object& self, Object& root) {
        auto& player = self.Add<Player>();
        // Without a playerGO in the data, the root of the ball's template is the ball.
        player.playerGO = ball.IsSet() ? ball.ResolveHandle(root) : root.handle();
        player.playerGOChild = child.ResolveHandle(root);
        player.playerGOShadow = shadow.ResolveHandle(root);
        player.particles = Resolve(particles, root);
        // The spin ends up null in two cases, when no object is named and when the named one has
        // no Rotate; users of rotateScript must allow for both.
        Object* spinner = spin.IsSet() ? spin.Resolve(root) : nullptr;
        player.rotateScript = spinner ? spinner->Get<Rotate>() : nullptr;
    };
}

} // namespace

// The strings are the type names that scene data uses, so changing one breaks the scenes that name
// it. Only the parsers are handed over here; no data is read yet.
void RegisterRun(engine::ComponentRegistry& registry) {
    registry.Add("GameController", ParseGameController);
    registry.Add("Player", ParsePlayer);
}

} // namespace game
