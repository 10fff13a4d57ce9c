// Screenshots of the consent pages and of the promotion square over the main menu and the
// game-over screen, drawn by the real renderer on SDL's offscreen driver, each checked for what
// it must show where. The pictures are left in the scratch folder.
#include "../platform/render/gl_target.h"
#include "ads/cross_promo_view.h"
#include "consent_fixture.h"
#include "platform/device/devices.h"
#include "platform/render/image.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "run/game_controller.h"
#include "support/layout_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace game::consenttest {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

class ConsentScreenshot : public engine::testing::ScreenshotTest {
protected:
    std::unique_ptr<ConsentGame> Launch(bool promotions) {
        engine::Vec2 size = target->window->DrawableSize();
        engine::Screen screen{static_cast<int>(size.x), static_cast<int>(size.y), 160};
        auto g = std::make_unique<ConsentGame>(nullptr, screen);
        if (promotions) {
            engine::DesktopBridge::Options options;
            options.squareTexts = {"ENDLESS\nMODE\nNO FINISH\nLINE"};
            bridge = &g->InstallDrawingBridge(options);
        }
        g->Launch();
        g->s->Seconds(1);
        return g;
    }

    void Shoot(ConsentGame& g, const std::string& name) {
        engine::CollectDrawList(g.scene(), list);
        target->renderer->Draw(list);
        target->renderer->ReadPixels(image);
        std::string path = engine::testing::ScratchPath("consent_" + name + ".png"), error;
        EXPECT_TRUE(image.WritePng(path, error)) << error;
    }
    Vec2 Px(ConsentGame& g, Vec3 world) {
        Vec3 p = engine::Camera::Ui(g.scene())->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // The share of pixels in the world box around the object that pass `test`.
    float Share(ConsentGame& g, std::string_view path, Vec2 half,
                const std::function<bool(Color)>& test) {
        Vec3 c = g.Find(path)->Position();
        return test::ShareOfPixels(image, Px(g, c + Vec3{-half.x, half.y, 0}),
                                   Px(g, c + Vec3{half.x, -half.y, 0}), test);
    }
    float White(ConsentGame& g, std::string_view path, Vec2 half) {
        return Share(g, path, half,
                     [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; });
    }
    static bool Accent(Color c) { return c.r > 0.9f && c.g > 0.65f && c.g < 0.9f && c.b < 0.4f; }
    // The pixels in the world box around the object where `test` holds.
    std::vector<Vec2> Pixels(ConsentGame& g, std::string_view path, Vec2 half,
                             const std::function<bool(Color)>& test) {
        Vec3 c = g.Find(path)->Position();
        Vec2 a = Px(g, c + Vec3{-half.x, half.y, 0}), b = Px(g, c + Vec3{half.x, -half.y, 0});
        std::vector<Vec2> out;
        for (int y = static_cast<int>(a.y); y <= static_cast<int>(b.y); ++y) {
            for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x) {
                if (test(image.At(x, y)))
                    out.push_back({static_cast<float>(x), static_cast<float>(y)});
            }
        }
        return out;
    }

    engine::DesktopBridge* bridge = nullptr;
    engine::DrawList list;
    engine::Image image;
};

TEST_F(ConsentScreenshot, TheFourPages) {
    const char* names[] = {"welcome", "settings", "partners", "both_needed"};
    const char* titles[] = {"GDPRPopup/Welcome/Title", "GDPRPopup/Settings/Title",
                            "GDPRPopup/Partners/Title", "GDPRPopup/BothNeeded/Title"};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(names[page]);
        auto g = Launch(false);
        g->menu().EnableGdpr();
        g->gdpr().OpenPage(page);
        if (page == 1) g->gdpr().ToggleAdvertsConsent(); // one switch off, one on
        g->s->Frames(1);
        Shoot(*g, names[page]);
        EXPECT_GT(Share(*g, titles[page], {1.5f, 0.2f}, Accent), 0.05f) << "the title";
        // Nothing of the main menu shows through: the backdrop where its settings button is.
        Vec2 p = Px(*g, g->Find("StartMenu/SettingsColumn/SettingsBtn")->Position());
        Color c = image.At(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_LT(std::max({c.r, c.g, c.b}), 0.2f) << "the menu's settings button shows";
    }
}

