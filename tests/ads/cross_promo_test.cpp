// The cross-promotion bridge in the shipped scene, over a recording object bridge: the calls the
// one implementation makes (method names, argument lists), when requests are dropped (before
// `Init`, before the bridge's first run, with a host that gives no component), where the run
// controller puts the square and when it tries the interstitial.
#include "ads/cross_promo_view.h"
#include "ads/cross_promo_view_android.h"
#include "consent_fixture.h"
#include "platform/device/devices.h"
#include "platform/view/camera.h"
#include "run/game_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace game::consenttest {
namespace {

using engine::BridgeObject;
using engine::BridgeValue;

// Records every call; answers the activity and the component unless told not to.
class RecordingBridge final : public engine::ObjectBridge {
public:
    // For lookups and constructions, `args` stays empty and `target` stays 0; only `Call` fills
    // them in.
    struct Record {
        std::string what; // "static class.field", "construct class", or the method name
        std::vector<float> args;
        uint64_t target = 0;
    };

    // Recorded even when the answer is withheld, so a test can tell "asked and refused" from
    // "never asked". The refusal is a default `BridgeObject`, which counts as not valid.
    BridgeObject GetStatic(std::string_view className, std::string_view field) override {
        calls.push_back({"static " + std::string(className) + "." + std::string(field), {}});
        return giveActivity ? BridgeObject{7} : BridgeObject{};
    }
    BridgeObject Construct(std::string_view className, std::span<const BridgeValue> args) override {
        calls.push_back({"construct " + std::string(className), {}});
        // `get_if` gives null when the argument holds another type, so a wrong count or a wrong
        // kind of argument both leave `constructedWith` at 0 and yield no component.
        const BridgeObject* activity =
            args.size() == 1 ? std::get_if<BridgeObject>(&args[0]) : nullptr;
        constructedWith = activity ? activity->id : 0;
        // The ids 7 for the activity and 42 for the component differ, so a call sent to the wrong
        // object shows up in `Record::target`.
        return construct && activity && activity->IsValid() ? BridgeObject{42} : BridgeObject{};
    }
    void Call(BridgeObject target, std::string_view method, std::span<const float> args) override {
        calls.push_back({std::string(method), {args.begin(), args.end()}, target.id});
    }

    // Only the method calls, in order. Lookups and constructions are told apart by the space after
    // "static" or "construct", which a method name cannot contain.
    std::vector<std::string> Methods() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.what.find(' ') == std::string::npos) out.push_back(c.what);
        return out;
    }
    const Record* Last(std::string_view method) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == method) return &*it;
        return nullptr;
    }

    // Both switches are read when the bridge asks, so a test has to set them before the view's
    // first run.
    bool giveActivity = true;
    bool construct = true;
    uint64_t constructedWith = 0;
    std::vector<Record> calls;
};

// Drives the implementation directly, with no scene, so each recorded call comes from a line of
// this test.
TEST(CrossPromoViewAndroid, ForwardsTheFourOperationsByNameToTheComponentItMade) {
    RecordingBridge bridge;
    CrossPromoViewAndroid view(bridge, BridgeObject{7});
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(bridge.calls.at(0).what, "construct " + std::string(engine::host::kCrossPromoClass));
    EXPECT_EQ(bridge.constructedWith, 7u) << "the activity is the one argument";
    view.ShowMRec(1.5f, 14, 30, 40, -7);
    view.HideMRec();
    view.LoadAndShowInterstitial();
    view.CancelInterstitialShow();
    ASSERT_EQ(bridge.calls.size(), 5u);
    const std::vector<std::string> names = {"showCrossPromoMRec", "hideCrossPromoMRec",
                                            "loadAndShowInterstitialAd", "cancelInterstitialShow"};
    // `calls[0]` is the construction, so the call for `names[i]` sits at `i + 1`.
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(bridge.calls[i + 1].what, names[i]);
        EXPECT_EQ(bridge.calls[i + 1].target, 42u);
    }
    // The order the host receives: x in percent, the value that depends on the position, width,
    // height, and a last value that the controller gives as -7. Exact comparison works because
    // floats hold these numbers exactly.
    EXPECT_EQ(bridge.calls[1].args, (std::vector<float>{1.5f, 14, 30, 40, -7}));
    for (size_t i = 2; i < 5; ++i)
        EXPECT_TRUE(bridge.calls[i].args.empty()) << names[i - 1];
}

