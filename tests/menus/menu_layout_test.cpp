// The screens' layout on portrait phones from 9:16 to 9:21 and on a tablet: every button wholly
// on the screen and at least 48 dp on a side, every text on the screen and at least 4.5:1 against
// what lies under it, in every colour theme; the main menu's buttons centred, and nothing on the
// open settings column or on the ball shop covering anything else.
#include "menu_fixture.h"
#include "menu_screens.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/view/camera.h"
#include "platform/view/mesh_renderer.h"
#include "services/saved_keys.h"
#include "shop/ball_shop.h"
#include "support/layout_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game::menutest {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec3;
using test::Contrast;
using test::Device;
using test::Over;

// The screens the menus own, each brought up as the game brings it up.
struct Screen {
    const char* name;
    std::function<void(MenuScene&)> show;
    // Set where a popup is open: only the texts under this object need to be legible, the
    // screen behind its dark glass is put aside (every text must still be on the screen).
    const char* popup = nullptr;
};

std::vector<Screen> Screens() {
    return {
        {"main menu", [](MenuScene&) {}},
        {"main menu, settings open", OpenSettings},
        {"main menu, settings open with the privacy button and both sound switches off",
         OpenFullColumn},
        {"level selection", OpenLevelSelection},
        {"game over with the offer", ShowGameOverWithOffer},
        {"finish banner", ShowFinishBanner},
        {"ball shop", OpenBallShop},
        {"ball shop with a locked ball's requirement",
         [](MenuScene& s) {
             OpenBallShop(s);
             BallShop::ballShopInstance->ShopItemPressed(8); // level 50: locked
             s.Seconds(0.6);
         },
         "BallShop/RequirementPopup"},
    };
}

std::unique_ptr<MenuScene> Launch(const engine::Screen& screen) {
    auto store = engine::Store::InMemory();
    store->Set(keys::CurrentLevel, 12);
    store->Set(keys::MaxLevelReached, 30);
    store->Set(keys::BestScore, 12345);
    auto s = std::make_unique<MenuScene>(std::move(store), screen);
    s->Frames(1);
    s->Seconds(1);
    return s;
}

bool IsMenuObject(const Object& o) {
    const Object* root = &o;
    while (root->Parent())
        root = root->Parent();
    static const std::string kRoots[] = {"StartMenu",      "StartGameCollider",    "FinishScreen",
                                         "GameOverScreen", "LevelSelectionScreen", "ScoreAnchor",
                                         "BallShop"};
    return std::find(std::begin(kRoots), std::end(kRoots), root->Name()) != std::end(kRoots);
}

// The ad banner's top edge: the standard banner is 50 dp high across the bottom of the screen,
// and covers whatever lies under it.
float BannerTop(const Device& d) {
    return static_cast<float>(d.screen.height) - d.screen.DpToPixels(50);
}

// --- buttons ---------------------------------------------------------------------------------

void CheckButtons(MenuScene& s, const Device& d) {
    const float minimum = d.screen.DpToPixels(48);
    for (Object* o : s.scene.Objects()) {
        auto* box = o->Get<engine::Collider>();
        if (!o->IsLive() || !o->CompareTag("Button") || !IsMenuObject(*o) || !box) continue;
        Vec3 c = box->WorldCenter(), h = box->WorldHalfExtents();
        engine::Vec2 lo = s.ScreenOf(c - Vec3{h.x, -h.y, 0}); // top-left in pixels
        engine::Vec2 hi = s.ScreenOf(c + Vec3{h.x, -h.y, 0});
        // A backdrop that takes every tap around a popup is no control to fit on the screen.
        if (lo.x <= 0 && lo.y <= 0 && hi.x >= d.screen.width && hi.y >= d.screen.height) continue;
        SCOPED_TRACE(o->Name());
        EXPECT_GE(lo.x, 0);
        EXPECT_GE(lo.y, 0);
        EXPECT_LE(hi.x, d.screen.width);
        EXPECT_LE(hi.y, d.screen.height);
        EXPECT_LE(hi.y, BannerTop(d)) << "under the ad banner";
        EXPECT_GE(hi.x - lo.x, minimum) << "narrower than 48 dp";
        EXPECT_GE(hi.y - lo.y, minimum) << "lower than 48 dp";
    }
}

