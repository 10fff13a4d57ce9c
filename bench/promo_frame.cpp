// The main menu's frame with the desktop's promotion square over it (found a clear place again
// every frame) against the same frame without it, on the shipped scene.
//
//   bench_promo_frame [benchmark flags]
#include "ads/cross_promo_view.h"
#include "app/game_components.h"
#include "menus/menu_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/device/devices.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// The constructor does all the set-up, so a benchmark that holds one times nothing but frames.
// Each Menu loads the shipped assets into a scene of its own.
struct Menu {
    explicit Menu(bool square) : clock(1.0 / 60) {
        engine::log::SetEchoToStderr(false);
        std::filesystem::path assets = GAME_ASSETS_DIR;
        scene.Service<engine::Settings>() = engine::Settings::Load(assets / "settings.json");
        engine::DesktopBridge::Options options;
        options.draws = true;
        engine::InstallBridge(scene, std::make_unique<engine::DesktopBridge>(scene, options));
        engine::ComponentRegistry registry;
        game::RegisterGameComponents(registry);
        engine::SceneLoader(scene, registry).LoadAssets(assets);
        game::CrossPromoView::Init(scene);
        // These 60 fixed steps make one second of scene time before the menu is toggled.
        // menuCInstance is used below without a null check, so it has to be set by now.
        for (int i = 0; i < 60; ++i)
            scene.RunFrame(clock);
        game::MenuController::menuCInstance->ToggleMainMenu(true);
        // Both cases load and initialise the promotion view alike, and only the baseline hides it,
        // so the difference between them is the cost of showing it.
        if (!square) game::CrossPromoView::Instance()->HideMRec();
        for (int i = 0; i < 60; ++i)
            scene.RunFrame(clock);
    }
    engine::Scene scene;
    engine::FixedClock clock;
};

// The library may call this several times while it settles on an iteration count, building a new
// Menu each time; only the loop is timed.
void BM_MainMenuFrame(benchmark::State& state) {
    Menu menu(state.range(0) != 0);
    for (auto _ : state)
        menu.scene.RunFrame(menu.clock);
    state.SetLabel(state.range(0) ? "with the square" : "without (baseline)");
}
BENCHMARK(BM_MainMenuFrame)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
