// The shop screen drawn by the real renderer on SDL's offscreen driver, saved as a PNG in the
// scratch folder, and read back where the layout promises its parts: the equip highlight around
// the equipped item, a bar filled to its progress, the popup over the items with its glass
// dimming the screen's labels too.
#include "../platform/render/gl_target.h"
#include "game_fixture.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "platform/view/label.h"
#include "platform/view/mesh_renderer.h"
#include "support/layout_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace game::shoptest {
namespace {

using S = BallShop;
using test::Contrast;
using test::Over;

struct Picture {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::string skipReason;

    Picture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        window = engine::Window::Create({}, error);
        if (window) renderer = engine::Renderer::Create(*window, {}, error);
        if (!renderer) skipReason = "no OpenGL context can be made here: " + error;
    }
    engine::Screen Screen() const {
        engine::Vec2 size = window->DrawableSize();
        return {static_cast<int>(size.x), static_cast<int>(size.y), 160};
    }
    // Draws the scene as it stands and reads the frame back, writing it to `file`.
    engine::Image Take(engine::Scene& scene, const std::string& file) {
        engine::DrawList list;
        engine::CollectDrawList(scene, list);
        renderer->Draw(list);
        engine::Image image;
        renderer->ReadPixels(image);
        std::string error;
        EXPECT_TRUE(image.WritePng(engine::testing::ScratchPath(file), error)) << error;
        return image;
    }
};

// The colour on screen at a world point seen through the UI camera.
engine::Color At(engine::Scene& scene, const engine::Image& image, engine::Vec3 world) {
    engine::Vec3 p = engine::Camera::Ui(scene)->WorldToScreenPoint(world);
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
}

void ExpectColor(engine::Color got, engine::Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 0.03f) << what;
    EXPECT_NEAR(got.g, want.g, 0.03f) << what;
    EXPECT_NEAR(got.b, want.b, 0.03f) << what;
}

// The brightest red channel on screen inside a world box (centre, half extents) seen through the
// UI camera: a white label's ink.
float Brightest(engine::Scene& scene, const engine::Image& image, engine::Vec3 center,
                engine::Vec3 half) {
    const engine::Camera& ui = *engine::Camera::Ui(scene);
    engine::Vec3 a = ui.WorldToScreenPoint(center - half), b = ui.WorldToScreenPoint(center + half);
    float best = 0;
    for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y));
         ++y) {
        for (int x = static_cast<int>(std::min(a.x, b.x));
             x <= static_cast<int>(std::max(a.x, b.x)); ++x)
            best = std::max(best, image.At(x, y).r);
    }
    return best;
}

// The darkest pixel on screen inside a world box seen through the UI camera: a dark label's ink.
engine::Color Darkest(engine::Scene& scene, const engine::Image& image, engine::Vec3 center,
                      engine::Vec3 half) {
    const engine::Camera& ui = *engine::Camera::Ui(scene);
    engine::Vec3 a = ui.WorldToScreenPoint(center - half), b = ui.WorldToScreenPoint(center + half);
    engine::Color best{1, 1, 1, 1};
    for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y));
         ++y) {
        for (int x = static_cast<int>(std::min(a.x, b.x));
             x <= static_cast<int>(std::max(a.x, b.x)); ++x) {
            engine::Color c = image.At(x, y);
            if (c.r + c.g + c.b < best.r + best.g + best.b) best = c;
        }
    }
    return best;
}

// The colour a sprite is drawn in, as the scene (and the level's theme) gives it.
engine::Color ColorOf(engine::Object& o) {
    return o.Get<engine::MeshRenderer>()->GetColor();
}

TEST(ShopScreenshot, TheShopScreenShowsItsItemsHighlightAndPopup) {
    Picture picture;
    if (!picture.skipReason.empty()) GTEST_SKIP() << picture.skipReason;
    Game g(
        [](engine::Store& saved) {
            saved.Set(keys::BestScore, 1200);    // items 1 and 4
            saved.Set(keys::RoundsPlayed, 60);   // item 2; item 5 at 60/200
            saved.Set(keys::MaxLevelReached, 2); // item 3 at 2/3
            saved.Set(keys::ItemStatus,
                      Status({S::kUnlocked, S::kUnlocked, S::kLocked, S::kLocked, S::kEquipped}));
        },
        picture.Screen());
    ASSERT_TRUE(g.OpenShop());
    g.Frames(8);
    engine::Image shop = picture.Take(g.scene, "shop_screen.png");

    BallShop& s = g.shop();
    const engine::Color highlight = ColorOf(*s.equipBG.Get());
    const engine::Color background = ColorOf(*s.object().Find("Background"));
    const engine::Color card = ColorOf(*s.object().Find("Item3")->Find("Card"));
    engine::Object& bar3 = *s.percentageArray[3]->Parent();
    const engine::Color fill = ColorOf(*s.percentageArray[3].Get());
    const engine::Color track = Over(ColorOf(*bar3.Find("Back")), card);
    ASSERT_GT(Contrast(highlight, background), 3) << "the highlight must stand out";
    ASSERT_GT(Contrast(fill, track), 3) << "the fill must stand out from its track";

    const engine::Vec3 item4 = s.percentageContainers[4]->Position();
    // The highlight shows as a border around the equipped item, behind its card.
    ExpectColor(At(g.scene, shop, item4 + engine::Vec3{0, 0.95f, 0}), highlight, "highlight");
    ExpectColor(
        At(g.scene, shop, s.percentageContainers[0]->Position() + engine::Vec3{0, 0.95f, 0}),
        background, "no highlight at item 0");
    // Item 3's bar is filled to two thirds.
    const engine::Vec3 left = bar3.Position();
    const float length = bar3.LossyScale().x;
    ExpectColor(At(g.scene, shop, left + engine::Vec3{length * 0.5f, 0, 0}), fill, "filled");
    ExpectColor(At(g.scene, shop, left + engine::Vec3{length * 0.85f, 0, 0}), track, "empty");

    engine::Object& title = *s.object().Find("Header")->Find("Title")->Find("Pill");
    const engine::Vec3 titleHalf = title.LossyScale() * 0.45f;
    ASSERT_GT(Brightest(g.scene, shop, title.Position(), titleHalf), 0.95f) << "the white title";

    ASSERT_TRUE(g.Tap("Item3"));
    engine::Image popup = picture.Take(g.scene, "shop_screen_popup.png");
    ExpectColor(At(g.scene, popup, s.requirementPopup->Position() + engine::Vec3{1.2f, 0.6f, 0}),
                ColorOf(*s.requirementPopup->Find("Panel")), "popup panel");
    EXPECT_EQ(g.TextOf(s.requirementPopupLabel2), "2/3");
    // The glass around the popup dims the screen's labels as it dims its sprites: the title's
    // white ink shows through it.
    const engine::Color glass = ColorOf(*s.requirementPopup->Find("Blocker"));
    EXPECT_NEAR(Brightest(g.scene, popup, title.Position(), titleHalf),
                Over(glass, engine::Color{1, 1, 1, 1}).r, 0.04f)
        << "the title under the glass";
    // The popup's own texts lie over the glass: the count's ink is as dark as it is drawn.
    engine::Object& count = *s.requirementPopupLabel2.Get();
    const engine::Color ink = count.Get<engine::Label>()->GetColor();
    ExpectColor(Darkest(g.scene, popup, count.Position(), {0.3f, 0.1f, 0}), ink, "the count");
}

} // namespace
} // namespace game::shoptest