// With the settings column open, no button covers another, nor the score, the best-score card or
// the ball.
struct ScreenRect {
    float x0, y0, x1, y1;
    bool Overlaps(const ScreenRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

ScreenRect RectOf(MenuScene& s, Vec3 center, Vec3 half) {
    engine::Vec2 a = s.ScreenOf(center - half), b = s.ScreenOf(center + half);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void CheckOpenColumnCoversNothing(MenuScene& s) {
    std::vector<std::pair<std::string, ScreenRect>> buttons;
    for (Object* o : s.scene.Objects()) {
        auto* box = o->Get<engine::Collider>();
        // The start area is the menu's background, under every button.
        if (!o->IsLive() || !o->CompareTag("Button") || !IsMenuObject(*o) || !box ||
            o->Name() == "StartGameCollider")
            continue;
        buttons.push_back({o->Name(), RectOf(s, box->WorldCenter(), box->WorldHalfExtents())});
    }
    std::vector<std::pair<std::string, ScreenRect>> others;
    for (const char* path : {"ScoreAnchor/ScoreLabel/Backing", "StartMenu/BestScoreLabel/Card",
                             "StartMenu/LevelRow/LevelLabel"}) {
        Object& o = s.Find(path);
        others.push_back({path, RectOf(s, o.Position(), o.LossyScale() * 0.5f)});
    }
    Object* ball = s.scene.FindWithTag("Player");
    ASSERT_NE(ball, nullptr);
    // The ball (radius 0.5) as the world camera shows it.
    Vec3 ballAt = ball->Position();
    engine::Camera* world = engine::Camera::Main(s.scene);
    Vec3 c = world->WorldToScreenPoint(ballAt),
         edge = world->WorldToScreenPoint(ballAt + Vec3{0.5f, 0, 0});
    float radius = std::abs(edge.x - c.x);
    others.push_back({"the ball", {c.x - radius, c.y - radius, c.x + radius, c.y + radius}});
    for (size_t i = 0; i < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i].second.Overlaps(buttons[j].second))
                << buttons[i].first << " covers " << buttons[j].first;
        for (const auto& [name, rect] : others)
            EXPECT_FALSE(buttons[i].second.Overlaps(rect))
                << buttons[i].first << " covers " << name;
    }
}

// The main menu's buttons (the level row, the mode button and the settings column, closed) as
// one group, the settings column's entries all in line: as far from the screen's left edge as
// from its right.
void CheckMainMenuCentred(MenuScene& s, const Device& d) {
    float left = 1e9f, right = -1e9f;
    for (const char* path :
         {"StartMenu/LevelRow/LevelLabel", "StartMenu/LevelRow/LevelSelectionBtn",
          "StartMenu/GameModeBtn", "StartMenu/SettingsColumn/SettingsBtn"}) {
        Object& o = s.Find(path);
        Object* face = o.Find("Frame");
        Object& shape = face ? *face : o;
        ScreenRect r = RectOf(s, shape.Position(), shape.LossyScale() * 0.5f);
        left = std::min(left, r.x0);
        right = std::max(right, r.x1);
    }
    const float width = static_cast<float>(d.screen.width);
    EXPECT_GT(left, 0) << "off the screen";
    EXPECT_LT(right, width) << "off the screen";
    // Within half a percent of the width: 8 pixels on the tablet.
    EXPECT_NEAR(left, width - right, 0.005f * width)
        << "the buttons span " << left << ".." << right << " of " << width << " pixels";
}

// On the ball shop, no button covers another, nor the title or the gem count; the equipped ball's
// ring lies around its own item alone.
void CheckShopCoversNothing(MenuScene& s) {
    std::vector<std::pair<std::string, ScreenRect>> parts;
    for (Object* o : s.scene.Objects()) {
        auto* box = o->Get<engine::Collider>();
        if (!o->IsLive() || !o->CompareTag("Button") || !box || o->Name() == "Blocker") continue;
        const Object* root = o;
        while (root->Parent())
            root = root->Parent();
        if (root->Name() != "BallShop") continue;
        parts.push_back({o->Name(), RectOf(s, box->WorldCenter(), box->WorldHalfExtents())});
    }
    ASSERT_EQ(parts.size(), 10u) << "nine items and BACK";
    for (const char* path : {"BallShop/Header/Title/Pill", "BallShop/Header/Chip"}) {
        Object& o = s.Find(path);
        parts.push_back({path, RectOf(s, o.Position(), o.LossyScale() * 0.5f)});
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i].second.Overlaps(parts[j].second))
                << parts[i].first << " covers " << parts[j].first;
    }
    BallShop& shop = *BallShop::ballShopInstance;
    Object& ring = *shop.equipBG.Get();
    ScreenRect around = RectOf(s, ring.Position(), ring.LossyScale() * 0.5f);
    int equipped = 0;
    for (size_t i = 0; i < shop.itemStatus.size() && i < 9; ++i) {
        if (shop.itemStatus[i] == BallShop::kEquipped) equipped = static_cast<int>(i);
    }
    const std::string mine = "Item" + std::to_string(equipped);
    for (const auto& [name, rect] : parts) {
        if (name == mine) continue;
        EXPECT_FALSE(around.Overlaps(rect)) << "the equipped ball's ring covers " << name;
    }
}

