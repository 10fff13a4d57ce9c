/*
 * Collects problems in the scene's values as text, one line each, and goes on after a finding so
 * that a single run lists them all. Only a missing controller ends it early, because the other
 * checks read from the controller.
 */
#include "run/run_validation.h"

#include "run/game_controller.h"
#include "run/player.h"

#include <utility>

namespace game {

namespace {

void Problem(std::string& out, const engine::Object& where, const std::string& what) {
    out += "run scene: object '" + where.Name() + "': " + what + "\n";
}

void CheckTemplates(const GameController& gc, std::string& out) {
    // Pairs each pointer with its name for the message. Only the track's templates are required; a
    // missing effect template is not reported.
    const std::pair<const char*, const engine::Template*> required[] = {
        {"floorTemplate", gc.floorTemplate},
        {"obstacleTemplate", gc.obstacleTemplate},
        {"obstacleTemplateLong", gc.obstacleTemplateLong},
        {"gemGO", gc.gemGO},
        {"finishGO", gc.finishGO}};
    for (const auto& [name, t] : required) {
        if (!t) Problem(out, gc.object(), std::string(name) + " names no template");
    }
}

void CheckController(const GameController& gc, std::string& out) {
    CheckTemplates(gc, out);
    if (gc.colorPackages.empty())
        Problem(out, gc.object(), "colorPackages is empty (at least one colour theme is needed)");
    if (gc.encouragingString.empty())
        Problem(out, gc.object(), "encouragingString is empty (at least one text is needed)");
}

void CheckBall(const Player& player, const GameController& gc, std::string& out) {
    if (player.particles.empty()) {
        Problem(out, player.object(), "particles is empty (one effect per power level is needed)");
    } else if (player.particles.size() > gc.powerLevelColors.size()) {
        // Each effect needs a colour at its own index: 8 effects with 7 colours are reported, 7
        // with 8 are accepted.
        Problem(out, player.object(),
                "particles has " + std::to_string(player.particles.size()) +
                    " effects but the run controller's powerLevelColors only " +
                    std::to_string(gc.powerLevelColors.size()) + " colours");
    }
}

} // namespace

std::string ValidateRunScene(engine::Scene& scene) {
    std::string out;
    const GameController* gc = nullptr;
    // The controller may come after a ball in the object list, so it is found in a pass of its
    // own. If there are several, the first counts.
    for (engine::Object* o : scene.Objects()) {
        if (!gc) gc = o->Get<GameController>();
    }
    if (!gc) return "run scene: no object carries the run controller (GameController)\n";
    CheckController(*gc, out);
    for (engine::Object* o : scene.Objects()) {
        if (const Player* player = o->Get<Player>()) CheckBall(*player, *gc, out);
    }
    return out;
}

} // namespace game