TEST_F(ConsentScreenshot, TheSwitchesShowTheirConsents) {
    auto g = Launch(false);
    g->menu().EnableGdpr();
    g->gdpr().ToggleAdvertsConsent();
    g->s->Frames(1);
    Shoot(*g, "switches");
    auto at = [&](std::string_view path, float dx) {
        Vec2 p = Px(*g, g->Find(path)->Position() + Vec3{dx, 0, 0});
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    Color on = g->gdpr().consentSwitchBGColors[1], off = g->gdpr().consentSwitchBGColors[0];
    // The track beside the knob: on colour for analytics, off colour for adverts.
    Color a = at("GDPRPopup/Settings/AnalyticsSwitch", -0.4f);
    Color b = at("GDPRPopup/Settings/AdvertsSwitch", 0.4f);
    EXPECT_NEAR(a.g, on.g, 0.05f);
    EXPECT_NEAR(b.g, off.g, 0.05f);
    // The knobs: white at their ends.
    EXPECT_GT(at("GDPRPopup/Settings/AnalyticsSwitch", 0.32f).r, 0.95f);
    EXPECT_GT(at("GDPRPopup/Settings/AdvertsSwitch", -0.32f).r, 0.95f);
}

TEST_F(ConsentScreenshot, TheSquareOverTheMainMenuAndTheGameOverScreen) {
    for (int pos : {1, 2}) {
        SCOPED_TRACE(pos);
        auto g = Launch(true);
        CrossPromoView::Init(g->scene());
        g->s->Frames(1);
        if (pos == 1) {
            g->menu().ToggleMainMenu(true);
            g->s->Seconds(1);
        } else {
            GameController& gc = *GameController::gameCInstance;
            gc.StartNewGame();
            g->s->Frames(2);
            gc.HitObstacle();
            ASSERT_TRUE(g->s->FramesUntil([&] { return g->menu().gameOver_screen->ActiveSelf(); }));
            ASSERT_TRUE(g->s->FramesUntil([&] {
                return std::abs(g->menu().gameOver_newGame->LocalPosition().y + 2.8f) < 1e-3f;
            }));
        }
        Shoot(*g, pos == 1 ? "square_main_menu" : "square_game_over");
        auto corners = bridge->SquareCorners();
        ASSERT_TRUE(corners);
        // The frame's colour just inside each corner, toward the centre.
        Vec2 centre{0, 0};
        for (Vec2 c : *corners)
            centre = centre + c * 0.25f;
        for (Vec2 c : *corners) {
            Vec2 p = c + (centre - c) * 0.04f;
            EXPECT_TRUE(Accent(image.At(static_cast<int>(p.x), static_cast<int>(p.y))))
                << "no frame at " << p.x << ", " << p.y;
        }
        EXPECT_GT(White(*g, "CrossPromoOverlay/PromoSquare/Text", {0.3f, 0.3f}), 0.01f);
    }
}

// The cross-promotion interstitial's veil dims the whole menu under it, its labels as well as its
// sprites, while its own panel and texts show at full strength over it.
TEST_F(ConsentScreenshot, TheInterstitialDimsTheMenuUnderItLabelsAndAll) {
    auto g = Launch(true);
    CrossPromoView::Init(g->scene());
    g->menu().ToggleMainMenu(true);
    g->s->Seconds(1);
    Shoot(*g, "menu_before_interstitial");
    // The score's solid white ink, then the same pixels under a veil of black at 90 %.
    const std::vector<Vec2> ink = Pixels(*g, "ScoreAnchor/ScoreLabel", {0.8f, 0.8f}, [](Color c) {
        return std::min({c.r, c.g, c.b}) > 0.97f;
    });
    ASSERT_GT(ink.size(), 100u) << "the white score";
    CrossPromoView::Instance()->LoadAndShowInterstitial();
    g->s->Frames(1);
    ASSERT_TRUE(bridge->InterstitialShowing());
    Shoot(*g, "interstitial");
    engine::Object& frame = *g->Find("CrossPromoOverlay/PromoInterstitial/Frame");
    const float panelTop = Px(*g, frame.Position() + Vec3{0, 0.5f * frame.LossyScale().y, 0}).y - 2;
    int bright = 0, seen = 0;
    for (Vec2 p : ink) {
        if (p.y >= panelTop) continue; // the panel covers the rest
        ++seen;
        Color c = image.At(static_cast<int>(p.x), static_cast<int>(p.y));
        bright += std::max({c.r, c.g, c.b}) > 0.15f;
    }
    EXPECT_GT(seen, 100) << "pixels of the score left uncovered by the panel";
    EXPECT_EQ(bright, 0) << "of " << seen << " pixels of the score under the veil";
    EXPECT_GT(Share(*g, "CrossPromoOverlay/PromoInterstitial/Title", {1.2f, 0.12f}, Accent), 0.05f)
        << "the interstitial's title";
    EXPECT_GT(White(*g, "CrossPromoOverlay/PromoInterstitial/Text", {1.2f, 0.3f}), 0.01f)
        << "the interstitial's text";
}

} // namespace
} // namespace game::consenttest