// --- text ------------------------------------------------------------------------------------

// A sprite seen through the UI camera, of the UI pass or of the overlay drawn over all of it.
struct UiSprite {
    Vec3 center, half;
    Color color;
    engine::RenderPass pass;

    bool Covers(Vec3 p) const {
        return std::abs(p.x - center.x) <= half.x && std::abs(p.y - center.y) <= half.y;
    }
    // Drawn over what lies at depth `z` in `of`: every item of a later pass lies under it,
    // and within one pass the nearer item covers the farther.
    bool Above(engine::RenderPass of, float z) const {
        return pass != of ? pass > of : center.z < z;
    }
    bool Above(const UiSprite& q) const { return Above(q.pass, q.center.z); }
};

std::vector<UiSprite> UiSprites(MenuScene& s) {
    std::vector<UiSprite> out;
    for (Object* o : s.scene.Objects()) {
        auto* r = o->Get<engine::MeshRenderer>();
        if (!o->IsLive() || !r || !r->IsEnabled() || r->Kind() != engine::MeshKind::Sprite ||
            !engine::ThroughUiCamera(r->Pass()))
            continue;
        out.push_back({o->Position(), o->LossyScale() * 0.5f, r->GetColor(), r->Pass()});
    }
    return out;
}

// What a point of the UI shows under a text of `pass`: the topmost opaque sprite there of that
// pass or an earlier one (or, where there is none, the world: `world`), with the translucent
// sprites over it laid on it, bottom first, as the renderer draws them. Sprites of a later pass
// lie over the text itself.
Color Under(const std::vector<UiSprite>& sprites, Vec3 p, engine::RenderPass pass, Color world) {
    const UiSprite* opaque = nullptr;
    std::vector<const UiSprite*> below;
    for (const UiSprite& q : sprites) {
        if (!q.Covers(p) || q.pass > pass) continue;
        below.push_back(&q);
        if (q.color.a >= 1 && (!opaque || q.Above(*opaque))) opaque = &q;
    }
    std::vector<const UiSprite*> veils;
    for (const UiSprite* q : below) {
        if (q->color.a < 1 && (!opaque || q->Above(*opaque))) veils.push_back(q);
    }
    std::sort(veils.begin(), veils.end(), [](auto* a, auto* b) { return b->Above(*a); });
    Color c = opaque ? opaque->color : world;
    for (const UiSprite* v : veils)
        c = Over(v->color, c);
    return c;
}

// True when an opaque sprite over a text of `pass` at `p` covers it (the shop button's mark
// behind the closed settings column): nothing need be legible there.
bool Hidden(const std::vector<UiSprite>& sprites, Vec3 p, engine::RenderPass pass) {
    return std::any_of(sprites.begin(), sprites.end(), [&](const UiSprite& q) {
        return q.color.a >= 1 && q.Above(pass, p.z) && q.Covers(p);
    });
}

