#pragma once
// The shipped game scene (support/game_scene.h) with the shop, over a saved state the test owns,
// driven frame by frame.
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "shop/ball_shop.h"
#include "support/game_scene.h"
#include "support/log_capture.h"

#include <memory>
#include <string>
#include <vector>

namespace game::shoptest {

using engine::test::LogCapture;

struct ShopScene : test::GameScene {
    // 1/64 s a frame (the fixture's): exact in binary, so tween and wait lengths land on whole
    // frames.
    explicit ShopScene(std::unique_ptr<engine::Store> saved = nullptr)
        : GameScene(Options(std::move(saved))) {
        SavedState(scene).SetWriteListener([this](std::string_view key, const auto&) {
            if (key == keys::ItemStatus.name) ++itemStatusWrites;
        });
    }

    static test::GameSceneOptions Options(std::unique_ptr<engine::Store> saved) {
        test::GameSceneOptions options;
        options.store = std::move(saved);
        return options;
    }
    std::vector<int32_t> Stored() { return store().Get(keys::ItemStatus, -1, 0); }
    GameController& gc() { return *GameController::gameCInstance; }
    BallShop& shop() { return *BallShop::ballShopInstance; }
    engine::Object& shopRoot() { return shop().object(); }

    // Every creation step runs; the first frame's first-run steps lay out the track and equip
    // the saved ball.
    void Build() { Load(); }
    void Launch() {
        Build();
        Frame();
    }
    void Frame(int count = 1) { Frames(count); }
    // What the main menu does each time it shows: enable the shop for an instant, ask it
    // whether something new waits, disable it again.
    bool MenuShows() {
        shopRoot().SetActive(true);
        bool mark = shop().NewItemAvailable();
        shopRoot().SetActive(false);
        return mark;
    }
    // Every object tagged "Player" that is not waiting to be destroyed, hidden or not.
    std::vector<engine::Object*> Balls() {
        std::vector<engine::Object*> balls;
        for (engine::Object* o : scene.Objects()) {
            if (o->CompareTag("Player") && !o->IsDestroyPending()) balls.push_back(o);
        }
        return balls;
    }
    engine::Object& Item(int i) { return *shopRoot().Find("Item" + std::to_string(i)); }
    int State(int i) { return shop().itemStatus.at(static_cast<size_t>(i)); }

    int itemStatusWrites = 0;
};

// "ItemStatus" as the shop writes it: 100 elements, these first.
inline std::vector<int32_t> Status(std::vector<int32_t> first) {
    first.resize(BallShop::kStoredItems, BallShop::kLocked);
    return first;
}

} // namespace game::shoptest
