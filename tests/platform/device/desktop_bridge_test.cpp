// The desktop's object bridge: what it answers, what it refuses, the promotion square and the
// cross-promotion interstitial it draws in a window (and not headless), the taps they take, and
// its trace lines.
#include "device_fixture.h"
#include "platform/core/input.h"
#include "platform/core/physics.h"
#include "platform/device/desktop_bridge.h"
#include "platform/view/label.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace engine::devicetest {
namespace {

constexpr std::array<float, 5> kSquare{70, 14, 30, 40, -7};

struct Bridge {
    explicit Bridge(bool draws) : bridge(s.scene, Options(draws)) {}
    static DesktopBridge::Options Options(bool draws) {
        DesktopBridge::Options o;
        o.draws = draws;
        o.squareTexts = {"ENDLESS\nMODE"};
        return o;
    }
    BridgeObject Component() {
        BridgeObject activity = bridge.GetStatic(host::kPlayerClass, host::kCurrentActivity);
        const std::array<BridgeValue, 1> args{activity};
        return bridge.Construct(host::kCrossPromoClass, args);
    }
    void TapAt(Vec2 p) {
        s.scene.input().FeedPointerDown(p);
        s.Frames(1);
    }
    DeviceScene s;
    DesktopBridge bridge;
};

TEST(DesktopBridge, AnswersTheActivityAndTheCrossPromotionComponentOnly) {
    Bridge b(false);
    BridgeObject activity = b.bridge.GetStatic(host::kPlayerClass, host::kCurrentActivity);
    EXPECT_TRUE(activity.IsValid());
    EXPECT_FALSE(b.bridge.GetStatic(host::kPlayerClass, "somethingElse").IsValid());
    EXPECT_FALSE(b.bridge.GetStatic("org.example.Other", host::kCurrentActivity).IsValid());
    const std::array<BridgeValue, 1> withActivity{activity};
    const std::array<BridgeValue, 1> withFloat{1.0f};
    const std::array<BridgeValue, 1> withNone{BridgeObject{}};
    EXPECT_TRUE(b.bridge.Construct(host::kCrossPromoClass, withActivity).IsValid());
    EXPECT_FALSE(b.bridge.Construct(host::kCrossPromoClass, withFloat).IsValid());
    EXPECT_FALSE(b.bridge.Construct(host::kCrossPromoClass, withNone).IsValid());
    EXPECT_FALSE(b.bridge.Construct(host::kCrossPromoClass, {}).IsValid());
    EXPECT_FALSE(b.bridge.Construct("org.example.Other", withActivity).IsValid());
}

TEST(DesktopBridge, ServesTheFourMethodsAndRefusesWrongCalls) {
    Bridge b(false);
    BridgeObject promo = b.Component();
    b.bridge.Call(promo, "showCrossPromoMRec", std::span<const float>(kSquare.data(), 4));
    EXPECT_FALSE(b.bridge.SquareShowing()) << "four arguments are not the method's five";
    b.bridge.Call(BridgeObject{}, "showCrossPromoMRec", kSquare);
    EXPECT_FALSE(b.bridge.SquareShowing()) << "an invalid handle does nothing";
    b.bridge.Call(promo, "showCrossPromoMRec", kSquare);
    ASSERT_TRUE(b.bridge.SquareShowing());
    EXPECT_EQ(b.bridge.ShownSquare()->y, 14);
    EXPECT_EQ(b.bridge.ShownSquare()->rotation, -7);
    b.bridge.Call(promo, "hideCrossPromoMRec", {});
    EXPECT_FALSE(b.bridge.SquareShowing());
    b.bridge.Call(promo, "loadAndShowInterstitialAd", {});
    EXPECT_TRUE(b.bridge.InterstitialShowing());
    b.bridge.Call(promo, "cancelInterstitialShow", {});
    EXPECT_FALSE(b.bridge.InterstitialShowing());
    b.bridge.Call(promo, "noSuchMethod", {});
    // Every call is a promo line, in order.
    std::vector<std::string> want = {
        "promo call=static class=org.lanes.host.PlayerActivity field=currentActivity ok=true",
        "promo call=construct class=org.lanes.ads.CrossPromotion ok=true",
        "promo call=method method=showCrossPromoMRec args=70 14 30 40 ok=false",
        "promo call=method method=showCrossPromoMRec args=70 14 30 40 -7 ok=false",
        "promo call=method method=showCrossPromoMRec args=70 14 30 40 -7 ok=true",
        "promo call=method method=hideCrossPromoMRec args= ok=true",
        "promo call=method method=loadAndShowInterstitialAd args= ok=true",
        "promo call=method method=cancelInterstitialShow args= ok=true",
        "promo call=method method=noSuchMethod args= ok=false",
    };
    EXPECT_EQ(b.s.trace.lines, want);
}

TEST(DesktopBridge, HeadlessItDrawsNothing) {
    Bridge b(false);
    BridgeObject promo = b.Component();
    size_t before = b.s.scene.LiveObjectCount();
    b.bridge.Call(promo, "showCrossPromoMRec", kSquare);
    b.bridge.Call(promo, "loadAndShowInterstitialAd", {});
    b.s.Frames(1);
    EXPECT_EQ(b.s.scene.LiveObjectCount(), before);
    EXPECT_FALSE(b.bridge.SquareObject().Get());
}

// The square's top-left corner at x %, y % of the screen; its sides in percent of half the
// screen's width; tilted about its centre, a negative angle turning it anticlockwise.
TEST(DesktopBridge, TheSquareStandsWhereThePercentagesPutIt) {
    Bridge b(true);
    BridgeObject promo = b.Component();
    b.bridge.Call(promo, "showCrossPromoMRec", kSquare);
    auto corners = b.bridge.SquareCorners();
    ASSERT_TRUE(corners);
    // 540 x 960: top-left (378, 134.4), 81 x 108 pixels, centre (418.5, 188.4).
    Vec2 centre{0, 0};
    for (Vec2 c : *corners)
        centre = centre + c * 0.25f;
    EXPECT_NEAR(centre.x, 418.5f, 0.01f);
    EXPECT_NEAR(centre.y, 188.4f, 0.01f);
    // Anticlockwise on the screen: the top edge rises to the right.
    EXPECT_LT((*corners)[1].y, (*corners)[0].y);
    float top = std::hypot((*corners)[1].x - (*corners)[0].x, (*corners)[1].y - (*corners)[0].y);
    EXPECT_NEAR(top, 81, 0.01f);
    // The drawn card: centred there through the UI camera, the frame as large as the square.
    Object* card = b.bridge.SquareObject().Get();
    ASSERT_NE(card, nullptr);
    Vec3 screen = Camera::Ui(b.s.scene)->WorldToScreenPoint(card->Position());
    EXPECT_NEAR(screen.x, 418.5f, 0.5f);
    EXPECT_NEAR(screen.y, 188.4f, 0.5f);
    EXPECT_NEAR(card->Find("Frame")->LocalScale().x, 81 * 10.0f / 960, 1e-4f);
    EXPECT_EQ(card->Find("Text")->Get<Label>()->Text(), "ENDLESS\nMODE");
}

// A text or a button where the square was asked for moves it down to the first clear place.
TEST(DesktopBridge, TheSquareKeepsClearOfTextsAndButtons) {
    Bridge b(true);
    BridgeObject promo = b.Component();
    // A title across the screen at the square's asked place (y 134 to 242 pixels).
    Object& title = b.s.scene.Create("Title");
    title.SetPosition({0, 3.2f, 0}); // 173 pixels from the top
    title.Add<Label>("GAME OVER", 0.6f, Color{1, 1, 1, 1});
    b.bridge.Call(promo, "showCrossPromoMRec", kSquare);
    auto corners = b.bridge.SquareCorners();
    ASSERT_TRUE(corners);
    float top = std::min({(*corners)[0].y, (*corners)[1].y, (*corners)[2].y, (*corners)[3].y});
    // The text's bound: 0.6 em high on each side of 3.2 -> ends at y 2.84, 207.4 pixels.
    EXPECT_GE(top, 207.4f);
    EXPECT_LT(top, 207.4f + 0.02f * 960 + 1) << "no further than one step past it";
    Object* card = b.bridge.SquareObject().Get();
    ASSERT_NE(card, nullptr);
    Vec3 drawn = Camera::Ui(b.s.scene)->WorldToScreenPoint(card->Position());
    Vec2 centre{0, 0};
    for (Vec2 c : *corners)
        centre = centre + c * 0.25f;
    EXPECT_NEAR(drawn.y, centre.y, 0.5f) << "drawn where it is placed";
    // The title goes: the square goes back up where it was asked, at the next frame.
    b.s.scene.Destroy(title);
    b.s.Frames(2);
    drawn = Camera::Ui(b.s.scene)->WorldToScreenPoint(card->Position());
    EXPECT_NEAR(drawn.y, 188.4f, 0.5f);
}

TEST(DesktopBridge, ATapOnTheSquareIsThePromotions) {
    Bridge b(true);
    BridgeObject promo = b.Component();
    b.bridge.Call(promo, "showCrossPromoMRec", kSquare);
    b.s.Frames(1);
    b.TapAt({100, 800});
    EXPECT_EQ(b.bridge.SquareTaps(), 0) << "a tap elsewhere";
    b.TapAt({418, 188});
    EXPECT_EQ(b.bridge.SquareTaps(), 1);
    EXPECT_EQ(b.s.trace.lines.back(), "promo call=tap what=square ok=true");
    b.bridge.Call(promo, "hideCrossPromoMRec", {});
    b.s.Frames(1);
    EXPECT_FALSE(b.bridge.SquareObject().Get());
    b.TapAt({418, 188});
    EXPECT_EQ(b.bridge.SquareTaps(), 1) << "a hidden square takes no tap";
}

TEST(DesktopBridge, TheInterstitialCoversTheScreenAndItsCloseControlTakesItAway) {
    Bridge b(true);
    BridgeObject promo = b.Component();
    b.bridge.Call(promo, "loadAndShowInterstitialAd", {});
    b.s.Frames(1);
    Object* root = b.bridge.InterstitialObject().Get();
    ASSERT_NE(root, nullptr);
    Object* close = root->Find("CloseBtn");
    ASSERT_NE(close, nullptr);
    const Camera* ui = Camera::Ui(b.s.scene);
    // The veil takes a tap anywhere: the ray meets it first.
    Ray ray = ui->ScreenPointToRay({20, 20});
    auto hit = b.s.scene.physics().Raycast(ray.origin, ray.direction, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->Name(), "Veil");
    // The close control is at least 48 dp on each side.
    Vec3 half = close->Get<Collider>()->WorldHalfExtents();
    float pixelsPerUnit = 960 / 10.0f;
    EXPECT_GE(2 * half.x * pixelsPerUnit, 48);
    EXPECT_GE(2 * half.y * pixelsPerUnit, 48);
    b.TapAt({20, 20});
    EXPECT_TRUE(b.bridge.InterstitialShowing());
    Vec3 at = ui->WorldToScreenPoint(close->Position());
    b.TapAt({at.x, at.y});
    EXPECT_FALSE(b.bridge.InterstitialShowing());
    b.s.Frames(1);
    EXPECT_FALSE(b.bridge.InterstitialObject().Get());
}

} // namespace
} // namespace engine::devicetest
