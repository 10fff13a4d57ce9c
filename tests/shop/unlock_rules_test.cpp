// The unlock rule of every item at its goal - 1, at its goal and beyond, with the progress bar
// and text a locked item shows.
#include "shop_fixture.h"

#include <gtest/gtest.h>

namespace game::shoptest {
namespace {

// Sets one counter on the game controller, asks the shop to evaluate an item, and compares the
// returned text, the bar, the status and the stored status with a table of goals. The first two
// tests walk that table and launch a fresh scene for each case, so an unlock in one case cannot
// leak into the next. The later tests cover a new install, item numbers outside the table,
// counters that must not unlock anything, and the two menu enablings it takes to show a picture.
struct Rule {
    int item;
    int GameController::*source;
    int goal;
    std::string suffix;
};

// Each source is a pointer to member, so one loop can write whichever counter drives the item. The
// suffix repeats the goal as text and must change with it.
const std::vector<Rule> kRules{
    {1, &GameController::bestScore, 50, "/50"},
    {2, &GameController::roundsPlayed, 50, "/50"},
    {3, &GameController::maxLevelReached, 3, "/3"},
    {4, &GameController::bestScore, 1000, "/1000"},
    {5, &GameController::roundsPlayed, 200, "/200"},
    {6, &GameController::maxLevelReached, 20, "/20"},
    {7, &GameController::bestScore, 7500, "/7500"},
    {8, &GameController::maxLevelReached, 50, "/50"},
};

// The fill is the bar's x scale, from 0 to 1. Item numbers index the shop's arrays directly.
float BarOf(ShopScene& s, int item) {
    return s.shop().percentageArray[static_cast<size_t>(item)]->LocalScale().x;
}
bool ContainerShown(ShopScene& s, int item) {
    return s.shop().percentageContainers[static_cast<size_t>(item)]->ActiveSelf();
}

TEST(UnlockRules, OneShortOfTheGoalShowsProgress) {
    for (const Rule& rule : kRules) {
        SCOPED_TRACE("item " + std::to_string(rule.item));
        ShopScene s;
        s.Launch();
        s.gc().*rule.source = rule.goal - 1;
        EXPECT_EQ(s.shop().CheckItemPercentage(rule.item),
                  std::to_string(rule.goal - 1) + rule.suffix);
        // Both sides are cast before dividing, since integer division would give 0. For item 1
        // this expects 49 / 50 = 0.98.
        EXPECT_FLOAT_EQ(BarOf(s, rule.item),
                        static_cast<float>(rule.goal - 1) / static_cast<float>(rule.goal));
        EXPECT_EQ(s.State(rule.item), BallShop::kLocked);
        EXPECT_TRUE(ContainerShown(s, rule.item));
        s.MenuShows();
        EXPECT_EQ(s.State(rule.item), BallShop::kLocked);
    }
}

TEST(UnlockRules, TheGoalAndBeyondUnlockAsNew) {
    for (const Rule& rule : kRules) {
        // Values past the goal prove the rule is "at least", not "equal": item 7 is tried at 7500,
        // 7501 and 75000.
        for (int value : {rule.goal, rule.goal + 1, rule.goal * 10}) {
            SCOPED_TRACE("item " + std::to_string(rule.item) + " at " + std::to_string(value));
            ShopScene s;
            s.Launch();
            s.gc().*rule.source = value;
            EXPECT_EQ(s.shop().CheckItemPercentage(rule.item), "");
            EXPECT_EQ(s.State(rule.item), BallShop::kNew);
            EXPECT_EQ(s.Stored().at(static_cast<size_t>(rule.item)), BallShop::kNew);
            EXPECT_FALSE(ContainerShown(s, rule.item));
            // The item was already unlocked by the check above, yet the menu still reports
            // something new.
            EXPECT_TRUE(s.MenuShows());
        }
    }
}

TEST(UnlockRules, FreshInstallShowsEmptyScoreBarsAndLevelOne) {
    ShopScene s;
    s.Launch();
    // Entry 0 is padding so that item numbers can be used as indexes.
    const std::vector<std::string> texts{"",      "0/50", "0/50",   "1/3", "0/1000",
                                         "0/200", "1/20", "0/7500", "1/50"};
    const std::vector<float> bars{0, 0, 0, 1.0f / 3, 0, 0, 1.0f / 20, 0, 1.0f / 50};
    for (int item = 1; item < 9; ++item) {
        SCOPED_TRACE("item " + std::to_string(item));
        EXPECT_EQ(s.shop().CheckItemPercentage(item), texts[static_cast<size_t>(item)]);
        EXPECT_FLOAT_EQ(BarOf(s, item), bars[static_cast<size_t>(item)]);
    }
}

TEST(UnlockRules, ItemsWithoutARuleAreNeverEvaluated) {
    ShopScene s;
    s.Launch();
    s.gc().bestScore = 100000;
    s.gc().roundsPlayed = 100000;
    s.gc().maxLevelReached = 100000;
    // The counters above exceed every goal, so an evaluation by mistake would show up as a change
    // from this copy.
    const std::vector<int32_t> before = s.shop().itemStatus;
    EXPECT_EQ(s.shop().CheckItemPercentage(0), "");
    EXPECT_EQ(s.shop().CheckItemPercentage(9), "");
    EXPECT_EQ(s.shop().CheckItemPercentage(-1), "");
    EXPECT_EQ(s.shop().itemStatus, before);
}

TEST(UnlockRules, GemsAndTheEndlessBestUnlockNothing) {
    ShopScene s;
    s.Launch();
    s.gc().gemCount = 100000;
    s.gc().bestScore_endless = 100000;
    EXPECT_FALSE(s.MenuShows());
    for (int item = 1; item < 9; ++item)
        EXPECT_EQ(s.State(item), BallShop::kLocked) << "item " << item;
}

// Several items unlock in one enabling; each is written as it unlocks. Their pictures show
// from the next enabling on.
TEST(UnlockRules, UnlockedItemsShowTheirPictureFromTheNextEnabling) {
    ShopScene s;
    s.Launch();
    s.gc().bestScore = 1000;
    // Counted as a difference, so writes made during launch don't matter. A score of 1000 meets
    // the goals 50 and 1000 but not 7500, hence two writes.
    const int writesBefore = s.itemStatusWrites;
    EXPECT_TRUE(s.MenuShows());
    EXPECT_EQ(s.itemStatusWrites - writesBefore, 2);
    EXPECT_EQ(s.State(1), BallShop::kNew);
    EXPECT_EQ(s.State(4), BallShop::kNew);
    EXPECT_EQ(s.State(7), BallShop::kLocked);
    EXPECT_TRUE(s.shop().questionMarkArray[4]->ActiveSelf());
    EXPECT_FALSE(s.shop().unlockableArray[4]->ActiveSelf());
    s.MenuShows();
    EXPECT_FALSE(s.shop().questionMarkArray[4]->ActiveSelf());
    EXPECT_TRUE(s.shop().unlockableArray[4]->ActiveSelf());
    EXPECT_TRUE(s.shop().questionMarkArray[7]->ActiveSelf());
}

} // namespace
} // namespace game::shoptest
