// Item buttons: equipping replaces the ball and moves the equipped state, a locked item opens
// its requirement popup, and a newly unlocked ball marks the shop button until it is equipped.
#include "effects/rotate.h"
#include "effects/trail_script.h"
#include "menus/custom_button.h"
#include "platform/core/log.h"
#include "platform/core/tweens.h"
#include "platform/view/label.h"
#include "platform/view/mesh_renderer.h"
#include "run/game_controller.h"
#include "run/player.h"
#include "shop_fixture.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

namespace game::shoptest {
namespace {

using S = BallShop;

// A launched game with the shop open, as the shop button leaves it.
struct OpenShop : ShopScene {
    explicit OpenShop(std::vector<int32_t> stored = {}) {
        if (!stored.empty()) store().Set(keys::ItemStatus, Status(std::move(stored)));
        Launch();
        shopRoot().SetActive(true);
    }
    // A tap on the item's button, as the menu's tap dispatch delivers it.
    void Press(int item) { Item(item).Get<CustomButton>()->Action(); }
    std::string LabelText(engine::Handle h) { return h->Get<engine::Label>()->Text(); }
};

TEST(Equip, MovesTheEquippedStateAndWritesTheWholeArray) {
    OpenShop s({S::kEquipped, S::kLocked, S::kLocked, S::kLocked, S::kLocked, S::kUnlocked});
    s.Press(5);
    EXPECT_EQ(s.shop().itemStatus, Status({S::kUnlocked, 0, 0, 0, 0, S::kEquipped}));
    EXPECT_EQ(s.Stored(), s.shop().itemStatus);
    EXPECT_EQ(s.shop().equipBG->Position(),
              s.shop().percentageContainers[5]->Position() + S::kEquipHighlightOffset);
    s.Frame();
    s.Press(0);
    EXPECT_EQ(s.Stored(), Status({S::kEquipped, 0, 0, 0, 0, S::kUnlocked}));
    s.Frame();
    ASSERT_EQ(s.Balls().size(), 1u);
    EXPECT_EQ(s.Balls()[0]->Name(), "ShopBall0");
}

TEST(Equip, TheEquippedItemAgainReplacesTheBallAndKeepsTheStates) {
    OpenShop s;
    engine::Object* before = s.Balls().at(0);
    const std::vector<int32_t> states = s.shop().itemStatus;
    s.Press(0);
    s.Frame();
    ASSERT_EQ(s.Balls().size(), 1u);
    EXPECT_NE(s.Balls()[0], before);
    EXPECT_EQ(s.Balls()[0]->Name(), "ShopBall0");
    EXPECT_EQ(s.shop().itemStatus, states);
}

// The new ball stands where the old one stood, which the old one may have left.
TEST(Equip, TheNewBallTakesTheOldOnesPlace) {
    OpenShop s({S::kEquipped, S::kUnlocked});
    engine::Object& old = *s.Balls().at(0);
    old.SetPosition({-2.5f, 0, 0});
    s.Press(1);
    EXPECT_EQ(s.gc().playerBall->Position(), (engine::Vec3{-2.5f, 0, 0}));
    EXPECT_EQ(s.gc().playerBall->Rotation(), engine::Quat{});
}

// Reads the run controller's ball references in its frame step, as the run loop would.
class ReferenceProbe final : public engine::Behaviour {
public:
    void FrameStep() override {
        GameController& gc = *GameController::gameCInstance;
        ball = gc.playerBall.Get();
        shadow = gc.playerShadow.Get();
        spin = gc.playerRotateScript.Get();
        effects.clear();
        for (engine::Handle h : gc.powerLevelParticles)
            effects.push_back(h.Get());
        material = gc.playerMat.get();
    }
    engine::Object* ball = nullptr;
    engine::Object* shadow = nullptr;
    engine::Behaviour* spin = nullptr;
    std::vector<engine::Object*> effects;
    const engine::Material* material = nullptr;
};

// Presses an item in the after-frame phase, where the menu's tap dispatch runs.
class LatePress final : public engine::Behaviour {
public:
    void AfterFrame() override {
        if (items.empty()) return;
        for (int item : items)
            BallShop::ballShopInstance->ShopItemPressed(item);
        items.clear();
        foundByTag = scene().FindAllWithTag("Player").size();
        for (engine::Object* o : scene().Objects())
            tagged += o->CompareTag("Player") ? 1 : 0;
    }
    std::vector<int> items;
    size_t foundByTag = 0;
    size_t tagged = 0; // waiting to be destroyed or not
};

TEST(Equip, OneBallRemainsAndTheRunControllerHoldsOnlyTheNewOne) {
    OpenShop s({S::kEquipped, S::kUnlocked, S::kUnlocked});
    auto& probe = s.scene.Create("Probe").Add<ReferenceProbe>();
    auto& press = s.scene.Create("Press").Add<LatePress>();
    press.items = {1, 2, 2}; // three equips in one frame
    s.Frame();
    // Within the frame the old balls wait to be destroyed, no longer found by their tag.
    EXPECT_EQ(press.tagged, 4u);
    EXPECT_EQ(press.foundByTag, 1u);
    s.Frame();
    std::vector<engine::Object*> balls = s.Balls();
    ASSERT_EQ(balls.size(), 1u);
    engine::Object& ball = *balls[0];
    EXPECT_EQ(ball.Name(), "ShopBall2");
    // By the next frame step every reference names the new ball's parts.
    EXPECT_EQ(probe.ball, &ball);
    EXPECT_EQ(probe.shadow, ball.Find("Shadow"));
    EXPECT_EQ(probe.spin, ball.Find("Visible")->Get<Rotate>());
    ASSERT_EQ(probe.effects.size(), 7u);
    for (size_t i = 0; i < probe.effects.size(); ++i)
        EXPECT_EQ(probe.effects[i], ball.Find("PowerLevel" + std::to_string(i)));
    EXPECT_EQ(probe.material,
              ball.Find("Visible")->Get<engine::MeshRenderer>()->SharedMaterial().get());
    EXPECT_EQ(s.Stored(), Status({S::kUnlocked, S::kUnlocked, S::kEquipped}));
}

TEST(Equip, EveryBallTemplateIsAWiredPlayer) {
    OpenShop s({S::kEquipped, 1, 1, 1, 1, 1, 1, 1, 1});
    for (int item = 0; item < 9; ++item) {
        SCOPED_TRACE("item " + std::to_string(item));
        s.Press(item);
        engine::Object& ball = *s.gc().playerBall.Get();
        EXPECT_EQ(ball.Name(), "ShopBall" + std::to_string(item));
        EXPECT_TRUE(ball.CompareTag("Player"));
        const Player* player = ball.Get<Player>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->playerGO.Get(), &ball);
        EXPECT_NE(player->playerGOChild.Get(), nullptr);
        EXPECT_NE(player->playerGOShadow.Get(), nullptr);
        EXPECT_NE(player->rotateScript, nullptr);
        EXPECT_EQ(player->particles.size(), 7u);
        s.Frame();
        EXPECT_EQ(s.Balls().size(), 1u);
    }
}

TEST(Equip, ALockedItemOpensItsRequirementPopup) {
    OpenShop s;
    s.gc().bestScore = 37;
    s.shopRoot().SetActive(false);
    s.shopRoot().SetActive(true); // the shop button's opening re-evaluates the items
    engine::Object* ballBefore = s.gc().playerBall.Get();
    s.Press(4);
    engine::Object& popup = *s.shop().requirementPopup.Get();
    EXPECT_TRUE(popup.ActiveSelf());
    EXPECT_EQ(popup.LocalScale(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(s.LabelText(s.shop().requirementPopupLabel), "BEST SCORE OF 1000");
    EXPECT_EQ(s.LabelText(s.shop().requirementPopupLabel2), "37/1000");
    EXPECT_EQ(s.shop().requirementBar->LocalScale(), s.shop().percentageArray[4]->LocalScale());
    EXPECT_FLOAT_EQ(s.shop().requirementBar->LocalScale().x, 0.037f);
    s.Frame(32); // 0.5 s
    EXPECT_EQ(popup.LocalScale(), (engine::Vec3{3, 2, 1}));
    EXPECT_EQ(s.gc().playerBall.Get(), ballBefore);
    EXPECT_EQ(s.State(4), S::kLocked);
    popup.Find("Blocker")->Get<CustomButton>()->Action();
    EXPECT_FALSE(popup.ActiveSelf());
}

// The menu's new-item mark: on from the enabling that unlocks a ball until that ball has been
// equipped once.
TEST(Equip, ANewlyUnlockedBallMarksTheShopButtonUntilEquipped) {
    ShopScene s;
    s.Launch();
    s.gc().maxLevelReached = 2;
    EXPECT_FALSE(s.MenuShows());
    s.gc().maxLevelReached = 3;
    EXPECT_TRUE(s.MenuShows());
    EXPECT_TRUE(s.MenuShows());
    s.shopRoot().SetActive(true);
    s.shop().ShopItemPressed(0); // equipping another ball leaves the mark on
    EXPECT_TRUE(s.shop().NewItemAvailable());
    s.shop().ShopItemPressed(3);
    s.shopRoot().SetActive(false);
    EXPECT_FALSE(s.MenuShows());
    s.shopRoot().SetActive(true);
    s.shop().ShopItemPressed(0);
    s.shopRoot().SetActive(false);
    EXPECT_FALSE(s.MenuShows()); // unlocked, no longer new
}

TEST(Equip, BadPressesAndMissingPartsAreReportedAndChangeNothing) {
    LogCapture log;
    OpenShop s;
    const std::vector<int32_t> states = s.shop().itemStatus;
    s.shop().ShopItemPressed(9);
    s.shop().ShopItemPressed(-1);
    s.shop().Call("ShopItemPressed", std::string("one"));
    EXPECT_TRUE(log.Has("no shop item 9"));
    EXPECT_TRUE(log.Has("ShopItemPressed needs a whole item number"));
    s.shop().ballTemplates[0] = nullptr;
    engine::Object* ball = s.gc().playerBall.Get();
    s.shop().ShopItemPressed(0);
    EXPECT_TRUE(log.Has("item 0 has no ball template; the ball is kept"));
    EXPECT_EQ(s.gc().playerBall.Get(), ball);
    EXPECT_EQ(s.shop().itemStatus, states);
}

TEST(Equip, WithoutABallTheNewOneGoesWhereItsTemplatePutsIt) {
    LogCapture log;
    OpenShop s;
    s.scene.Destroy(*s.Balls().at(0));
    s.Frame();
    s.shop().ShopItemPressed(0);
    EXPECT_TRUE(log.Has("no ball tagged \"Player\" to replace"));
    EXPECT_EQ(s.Balls().size(), 1u);
}

} // namespace
} // namespace game::shoptest

namespace game {
namespace {

// The ball a fresh install plays with is the shop's ball 0, equipped in place of the scene's
// starting ball in the first frame: it carries the starting ball's trail, which draws behind it
// once a round runs.
TEST(Equip, TheDefaultBallKeepsTheStartingBallsTrail) {
    engine::log::SetEchoToStderr(false);
    test::GameScene s;
    s.Load();
    GameController& gc = *GameController::gameCInstance;
    const TrailScript* starting = gc.playerBall->GetInChildren<TrailScript>();
    ASSERT_NE(starting, nullptr) << "the scene's starting ball has a trail";
    struct Look {
        float lifetime, startWidth, endWidth;
        engine::Vec3 velocity;
        engine::Color startColor, endColor;
        bool operator==(const Look&) const = default;
    };
    auto look = [](const TrailScript& t) {
        return Look{t.lifetime, t.startWidth, t.endWidth, t.velocity, t.startColor, t.endColor};
    };
    const Look wanted = look(*starting);
    s.Frames(2);
    engine::Object& ball = *gc.playerBall.Get();
    ASSERT_NE(ball.Get<Player>(), nullptr);
    const TrailScript* trail = ball.GetInChildren<TrailScript>();
    ASSERT_NE(trail, nullptr) << "ball 0 of the shop has a trail";
    EXPECT_NE(trail, starting) << "the shop's ball replaced the starting one";
    EXPECT_TRUE(look(*trail) == wanted) << "the starting ball's trail";
    gc.StartNewGame();
    s.Seconds(0.5);
    EXPECT_GE(trail->Points().size(), 3u) << "it draws behind the running ball";
}

} // namespace
} // namespace game