// The shipped scene with the recording bridge installed before it loads.
struct PromoGame : ConsentGame {
    explicit PromoGame(std::unique_ptr<engine::Store> store = nullptr, engine::Screen screen = {})
        : ConsentGame(std::move(store), screen) {
        // The raw pointer is taken before the move, which leaves `owned` empty. The recorder
        // itself stays at the same address, so `bridge` remains usable while the scene keeps it,
        // but it must not be deleted here.
        auto owned = std::make_unique<RecordingBridge>();
        bridge = owned.get();
        engine::InstallBridge(s->scene, std::move(owned));
    }
    // Dereferences the static instance unchecked, so it may be called only once the scene has set
    // it; the tests here call `Launch` first.
    GameController& gc() const { return *GameController::gameCInstance; }
    // The bridge made and through its first run.
    void Ready() {
        CrossPromoView::Init(scene());
        s->Frames(1);
    }
    RecordingBridge* bridge;
};

TEST(CrossPromoView, RequestsBeforeTheBridgeAndBeforeItsFirstRunAreDropped) {
    PromoGame g;
    g.Launch();
    EXPECT_EQ(CrossPromoView::Instance(), nullptr);
    g.gc().ShowCrossPromoSquare(1);
    // Switching the menu off and on covers both the hide and the show path while there is no
    // instance to receive them.
    g.menu().ToggleMainMenu(false);
    g.menu().ToggleMainMenu(true);
    EXPECT_TRUE(g.bridge->calls.empty()) << "no bridge: nothing asked of the host";
    CrossPromoView::Init(g.scene());
    CrossPromoView* view = CrossPromoView::Instance();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(g.scene().Find("CrossPromoObj"), nullptr);
    g.gc().ShowCrossPromoSquare(1);
    view->LoadAndShowInterstitial();
    EXPECT_TRUE(g.bridge->calls.empty()) << "made, not yet run: dropped, not queued";
    g.s->Frames(1);
    ASSERT_EQ(g.bridge->calls.size(), 2u) << "the first run: the activity, then the component";
    EXPECT_EQ(g.bridge->calls[0].what, "static " + std::string(engine::host::kPlayerClass) + "." +
                                           std::string(engine::host::kCurrentActivity));
    EXPECT_TRUE(g.bridge->Methods().empty()) << "nothing earlier comes back";
    // A second `Init` must keep the existing view. The exact one-element list below also shows
    // that neither of the earlier show requests was held back and replayed.
    CrossPromoView::Init(g.scene());
    g.s->Frames(1);
    EXPECT_EQ(CrossPromoView::Instance(), view) << "made once";
    g.gc().ShowCrossPromoSquare(1);
    EXPECT_EQ(g.bridge->Methods(), std::vector<std::string>{"showCrossPromoMRec"});
}

TEST(CrossPromoView, AHostWithoutTheComponentLeavesPromotionsOffWithoutACrash) {
    // `construct` is false in both passes; only the activity differs. A missing activity and a
    // refused construction must end in the same state with the same log line.
    for (bool activity : {false, true}) {
        SCOPED_TRACE(activity ? "no component" : "no activity");
        PromoGame g;
        g.bridge->giveActivity = activity;
        g.bridge->construct = false;
        g.Launch();
        // The capture has to exist before `Ready`, since the message is logged during the view's
        // first run.
        engine::test::LogCapture log;
        g.Ready();
        EXPECT_FALSE(CrossPromoView::Instance()->HasImplementation());
        EXPECT_TRUE(log.Has("cross-promotion: the host gave no component"));
        g.gc().ShowCrossPromoSquare(2);
        // With a working component, starting a round hides the square and cancels the
        // interstitial, so this line covers those two requests as well as the show above.
        g.gc().StartNewGame();
        EXPECT_TRUE(g.bridge->Methods().empty());
    }
}

