// Screenshots of the test network's ads over the shipped game, drawn by the real renderer on
// SDL's offscreen driver at a 9:16 and a 9:21 shape: the banner under the main menu and over the
// ball shop's popup, and the rewarded ad with its count-down over the game-over screen. The
// pictures are left in the scratch folder (ads_banner_<w>x<h>.png, ads_rewarded_<w>x<h>.png,
// ...).
#include "../platform/render/gl_target.h"
#include "ad_game.h"
#include "platform/render/image.h"
#include "platform/view/drawable.h"
#include "shop/ball_shop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace game::adtest {
namespace {

using engine::Color;
using engine::Image;

struct Shape {
    int width, height;
};

class AdScreenshot : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        std::string skip = engine::testing::OpenSoftwareWindow(GetParam().width, GetParam().height,
                                                               window, renderer);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(renderer);
        engine::Vec2 size = window->DrawableSize();
        screen = {static_cast<int>(size.x), static_cast<int>(size.y), 160};
    }

    std::unique_ptr<AdGame> Launch() {
        game::test::GameSceneOptions options;
        options.screen = screen;
        return std::make_unique<AdGame>(SettingList{}, std::move(options));
    }

    void Shoot(AdGame& g, const std::string& name) {
        engine::CollectDrawList(g.s.scene, list);
        renderer->Draw(list);
        renderer->ReadPixels(image);
        std::string path =
            engine::testing::ScratchPath("ads_" + name + "_" + std::to_string(screen.width) + "x" +
                                         std::to_string(screen.height) + ".png");
        std::string error;
        EXPECT_TRUE(image.WritePng(path, error)) << error;
    }

    // The share of the pixels of a screen rectangle that pass `test`.
    template <class F>
    float Share(int x0, int y0, int x1, int y1, F&& test) {
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                ++all;
                hits += test(image.At(x, y)) ? 1 : 0;
            }
        }
        return all ? static_cast<float>(hits) / static_cast<float>(all) : 0;
    }
    static bool White(Color c) { return c.r > 0.95f && c.g > 0.95f && c.b > 0.95f; }
    static bool Dark(Color c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f; }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Screen screen;
    engine::DrawList list;
    Image image;
};

TEST_P(AdScreenshot, TheBannerSitsUnderTheMainMenu) {
    auto g = Launch();
    g->Settle();
    ASSERT_TRUE(g->network().BannerVisible());
    Shoot(*g, "banner");
    int w = screen.width, h = screen.height;
    int top = h - static_cast<int>(screen.DpToPixels(50));
    // The strip: white across, with the dark text of the test ad in it.
    EXPECT_GT(Share(0, top + 2, w, h, White), 0.6f);
    EXPECT_GT(Share(0, top + 2, w, h, Dark), 0.003f) << "its text";
    EXPECT_GT(Share(0, top + 2, w / 6, h, [](Color c) { return c.r > 0.9f && c.b < 0.4f; }), 0.3f)
        << "the yellow test-ad mark at the left";
    // Just above it the menu's own picture, not white.
    EXPECT_LT(Share(0, top - 12, w, top - 2, White), 0.5f);
    // The menu's bottom buttons stay wholly above the banner.
    for (const char* button : {"GameModeBtn", "SettingsBtn"}) {
        std::optional<engine::Vec2> at = g->menu().ScreenPointOf(button);
        ASSERT_TRUE(at) << button;
        EXPECT_LT(at->y, top) << button;
    }
}

// An ad lies over the game's whole picture, a popup's glass included, as an ad's own view does
// over the game's: the banner under the ball shop's requirement popup shows undimmed.
TEST_P(AdScreenshot, TheBannerShowsOverThePopupsGlass) {
    auto g = Launch();
    g->Settle();
    g->menu().BallShopBtnPressed();
    g->s.Seconds(1);
    BallShop::ballShopInstance->ShopItemPressed(8); // a locked ball: its requirement
    g->s.Seconds(0.6);
    ASSERT_TRUE(BallShop::ballShopInstance->requirementPopup->ActiveSelf());
    ASSERT_TRUE(g->network().BannerVisible());
    Shoot(*g, "banner_over_popup");
    int w = screen.width, h = screen.height;
    int top = h - static_cast<int>(screen.DpToPixels(50));
    EXPECT_GT(Share(0, top + 2, w, h, White), 0.6f) << "the banner's white";
    // Just above it the shop lies under the glass: nothing there is white.
    EXPECT_LT(Share(0, top - 12, w, top - 2, White), 0.01f);
}

TEST_P(AdScreenshot, TheRewardedAdCountsDownOverTheGame) {
    auto g = Launch();
    g->Settle();
    g->FailedRound(3);
    g->UntilGameOverScreen();
    g->s.Seconds(0.5);
    g->TapAt(*g->menu().ScreenPointOf("SecondChance"));
    g->s.Seconds(2.2);
    ASSERT_TRUE(g->network().ScreenState().open);
    Shoot(*g, "rewarded");
    int w = screen.width, h = screen.height;
    Color bg = image.At(w / 2, h / 10); // above the card
    EXPECT_NEAR(bg.r, 0.22f, 0.03f);
    EXPECT_NEAR(bg.b, 0.30f, 0.03f);
    // The game's labels and buttons do not show through: the top rows are the ad's colour
    // away from its mark and close control.
    EXPECT_GT(Share(w / 4, h / 20, 3 * w / 4, h / 6,
                    [&](Color c) { return std::abs(c.r - bg.r) < 0.03f; }),
              0.97f);
    // The card with the count-down's big number in its middle.
    EXPECT_GT(Share(w / 8, h / 2 - 5, 7 * w / 8, h / 2 + 5,
                    [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }),
              0.1f);
    // Nothing of the banner over the full-screen ad.
    EXPECT_GT(Share(0, h - 20, w, h, [&](Color c) { return std::abs(c.r - bg.r) < 0.03f; }), 0.97f);
    EXPECT_GT(Share(w / 3, h / 2, 2 * w / 3, h / 2 + h / 8, Dark), 0.05f) << "the number";
    bool threeLeft = false;
    for (const engine::TextItem& t : list.texts)
        threeLeft = threeLeft || t.text == "Reward in 3 s";
    EXPECT_TRUE(threeLeft);
    // The close control, white at the top right.
    engine::Vec2 close = g->network().ScreenState().closePoint;
    EXPECT_TRUE(White(image.At(static_cast<int>(close.x) - 15, static_cast<int>(close.y) - 15)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdScreenshot, ::testing::Values(Shape{540, 960}, Shape{540, 1260}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace game::adtest
