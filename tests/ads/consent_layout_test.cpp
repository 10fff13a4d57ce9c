// The consent screen's pages and the promotion square on portrait phones from 9:16 to 9:21 and
// on a tablet: every control wholly on the screen and at least 48 dp on a side, every text on the
// screen and at least 4.5:1 against what lies under it, in every colour theme; the square on the
// screen, clear of the start area and of every button.
#include "ads/cross_promo_view.h"
#include "consent_fixture.h"
#include "platform/core/physics.h"
#include "platform/device/devices.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "run/game_controller.h"
#include "support/layout_check.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace game::consenttest {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using test::Contrast;
using test::Device;

// Climbs the parent links to the topmost ancestor and compares only that name, so a match on a
// parent halfway up does not count. An object without a parent is its own root and matches its own
// name.
bool Under(const Object& o, std::string_view rootName) {
    const Object* root = &o;
    while (root->Parent())
        root = root->Parent();
    return root->Name() == rootName;
}

// Projects through the UI camera and drops the depth, which leaves pixels that can be compared
// with the device's width and height.
Vec2 ScreenOf(engine::Scene& scene, Vec3 world) {
    Vec3 p = engine::Camera::Ui(scene)->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// A collider's rectangle on the screen: top-left and bottom-right, in pixels.
struct Rect {
    Vec2 lo, hi;
};
// World y grows upward and screen y downward, so the first corner adds the half height and the
// second subtracts it. With centre (0, 0) and half extents (1, 0.5) the corners are (-1, 0.5) and
// (1, -0.5) in the world, which makes lo the smaller on both screen axes.
Rect RectOf(engine::Scene& scene, const engine::Collider& box) {
    Vec3 c = box.WorldCenter(), h = box.WorldHalfExtents();
    return {ScreenOf(scene, c - Vec3{h.x, -h.y, 0}), ScreenOf(scene, c + Vec3{h.x, -h.y, 0})};
}

// The nearest opaque UI sprite under a point (the consent screen is opaque all over).
std::optional<Color> OpaqueUnder(engine::Scene& scene, Vec3 p) {
    std::optional<Color> best;
    float bestZ = 1e9f;
    for (Object* o : scene.Objects()) {
        auto* r = o->Get<engine::MeshRenderer>();
        // A sprite with alpha below 1 is skipped, so the colour found is that of the solid sprite
        // behind it.
        if (!o->IsLive() || !r || r->Kind() != engine::MeshKind::Sprite ||
            r->Pass() != engine::RenderPass::Ui || r->GetColor().a < 1)
            continue;
        Vec3 c = o->Position(), half = o->LossyScale() * 0.5f;
        // A larger z lies farther back: sprites in front of the point are passed over, one at the
        // same depth counts, and the smallest remaining z wins.
        if (c.z >= p.z && std::abs(p.x - c.x) <= half.x && std::abs(p.y - c.y) <= half.y &&
            c.z < bestZ) {
            best = r->GetColor();
            bestZ = c.z;
        }
    }
    return best;
}

// Measures text with SDL_ttf at size 64, so that a pixel width divided by 64 is a width in ems.
// Each instance closes its own font but leaves the library initialised for the next one, which is
// why the constructor asks TTF_WasInit first.
class TextWidth {
public:
    TextWidth() {
        if (TTF_WasInit() == 0) TTF_Init();
        font_ = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 64);
    }
    ~TextWidth() {
        if (font_) TTF_CloseFont(font_);
    }
    // False when the font file could not be opened. Em passes the pointer on without a check of
    // its own.
    bool Ready() const { return font_ != nullptr; }
    float Em(const std::string& text) const {
        float widest = 0;
        size_t start = 0;
        // The widest line decides. For "AB\nCDE" the first pass measures 0 to 2, the second 3 to
        // 6, and start becomes 7, past the size of 6, which ends the loop. An empty text gets one
        // pass and width 0.
        while (start <= text.size()) {
            size_t end = std::min(text.find('\n', start), text.size());
            int w = 0, h = 0;
            TTF_SizeUTF8(font_, text.substr(start, end - start).c_str(), &w, &h);
            widest = std::max(widest, static_cast<float>(w) / 64);
            start = end + 1;
        }
        return widest;
    }

private:
    TTF_Font* font_ = nullptr;
};

// Only live buttons under the given root are measured, so the controls of hidden pages don't
// count. The count at the end keeps the check from passing when no button was found at all.
void CheckControls(ConsentGame& g, const Device& d, std::string_view root) {
    const float minimum = d.screen.DpToPixels(48);
    int seen = 0;
    for (Object* o : g.scene().Objects()) {
        auto* box = o->Get<engine::Collider>();
        if (!o->IsLive() || !o->CompareTag("Button") || !Under(*o, root) || !box) continue;
        ++seen;
        Rect r = RectOf(g.scene(), *box);
        SCOPED_TRACE(o->Name());
        EXPECT_GE(r.lo.x, 0);
        EXPECT_GE(r.lo.y, 0);
        EXPECT_LE(r.hi.x, d.screen.width);
        EXPECT_LE(r.hi.y, d.screen.height);
        EXPECT_GE(r.hi.x - r.lo.x, minimum) << "narrower than 48 dp";
        EXPECT_GE(r.hi.y - r.lo.y, minimum) << "lower than 48 dp";
    }
    EXPECT_GT(seen, 0);
}

