// The shop the way a player reaches it: the whole scene with the menus, taps at screen points
// through the menu's tap dispatch, from the main menu into the shop and back, and the shop
// button's new-item mark.
#include "game_fixture.h"

#include <gtest/gtest.h>

namespace game::shoptest {
namespace {

TEST(ShopFlow, IntoTheShopSeeARequirementEquipAndBack) {
    Game g([](engine::Store& saved) { saved.Set(keys::RoundsPlayed, 200); }); // 2 and 5 unlock
    engine::Object& shop = g.shop().object();
    EXPECT_FALSE(shop.ActiveSelf());
    ASSERT_TRUE(g.OpenShop());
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

// The shop button's new-item mark, as the main menu sets it each time it shows: on while a ball
// is newly unlocked, still on after another ball is equipped, gone once that ball is.
TEST(ShopFlow, TheShopButtonMarksANewBallUntilItIsEquipped) {
    auto mark = [] { return MenuController::menuCInstance->shopExclamation->ActiveSelf(); };
    {
        Game fresh;
        EXPECT_FALSE(mark()) << "nothing new on a fresh install";
    }
    Game g([](engine::Store& saved) { saved.Set(keys::MaxLevelReached, 3); }); // 3 unlocks
    EXPECT_EQ(g.shop().itemStatus[3], BallShop::kNew);
    EXPECT_TRUE(mark());
    ASSERT_TRUE(g.OpenShop());
    ASSERT_TRUE(g.Tap("Item0"));
    ASSERT_TRUE(g.Tap("BackButton"));
    EXPECT_TRUE(mark()) << "another ball equipped: item 3 is still new";
    ASSERT_TRUE(g.OpenShop());
    ASSERT_TRUE(g.Tap("Item3"));
    ASSERT_TRUE(g.Tap("BackButton"));
    EXPECT_FALSE(mark());
    EXPECT_EQ(g.shop().itemStatus[3], BallShop::kEquipped);
}

} // namespace
} // namespace game::shoptest
