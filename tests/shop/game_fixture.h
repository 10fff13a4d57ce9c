#pragma once
// The shipped game scene (support/game_scene.h) over an in-memory saved state the test fills
// first, launched, with taps where a player would press a button.
#include "menus/menu_controller.h"
#include "platform/core/log.h"
#include "platform/view/label.h"
#include "shop_fixture.h"
#include "support/game_scene.h"

#include <functional>
#include <optional>

namespace game::shoptest {

struct Game : test::GameScene {
    // `prepare` fills the saved state before the scene loads.
    explicit Game(const std::function<void(engine::Store&)>& prepare = {},
                  engine::Screen screen = {})
        : GameScene(Options(screen)) {
        engine::log::SetEchoToStderr(false);
        if (prepare) prepare(SavedState(scene));
        Load();
        Frames(1);
    }
    ~Game() { engine::log::SetEchoToStderr(true); }
    static test::GameSceneOptions Options(engine::Screen screen) {
        test::GameSceneOptions options;
        options.screen = screen;
        return options;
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
};

} // namespace game::shoptest