TEST(CrossPromoSquare, PositionsAndTheirPlaces) {
    PromoGame g;
    g.Launch();
    g.Ready();
    // Just outside the accepted positions 1 and 2 on both sides, plus a negative one: each is
    // ignored without a call.
    for (int pos : {0, 3, -1}) {
        g.gc().ShowCrossPromoSquare(pos);
        EXPECT_TRUE(g.bridge->Methods().empty()) << pos;
    }
    g.gc().ShowCrossPromoSquare(1);
    g.gc().ShowCrossPromoSquare(2);
    ASSERT_EQ(g.bridge->Methods().size(), 2u);
    // These refer into elements of `calls`. The show further down appends to that vector and may
    // reallocate it, so neither may be read after that.
    const auto& one = g.bridge->calls[g.bridge->calls.size() - 2].args;
    const auto& two = g.bridge->calls.back().args;
    ASSERT_EQ(one.size(), 5u);
    EXPECT_EQ(one[1], 14);
    EXPECT_EQ(two[1], 25);
    EXPECT_EQ(one[4], -7);
    // The anchor's x through the UI camera, in percent of the screen's width.
    engine::Object* anchor = g.gc().crossPromoT.Get();
    ASSERT_NE(anchor, nullptr);
    // 540 is the width of the default screen. An anchor at pixel 405, for example, would be sent
    // as 405 / 540 * 100 = 75.
    float px = engine::Camera::Ui(g.scene())->WorldToScreenPoint(anchor->Position()).x;
    EXPECT_NEAR(one[0], px / 540 * 100, 1e-3f);
    EXPECT_GT(one[0], 50) << "the shipped anchor stands right of the middle";
    // Left of the screen: one pixel in.
    anchor->SetPosition({-50, 0, 0});
    g.gc().ShowCrossPromoSquare(1);
    // An x left of the screen is raised to pixel 1, not 0, which is about 0.185 percent of the
    // width.
    EXPECT_FLOAT_EQ(g.bridge->calls.back().args[0], 1.0f / 540 * 100);
}

struct Aspect {
    int width, height;
    float m;
};

TEST(CrossPromoSquare, TheAspectCorrection) {
    // With a = width / height, the multiplier is 0.5622189 / a, and a further 0.9 applies when a
    // is 0.5 or less. The tablet has a = 0.75 and gets about 0.75, a square of roughly 22.5 by 30;
    // the 9:21 phone has a = 0.4286 and gets about 1.18, roughly 35.4 by 47.2.
    const Aspect kAspects[] = {
        {750, 1334, 1.0f},                             // the reference: 30 by 40
        {1000, 2000, 0.9f * 0.5622189f / 0.5f},        // a = 0.5 is not above the limit: 1.012
        {1080, 2520, 0.9f * 0.5622189f * 2520 / 1080}, // a 9:21 phone
        {1080, 1920, 0.5622189f * 1920 / 1080},        // 9:16, just above the reference
        {1536, 2048, 0.5622189f * 2048 / 1536},        // a 3:4 tablet: smaller
    };
    for (const Aspect& a : kAspects) {
        SCOPED_TRACE(std::to_string(a.width) + "x" + std::to_string(a.height));
        PromoGame g(nullptr, {a.width, a.height, 320});
        g.Launch();
        g.Ready();
        EXPECT_NEAR(g.gc().CalculateAspectRatioMultiplier(), a.m, 1e-4f);
        g.gc().ShowCrossPromoSquare(1);
        const auto& args = g.bridge->calls.back().args;
        // Width and height take the same factor, so the square keeps its 3 to 4 shape on every
        // screen.
        EXPECT_NEAR(args[2], 30 * a.m, 1e-3f);
        EXPECT_NEAR(args[3], 40 * a.m, 1e-3f);
    }
    // Checks against a plain number instead of the formula used in the table. `Ready` is left out
    // because the multiplier does not depend on the bridge.
    PromoGame reference(nullptr, {1000, 2000, 320});
    reference.Launch();
    EXPECT_NEAR(reference.gc().CalculateAspectRatioMultiplier(), 1.012f, 5e-4f);
}

TEST(CrossPromoSquare, TheMenusAndTheRunAskForItAndHideIt) {
    PromoGame g;
    g.Launch();
    g.Ready();
    // Reads and clears in one go, so each expectation below sees only the calls made since the
    // previous one.
    auto methods = [&] {
        std::vector<std::string> m = g.bridge->Methods();
        g.bridge->calls.clear();
        return m;
    };
    g.menu().ToggleMainMenu(true);
    EXPECT_EQ(methods(), std::vector<std::string>{"showCrossPromoMRec"});
    g.gc().StartNewGame();
    EXPECT_EQ(methods(), (std::vector<std::string>{"hideCrossPromoMRec", "cancelInterstitialShow",
                                                   "hideCrossPromoMRec"}))
        << "the run's start (hide, cancel, whatever shows), then the menu's hide";
    g.s->Frames(4);
    g.gc().HitObstacle();
    ASSERT_TRUE(g.s->FramesUntil([&] { return g.menu().gameOver_screen->ActiveSelf(); }));
    EXPECT_EQ(methods(), std::vector<std::string>{"showCrossPromoMRec"})
        << "the game-over screen without an offer";
    EXPECT_EQ(g.bridge->calls.empty(), true);
    g.gc().GameOver();
    std::vector<std::string> over = methods();
    // Stops the test before `front()` and `back()` on an empty vector. Only the two ends are
    // checked, leaving the calls in between open.
    ASSERT_GE(over.size(), 1u);
    EXPECT_EQ(over.front(), "hideCrossPromoMRec") << "a failed run's end hides it first";
    EXPECT_EQ(over.back(), "showCrossPromoMRec") << "and the main menu that follows asks again";
    g.menu().EnableGdpr();
    EXPECT_EQ(methods(), std::vector<std::string>{"hideCrossPromoMRec"});
}