// The width of a text's widest line as the renderer draws it, measured by the renderer itself
// (its font, its glyph metrics) on SDL's offscreen driver.
class TextWidth {
public:
    TextWidth() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = engine::Window::Create({}, error_);
        if (window_) renderer_ = engine::Renderer::Create(*window_, {}, error_);
    }
    bool Ready() const { return renderer_ != nullptr; }
    const std::string& Error() const { return error_; }
    // In the label's units at em size `size`.
    float Width(const std::string& text, float size) const {
        return renderer_->MeasureText(text, size).x;
    }

private:
    std::string error_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> renderer_;
};

// Checks the centre and both ends of every menu text: on the screen, and, where no sprite hides
// it, against what lies under it over a white and over a black world.
bool Inside(const Object& o, const Object* root) {
    for (const Object* p = &o; p; p = p->Parent()) {
        if (p == root) return true;
    }
    return false;
}

void CheckTexts(MenuScene& s, const Device& d, const char* theme, const TextWidth& width,
                const char* popup) {
    std::vector<UiSprite> sprites = UiSprites(s);
    const Object* legible = popup ? &s.Find(popup) : nullptr;
    for (Object* o : s.scene.Objects()) {
        auto* label = o->Get<engine::Label>();
        if (!o->IsLive() || !label || label->Text().empty() || !IsMenuObject(*o)) continue;
        SCOPED_TRACE(o->Name() + " \"" + label->Text() + "\" in theme " + theme);
        Color ink = label->GetColor();
        ink.a = 1;                                              // at full opacity
        float wide = width.Width(label->Text(), label->Size()); // shrunk to its maxWidth
        if (label->MaxWidth() > 0) wide = std::min(wide, label->MaxWidth());
        // Its two ends and its middle, from where its alignment puts it.
        float across = wide * o->LossyScale().x;
        float left = label->Align() == engine::TextAlign::Left    ? 0
                     : label->Align() == engine::TextAlign::Right ? -across
                                                                  : -0.5f * across;
        for (float dx : {left, left + 0.5f * across, left + across}) {
            Vec3 p = o->Position() + Vec3{dx, 0, 0};
            engine::Vec2 px = s.ScreenOf(p);
            EXPECT_TRUE(px.x >= 0 && px.x <= d.screen.width && px.y >= 0 && px.y <= d.screen.height)
                << "off the screen at " << px.x << ", " << px.y;
            // The bottom of the capitals (about 0.37 em under the middle) clears the banner.
            float below = s.ScreenOf(p - Vec3{0, 0.37f * label->Size() * o->LossyScale().y, 0}).y;
            EXPECT_LE(below, BannerTop(d)) << "under the ad banner at " << dx;
            if (Hidden(sprites, p, label->Pass()) || (legible && !Inside(*o, legible))) continue;
            for (Color world : {Color{1, 1, 1, 1}, Color{0, 0, 0, 1}})
                EXPECT_GE(Contrast(ink, Under(sprites, p, label->Pass(), world)), 4.5)
                    << "at " << dx;
        }
    }
}

void ApplyTheme(MenuScene& s, int level) {
    s.gc().currentLevel = level;
    s.gc().GetLevelColors();
    s.gc().SetLevelColors();
}

class MenuLayout : public ::testing::TestWithParam<Device> {};

TEST_P(MenuLayout, ButtonsAndTextsFitAndStayLegible) {
    const Device& d = GetParam();
    TextWidth width;
    ASSERT_TRUE(width.Ready()) << "no renderer to measure texts with: " << width.Error();
    for (const Screen& screen : Screens()) {
        SCOPED_TRACE(screen.name);
        auto s = Launch(d.screen);
        screen.show(*s);
        CheckButtons(*s, d);
        if (s->menu().showingSettings) CheckOpenColumnCoversNothing(*s);
        if (s->menu().ballShopGO->ActiveSelf()) CheckShopCoversNothing(*s);
        if (std::string(screen.name).rfind("main menu", 0) == 0) CheckMainMenuCentred(*s, d);
        for (size_t theme = 0; theme < s->gc().colorPackages.size(); ++theme) {
            ApplyTheme(*s, static_cast<int>(theme) + 1);
            CheckTexts(*s, d, std::to_string(theme).c_str(), width, screen.popup);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MenuLayout, ::testing::ValuesIn(test::kDevices),
                         test::DeviceName());

} // namespace
} // namespace game::menutest