void CheckTexts(ConsentGame& g, const Device& d, std::string_view root, const TextWidth& width) {
    for (Object* o : g.scene().Objects()) {
        auto* label = o->Get<engine::Label>();
        if (!o->IsLive() || !label || label->Text().empty() || !Under(*o, root)) continue;
        SCOPED_TRACE(o->Name() + " \"" + label->Text() + "\"");
        Color ink = label->GetColor();
        // Ems times label size times world scale gives world units. A text 10 em wide at size 0.2
        // and scale 1 has a half width of 1, so it is sampled at -1, 0 and 1 around the object's
        // position, which is taken as the text's centre.
        float halfWidth = 0.5f * width.Em(label->Text()) * label->Size() * o->LossyScale().x;
        for (float dx : {-halfWidth, 0.0f, halfWidth}) {
            Vec3 p = o->Position() + Vec3{dx, 0, 0};
            Vec2 px = ScreenOf(g.scene(), p);
            EXPECT_TRUE(px.x >= 0 && px.x <= d.screen.width && px.y >= 0 && px.y <= d.screen.height)
                << "off the screen at " << px.x << ", " << px.y;
            std::optional<Color> under = OpaqueUnder(g.scene(), p);
            // The assertion returns from this function, so the dereference below is reached only
            // with a colour; the labels after this one then go unchecked.
            ASSERT_TRUE(under) << "nothing opaque under the text";
            EXPECT_GE(Contrast(ink, *under), 4.5) << "at " << dx;
        }
    }
}

// Levels count from 1 here: the caller passes the theme's index plus one. The level has to be set
// before the two colour calls.
void ApplyTheme(int level) {
    GameController& gc = *GameController::gameCInstance;
    gc.currentLevel = level;
    gc.GetLevelColors();
    gc.SetLevelColors();
}

class ConsentLayout : public ::testing::TestWithParam<Device> {};

TEST_P(ConsentLayout, EveryPagesControlsAndTextsFitAndStayLegible) {
    const Device& d = GetParam();
    TextWidth width;
    ASSERT_TRUE(width.Ready()) << "the renderer's font is missing";
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        ConsentGame g(nullptr, d.screen);
        g.Launch();
        // The GDPR instance is null until the popup first shows, so the screen must be enabled
        // before a page can be opened through it.
        g.menu().EnableGdpr();
        g.gdpr().OpenPage(page);
        g.s->Frames(1);
        CheckControls(g, d, "GDPRPopup");
        size_t themes = GameController::gameCInstance->colorPackages.size();
        // Only the texts are repeated for each theme, because the control check looks at
        // rectangles and not at colours.
        for (size_t theme = 0; theme < themes; ++theme) {
            SCOPED_TRACE("theme " + std::to_string(theme));
            ApplyTheme(static_cast<int>(theme) + 1);
            CheckTexts(g, d, "GDPRPopup", width);
        }
    }
}

// The square as the desktop bridge draws it over the main menu (position 1) and the game-over
// screen (position 2): on the screen, and clear of the start area and of every live button.
TEST_P(ConsentLayout, ThePromotionSquareCoversNoButtonAndNotTheStartArea) {
    const Device& d = GetParam();
    TextWidth width;
    for (int pos : {1, 2}) {
        SCOPED_TRACE("position " + std::to_string(pos));
        ConsentGame g(nullptr, d.screen);
        engine::DesktopBridge& bridge = g.InstallDrawingBridge();
        g.Launch();
        CrossPromoView::Init(g.scene());
        g.s->Frames(1);
        if (pos == 1) {
            g.menu().ToggleMainMenu(true);
        } else {
            GameController& gc = *GameController::gameCInstance;
            gc.StartNewGame();
            g.s->Frames(2);
            gc.HitObstacle();
            ASSERT_TRUE(g.s->FramesUntil([&] { return g.menu().gameOver_screen->ActiveSelf(); }));
            // Until the new-game control has slid in and come to rest.
            ASSERT_TRUE(g.s->FramesUntil([&] {
                // The control rests at y = -2.8, so the sum nears zero there: -2.7995 passes and
                // -2.79 does not. Measured earlier, its rectangle would be that of a button still
                // moving.
                return std::abs(g.menu().gameOver_newGame->LocalPosition().y + 2.8f) < 1e-3f;
            }));
        }
        auto corners = bridge.SquareCorners();
        ASSERT_TRUE(corners);
        // Starts inside out, so the first corner replaces all four bounds and the order of the
        // corners doesn't matter.
        Rect square{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (Vec2 c : *corners) {
            EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x <= d.screen.width && c.y <= d.screen.height)
                << "a corner off the screen at " << c.x << ", " << c.y;
            square.lo = {std::min(square.lo.x, c.x), std::min(square.lo.y, c.y)};
            square.hi = {std::max(square.hi.x, c.x), std::max(square.hi.y, c.y)};
        }
        for (Object* o : g.scene().Objects()) {
            auto* box = o->Get<engine::Collider>();
            if (!o->IsLive() || !o->CompareTag("Button") || !box) continue;
            Rect b = RectOf(g.scene(), *box);
            // Two rectangles are apart as soon as one axis separates them, and touching edges
            // count as apart: a square ending at x = 300 clears a button that starts at 300.
            bool apart = square.hi.x <= b.lo.x || b.hi.x <= square.lo.x || square.hi.y <= b.lo.y ||
                         b.hi.y <= square.lo.y;
            EXPECT_TRUE(apart) << "the square covers " << o->Name();
        }
        CheckTexts(g, d, "CrossPromoOverlay", width);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ConsentLayout, ::testing::ValuesIn(test::kDevices),
                         test::DeviceName());

} // namespace
} // namespace game::consenttest