TEST(CrossPromoSquare, TheCountDownsEndAsksForItOnlyWhileTheGameOverScreenShows) {
    for (bool screenActive : {true, false}) {
        SCOPED_TRACE(screenActive);
        PromoGame g;
        g.Launch();
        g.Ready();
        MenuController& m = g.menu();
        m.gameOver_screen->SetActive(screenActive);
        m.gameOver_secondChance->SetActive(true);
        // The count-down is stepped by hand: the first call takes it from 2 to 1 and asks for
        // nothing, the second reaches 0, where the screen's state decides between one request and
        // none.
        m.gameOver_countDownTimer = 2;
        m.AnimateSecondChance2();
        EXPECT_TRUE(g.bridge->Methods().empty()) << "not yet at 0";
        m.AnimateSecondChance2();
        EXPECT_EQ(g.bridge->Methods().size(), screenActive ? 1u : 0u);
    }
}

// Over the main menu, a tap on the square is the promotion's: logged, and no button hears it.
TEST(CrossPromoSquare, ATapOnTheSquareIsThePromotionsNotTheGames) {
    ConsentGame g;
    // This test needs a bridge that draws the square and counts taps on it, which the recorder
    // does not do, hence the plain `ConsentGame`.
    engine::DesktopBridge& bridge = g.InstallDrawingBridge();
    g.Launch();
    CrossPromoView::Init(g.scene());
    g.s->Frames(1);
    // Comes after the view's first run, otherwise the menu's request for the square would be
    // dropped and there would be no corners to read.
    g.menu().ToggleMainMenu(true);
    g.s->Frames(1);
    auto corners = bridge.SquareCorners();
    ASSERT_TRUE(corners);
    // The mean of the four corners, each weighted 0.25, which is the middle even if the square is
    // tilted.
    engine::Vec2 centre{0, 0};
    for (engine::Vec2 c : *corners)
        centre = centre + c * 0.25f;
    engine::test::LogCapture log;
    g.scene().input().FeedPointerDown(centre);
    g.s->Frames(2);
    EXPECT_EQ(bridge.SquareTaps(), 1);
    EXPECT_TRUE(log.Has("promo: the promotion square was tapped"));
    EXPECT_TRUE(GameController::gameCInstance->gameOver) << "no round started";
    EXPECT_FALSE(g.menu().showingSettings);
}

// Launch counters read 0, 1, 2, 3: the routine starts on the launch that reads 1, looks one frame
// after the run controller's first run, and asks only if the bridge exists by then.
TEST(LoadCrossPromo, OnlyOnLaunchesThatRead1AndOnlyIfTheBridgeIsThereByThen) {
    struct Row {
        int counter;
        bool bridgeFirst; // the bridge made before the first frame
        bool asked;
    };
    // Only counter 1 with the bridge in place expects a request. The row with counter 1 and a late
    // bridge shows that the routine looks once and does not try again.
    const Row kRows[] = {{0, true, false}, {1, true, true},   {2, true, false},
                         {3, true, false}, {1, false, false}, {2, false, false}};
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::to_string(r.counter) + (r.bridgeFirst ? " bridge first" : ""));
        auto store = engine::Store::InMemory();
        // The counter must be in the store before the game is built on it and loaded.
        store->Set(keys::OpenedGameCounter, r.counter);
        PromoGame g(std::move(store));
        // Loads without `Launch` so that `Init` can still come ahead of the first frame.
        g.s->Load();
        if (r.bridgeFirst) CrossPromoView::Init(g.scene());
        g.s->Frames(2); // the first-run steps (the run controller's, the bridge's), one more
        if (!r.bridgeFirst) CrossPromoView::Init(g.scene()); // what the ads do, later
        g.s->Frames(8);
        // Counts instead of searching, so a request made twice would fail too.
        int asked = 0;
        for (const auto& c : g.bridge->calls)
            asked += c.what == "loadAndShowInterstitialAd" ? 1 : 0;
        EXPECT_EQ(asked, r.asked ? 1 : 0);
    }
}

} // namespace
} // namespace game::consenttest
