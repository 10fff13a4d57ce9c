// Loading "ItemStatus": the fresh install, what a stored array that cannot be trusted turns into,
// when the array is written back, and the equipped ball across a relaunch.
#include "shop_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace game::shoptest {
namespace {

using S = BallShop;

TEST(ItemStatus, FreshInstallEquipsTheStartingBallAndWritesItBack) {
    ShopScene s;
    s.Launch();
    EXPECT_EQ(s.Stored(), Status({S::kEquipped}));
    std::vector<engine::Object*> balls = s.Balls();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->Name(), "ShopBall0");
    EXPECT_EQ(s.gc().playerBall.Get(), balls[0]);
    EXPECT_FALSE(s.shopRoot().ActiveSelf()); // the start-up equip closes the shop
    EXPECT_FALSE(s.shop().percentageContainers[0]->ActiveSelf());
    EXPECT_TRUE(s.shop().unlockableArray[0]->ActiveSelf());
    EXPECT_FALSE(s.shop().questionMarkArray[0]->ActiveSelf());
}

// The menu enables the shop each time it shows: a sound array is read, never rewritten.
TEST(ItemStatus, EnablingWritesNothingWhenNothingChanges) {
    ShopScene s;
    s.store().Set(keys::ItemStatus, Status({S::kUnlocked, S::kNew, S::kEquipped}));
    s.Launch();
    s.itemStatusWrites = 0;
    for (int i = 0; i < 5; ++i)
        s.MenuShows();
    EXPECT_EQ(s.itemStatusWrites, 0);
    EXPECT_EQ(s.Stored(), Status({S::kUnlocked, S::kNew, S::kEquipped}));
}

struct Damage {
    std::string what;
    std::vector<int32_t> stored;
    std::vector<int32_t> loaded; // the first elements; the rest are 0, 100 in all
    std::string logged;          // part of the one line that reports it
};

const std::vector<Damage> kDamage{
    {"short array", {S::kUnlocked, S::kLocked, S::kEquipped}, {1, 0, 2}, "held 3 elements"},
    {"empty array", {}, {2}, "held 0 elements"},
    {"unknown values",
     Status({7, S::kUnlocked, -1, S::kNew, 99}),
     {2, 1, 0, 3, 0},
     "3 values outside 0..3"},
    {"several equipped",
     Status({S::kUnlocked, S::kEquipped, S::kLocked, S::kEquipped}),
     {1, 2, 0, 1},
     "several balls equipped; kept item 1"},
    {"none equipped",
     Status({S::kUnlocked, S::kUnlocked, S::kNew}),
     {2, 1, 3},
     "no ball equipped; equipped item 0"},
};

TEST(ItemStatus, UntrustedArraysAreRepairedWrittenBackAndEquipOneBall) {
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(d.what);
        LogCapture log;
        ShopScene s;
        s.store().Set(keys::ItemStatus, d.stored);
        s.Launch();
        EXPECT_EQ(s.Stored(), Status(d.loaded));
        EXPECT_TRUE(log.Has(d.logged));
        ASSERT_EQ(s.Balls().size(), 1u);
        const auto equipped = std::find(d.loaded.begin(), d.loaded.end(), S::kEquipped);
        EXPECT_EQ(s.Balls()[0]->Name(), "ShopBall" + std::to_string(equipped - d.loaded.begin()));
    }
}

// Elements beyond the items are kept as they are (a later version may use them), and values
// outside 0..3 there are not trusted either.
TEST(ItemStatus, ElementsBeyondTheItemsAreKept) {
    std::vector<int32_t> stored = Status({S::kEquipped});
    stored[40] = S::kUnlocked;
    stored[41] = 12;
    stored.push_back(S::kUnlocked); // a longer array keeps its length
    ShopScene s;
    s.store().Set(keys::ItemStatus, stored);
    s.Launch();
    std::vector<int32_t> expected = stored;
    expected[41] = S::kLocked;
    EXPECT_EQ(s.Stored(), expected);
}

std::filesystem::path ScratchDir() {
    const char* base = std::getenv("GAME_TEST_SCRATCH");
    std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") /
                                ("shop_relaunch_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// Two launches over one saved state on disk: the ball equipped in the first is the one the
// second starts with, highlighted, and nothing else changed.
TEST(ItemStatus, TheEquippedBallSurvivesARelaunch) {
    const std::filesystem::path dir = ScratchDir();
    {
        ShopScene first(engine::Store::Open(dir));
        first.Launch();
        first.gc().maxLevelReached = 3;
        first.MenuShows(); // item 3 unlocks
        first.shopRoot().SetActive(true);
        first.shop().ShopItemPressed(3);
        first.Frame();
        EXPECT_EQ(first.Balls()[0]->Name(), "ShopBall3");
    }
    ShopScene second(engine::Store::Open(dir));
    second.Launch();
    EXPECT_EQ(second.Stored(), Status({S::kUnlocked, S::kLocked, S::kLocked, S::kEquipped}));
    std::vector<engine::Object*> balls = second.Balls();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->Name(), "ShopBall3");
    EXPECT_EQ(second.gc().playerBall.Get(), balls[0]);
    engine::Vec3 highlight = second.shop().equipBG->Position();
    engine::Vec3 container = second.shop().percentageContainers[3]->Position();
    EXPECT_EQ(highlight, container + BallShop::kEquipHighlightOffset);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace game::shoptest
