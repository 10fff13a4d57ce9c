// The shop the way a player reaches it: the whole scene with the menus, taps at screen points
// through the menu's tap dispatch, from the main menu into the shop and back.
#include "menus/menu_controller.h"
#include "menus/menu_scene.h"
#include "platform/view/label.h"
#include "shop_fixture.h"

#include <gtest/gtest.h>

namespace game::shoptest {
namespace {

struct Game {
    Game() {
        engine::log::SetEchoToStderr(false);
        InstallSavedState(scene, engine::Store::InMemory());
        SavedState(scene).Set(keys::RoundsPlayed, 200); // items 2 and 5 wait to unlock
        BuildRunSceneWithMenus(scene);
        Frames(1);
    }
    ~Game() { engine::log::SetEchoToStderr(true); }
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
    BallShop& shop() { return *BallShop::ballShopInstance; }
    std::string TextOf(engine::Handle h) { return h->Get<engine::Label>()->Text(); }

    engine::Scene scene;
    engine::FixedClock clock{1.0 / 64};
};

TEST(ShopFlow, IntoTheShopSeeARequirementEquipAndBack) {
    Game g;
    engine::Object& shop = g.shop().object();
    EXPECT_FALSE(shop.ActiveSelf());
    ASSERT_TRUE(g.Tap("SettingsBtn")); // the shop button is in the settings column
    ASSERT_TRUE(g.Tap("ShopBtn"));
    ASSERT_TRUE(shop.ActiveSelf());
    EXPECT_EQ(shop.LocalPosition().x, 0);
    EXPECT_EQ(g.shop().itemStatus[2], BallShop::kNew);
    EXPECT_EQ(g.shop().itemStatus[5], BallShop::kNew);

    ASSERT_TRUE(g.Tap("Item1"));
    EXPECT_TRUE(g.shop().requirementPopup->ActiveSelf());
    EXPECT_EQ(g.TextOf(g.shop().requirementPopupLabel), "BEST SCORE OF 50");
    EXPECT_EQ(g.TextOf(g.shop().requirementPopupLabel2), "0/50");
    EXPECT_FALSE(MenuController::menuCInstance->ScreenPointOf("Item5")); // behind the popup
    ASSERT_TRUE(g.Tap("Blocker"));
    EXPECT_FALSE(g.shop().requirementPopup->ActiveSelf());

    ASSERT_TRUE(g.Tap("Item5"));
    g.Frames(1);
    std::vector<engine::Object*> balls = g.scene.FindAllWithTag("Player");
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->Name(), "ShopBall5");
    EXPECT_EQ(SavedState(g.scene).Get(keys::ItemStatus, -1, 0).at(5), BallShop::kEquipped);

    ASSERT_TRUE(g.Tap("BackButton"));
    EXPECT_FALSE(shop.ActiveSelf());
    EXPECT_EQ(shop.LocalPosition().x, -25);
    EXPECT_TRUE(MenuController::menuCInstance->ScreenPointOf("SettingsBtn")); // the menu is back
}

} // namespace
} // namespace game::shoptest
