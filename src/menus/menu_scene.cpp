/*
 * Builds the run and the shop in code, loads the menus' data over them inside one
 * BeginLoad/EndLoad pair, and then points the run controller at the menu objects. The linking
 * finds objects by path, so it has to follow the load.
 */
#include "menus/menu_scene.h"

#include "menus/register_menus.h"
#include "platform/data/core_components.h"
#include "platform/data/json_document.h"
#include "platform/data/scene_loader.h"
#include "platform/view/view_components.h"
#include "run/game_controller.h"
#include "run/run_scene.h"
#include "shop/shop_scene.h"

#include <string>

namespace game {

namespace {

// The old object is destroyed while the field still refers to it; a field that is unset or stale
// just takes the new handle.
void Replace(engine::Scene& scene, engine::Handle& field, std::string_view menuPath) {
    if (engine::Object* old = field.Get()) scene.Destroy(*old);
    field = scene.Find(menuPath);
}

void LinkRunToMenus(engine::Scene& scene, GameController& gc) {
    Replace(scene, gc.scoreLabel, "ScoreAnchor/ScoreLabel");
    Replace(scene, gc.gameOverPercentageLabel, "GameOverScreen/ResultLabel");
    gc.levelSelectionButtonBG = scene.Find("LevelSelectionScreen/Backdrop");
    // Emptied first, so that the list holds just the frames found by this walk.
    gc.menuBtnSprites.clear();
    for (engine::Object* o : scene.Objects()) {
        // The parent is tested before its tag is read: a "Frame" at the top level has none and is
        // passed over.
        if (o->Name() == "Frame" && o->Parent() && o->Parent()->CompareTag("Button"))
            gc.menuBtnSprites.push_back(o->handle());
    }
}

} // namespace

void BuildRunSceneWithMenus(engine::Scene& scene, const std::filesystem::path& assetsDir) {
    engine::ComponentRegistry registry;
    engine::RegisterCoreComponents(registry);
    engine::RegisterViewComponents(registry);
    RegisterMenus(registry);
    std::filesystem::path file = assetsDir / "scene" / "menus.json";
    std::string shown = file.lexically_normal().string();
    scene.BeginLoad();
    BuildRunScene(scene);
    BuildShopScene(scene);
    engine::SceneLoader(scene, registry)
        .Load({{shown, engine::JsonDocument::ReadText(file, shown)}});
    if (engine::Object* controller = scene.Find("GameController")) {
        if (auto* gc = controller->Get<GameController>()) LinkRunToMenus(scene, *gc);
    }
    scene.EndLoad();
}

} // namespace game
