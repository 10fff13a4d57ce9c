/*
 * Applies the start options to a loaded scene. Options and scene values are checked before
 * anything is touched, then mode and level are set on the controller, and last come the objects
 * that play or press buttons unattended. The distance query uses the same controller lookup.
 */
#include "run/run_setup.h"

#include "menus/menu_controller.h"
#include "run/autoplay.h"
#include "run/game_controller.h"
#include "run/menu_autoplay.h"
#include "run/round_starter.h"
#include "run/run_validation.h"

namespace game {

namespace {
GameController* ControllerOf(engine::Scene& scene) {
    GameController* gc = GameController::gameCInstance;
    return gc && &gc->scene() == &scene ? gc : nullptr;
}

std::string CheckOptions(const RunOptions& options) {
    std::string out;
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(options.autoplayMiss >= 0 && options.autoplayMiss <= 1))
        out += "--autoplay-miss: " + std::to_string(options.autoplayMiss) +
               " is not between 0 and 1\n";
    // Zero passes, as it means that no level was chosen.
    if (options.level < 0) out += "--level: " + std::to_string(options.level) + " is below 1\n";
    if (options.level > 0 && options.endless) out += "--level and --endless exclude each other\n";
    return out;
}
} // namespace

std::string ConfigureRun(engine::Scene& scene, const RunOptions& options) {
    // Both checks run before returning, so one call reports all their problems together.
    std::string errors = CheckOptions(options) + ValidateRunScene(scene);
    if (!errors.empty()) return errors;
    GameController* controller = ControllerOf(scene);
    if (!controller) return "run scene: the run controller has not been created yet\n";
    GameController& gc = *controller;
    if (options.endless) {
        // As the menu's mode switch does (its label too, when the menus are there): endless
        // scoring, and level 1 as every endless reset.
        MenuController* menu = MenuController::menuCInstance;
        if (menu && &menu->scene() == &scene) {
            menu->SetGameMode(1);
        } else {
            gc.SetEndlessMode(true);
        }
        gc.currentLevel = 1;
    } else if (options.level > 0) {
        gc.currentLevel = options.level;
    }
    // Has to follow the choice of mode and level, or the indicators would show the previous level.
    gc.SetLevelIndicators();
    if (options.autoplay)
        scene.Create("Autoplay").Add<Autoplay>(options.autoplayMiss, options.seed);
    // Only one of the two gets to press the menu's buttons; with both options set, RoundStarter
    // does.
    if (options.start) {
        scene.Create("RoundStarter").Add<RoundStarter>(options.seed);
    } else if (options.autoplay) {
        // the bot taps its way through
        scene.Create("MenuAutoplay").Add<MenuAutoplay>(options.seed);
    }
    return {};
}

double CurrentDistance(engine::Scene& scene) {
    GameController* gc = ControllerOf(scene);
    return gc ? gc->distanceTravelled : 0.0;
}

} // namespace game
