#pragma once
// The whole game scene (run, menus, shop) over an in-memory saved state the test fills first,
// launched, with taps where a player would press a button.
#include "menus/menu_controller.h"
#include "menus/menu_scene.h"
#include "platform/core/log.h"
#include "platform/view/label.h"
#include "shop_fixture.h"

#include <functional>
#include <optional>

namespace game::shoptest {

struct Game {
    // `prepare` fills the saved state before the scene loads.
    explicit Game(const std::function<void(engine::Store&)>& prepare = {},
                  engine::Screen screen = {}) {
        engine::log::SetEchoToStderr(false);
        scene.screen() = screen;
        InstallSavedState(scene, engine::Store::InMemory());
        if (prepare) prepare(SavedState(scene));
        BuildRunSceneWithMenus(scene);
        Frames(1);
    }
    ~Game() { engine::log::SetEchoToStderr(true); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            scene.RunFrame(clock);
    }
    // A tap where a player would press the button, then half a second of frames. False when
    // no tap there would reach it.
    bool Tap(std::string_view button) {
        std::optional<engine::Vec2> at = MenuController::menuCInstance->ScreenPointOf(button);
        if (!at) return false;
        scene.input().FeedPointerDown(*at);
        Frames(32);
        return true;
    }
    // From the main menu into the shop: the shop button sits in the settings column.
    bool OpenShop() { return Tap("SettingsBtn") && Tap("ShopBtn"); }
    BallShop& shop() { return *BallShop::ballShopInstance; }
    std::string TextOf(engine::Handle h) { return h->Get<engine::Label>()->Text(); }

    engine::Scene scene;
    engine::FixedClock clock{1.0 / 64};
};

} // namespace game::shoptest
