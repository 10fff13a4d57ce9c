// Every visible text of every screen, measured from the rendered pixels: each screen (and the run)
// is drawn at 9:16, 9:19.5, 9:21 and on a 3:4 tablet in every colour theme; each label is then
// drawn alone over the same picture without texts, which finds its glyphs. Their ink must lie
// inside the screen's safe area (clear of the status bar, the banner at the bottom and the
// rounded corners) and stand out from what lies right around it at 4.5:1, or 3:1 for large text.
#include "../platform/render/gl_target.h"
#include "menu_fixture.h"
#include "menu_screens.h"
#include "platform/render/camera_math.h"
#include "platform/render/image.h"
#include "platform/view/drawable.h"
#include "services/saved_keys.h"
#include "support/layout_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace game::menutest {
namespace {

using engine::Color;
using engine::DrawList;
using engine::Image;
using engine::TextItem;
using test::Contrast;
using test::Luminance;

struct Device {
    const char* name;
    int width, height;
    float dpi;
};

// Small drawables of each shape keep the test quick; the layout scales with the screen's height.
const Device kDevices[] = {
    {"9:16 phone", 540, 960, 160},
    {"9:19.5 phone", 540, 1170, 160},
    {"9:21 phone", 540, 1260, 160},
    {"3:4 tablet", 768, 1024, 160},
};

// The safe area, in dp from each edge.
constexpr float kSideDp = 12, kTopDp = 24, kBottomDp = 50;

struct Moment {
    const char* name;
    std::function<void(MenuScene&)> show;
};

void UntilTapTextIsBright(MenuScene& s) {
    auto* tap = s.menu().tapToPlayText->Get<engine::Label>();
    for (int i = 0; i < 200 && tap->GetColor().a < 0.97f; ++i)
        s.Frames(1);
}

std::vector<Moment> Moments() {
    return {
        {"main menu", UntilTapTextIsBright},
        {"main menu, settings open",
         [](MenuScene& s) {
             OpenSettings(s);
             UntilTapTextIsBright(s);
         }},
        {"main menu, settings open with the privacy button and both sound switches off",
         [](MenuScene& s) {
             OpenFullColumn(s);
             UntilTapTextIsBright(s);
         }},
        {"level selection", OpenLevelSelection},
        {"ball shop", OpenBallShop},
        {"run with a six-digit score, points and a message",
         [](MenuScene& s) {
             s.Tap("StartGameCollider");
             s.gc().AddScore(123456 - s.gc().score);
             s.gc().ShowEncouragingText();
             s.Seconds(0.45); // the message at its full size
             s.scene.input().FeedKeyDown(engine::Key::RightArrow);
             s.Frames(3); // a "+N" rising from the ball, still opaque
         }},
        {"game over with the offer", ShowGameOverWithOffer},
        {"finish banner", ShowFinishBanner},
    };
}

// The em of a label in pixels, as drawn through its pass's camera.
float EmPixels(const TextItem& t, const DrawList& list, engine::Vec2 screen) {
    const engine::CameraView& camera = engine::ThroughUiCamera(t.pass) ? list.ui : list.world;
    engine::Vec3 a = engine::WorldToScreenPoint(camera, t.model.TransformPoint({0, 0, 0}), screen);
    engine::Vec3 b =
        engine::WorldToScreenPoint(camera, t.model.TransformPoint({0, t.size, 0}), screen);
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Finding {
    bool visible = false;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // the ink's bounds
    double contrast = 0;
};

struct Rect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Overlaps(const Rect& o) const {
        return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
};

// Finds a label's pixels inside `box` as the difference between `shown` (the frame with it) and
// `ground` (the frame without texts), and measures them.
Finding Measure(const Image& shown, const Image& ground, Color ink, Rect box) {
    const int w = shown.Width(), h = shown.Height();
    box = {std::max(0, box.x0), std::max(0, box.y0), std::min(w - 1, box.x1),
           std::min(h - 1, box.y1)};
    const std::uint8_t* a = shown.Data();
    const std::uint8_t* g = ground.Data();
    std::vector<std::uint8_t> glyph(static_cast<size_t>(w) * h, 0); // 2 ink, 1 other change
    Finding f;
    f.x0 = w, f.y0 = h;
    const std::array<std::uint8_t, 3> want = {static_cast<std::uint8_t>(ink.r * 255 + 0.5f),
                                              static_cast<std::uint8_t>(ink.g * 255 + 0.5f),
                                              static_cast<std::uint8_t>(ink.b * 255 + 0.5f)};
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            const std::uint8_t* p = a + i * 4;
            const std::uint8_t* q = g + i * 4;
            int change =
                std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
            if (change < 24) continue;
            int off = std::max(
                {std::abs(p[0] - want[0]), std::abs(p[1] - want[1]), std::abs(p[2] - want[2])});
            glyph[i] = off < 40 ? 2 : 1;
            f.x0 = std::min(f.x0, x), f.x1 = std::max(f.x1, x);
            f.y0 = std::min(f.y0, y), f.y1 = std::max(f.y1, y);
        }
    }
    f.visible = f.x1 >= f.x0;
    if (!f.visible) return f;
    // What lies right around the ink: a band from 2 to 3 pixels out, in the picture with it.
    const double inkLuminance = Luminance(want.data());
    std::vector<double> ring;
    auto nearInk = [&](int x, int y, int r) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < w && v < h &&
                    glyph[static_cast<size_t>(v) * w + u] == 2)
                    return true;
            }
        }
        return false;
    };
    for (int y = std::max(0, f.y0 - 4); y <= std::min(h - 1, f.y1 + 4); ++y) {
        for (int x = std::max(0, f.x0 - 4); x <= std::min(w - 1, f.x1 + 4); ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            if (glyph[i] == 2 || nearInk(x, y, 1) || !nearInk(x, y, 3)) continue;
            ring.push_back(Contrast(inkLuminance, Luminance(a + i * 4)));
        }
    }
    if (ring.empty()) return f;
    // Nine in ten pixels around the ink reach this contrast.
    std::nth_element(ring.begin(), ring.begin() + static_cast<long>(ring.size() / 10), ring.end());
    f.contrast = ring[ring.size() / 10];
    return f;
}

class TextCheck : public ::testing::TestWithParam<Device> {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const Device& d = GetParam();
        engine::Window::Options w;
        w.width = d.width, w.height = d.height;
        std::string error;
        window = engine::Window::Create(w, error);
        if (!window) GTEST_SKIP() << "no OpenGL window here: " << error;
        renderer = engine::Renderer::Create(*window, {}, error);
        ASSERT_NE(renderer, nullptr) << error;
    }

    void Draw(const DrawList& l, Image& out) {
        renderer->Draw(l);
        renderer->ReadPixels(out);
    }

    // Where a label's text can show on the screen: its measured block (shrunk to its maximum
    // width, grown by its outline) through its pass's camera, and a few pixels more.
    Rect Expected(const TextItem& t, engine::Vec2 screen) {
        engine::Vec2 size = renderer->MeasureText(t.text, t.size);
        float shrink = t.maxWidth > 0 && size.x > t.maxWidth ? t.maxWidth / size.x : 1;
        float grow = t.outline * t.size +
                     std::max(std::abs(t.outlineOffset.x), std::abs(t.outlineOffset.y)) * t.size;
        float hw = 0.5f * size.x * shrink + grow, hh = 0.5f * size.y * shrink + grow;
        float left = t.align == engine::TextAlign::Left    ? 0
                     : t.align == engine::TextAlign::Right ? -2 * hw
                                                           : -hw;
        const engine::CameraView& camera = engine::ThroughUiCamera(t.pass) ? list.ui : list.world;
        Rect r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (float x : {left, left + 2 * hw}) {
            for (float y : {-hh, hh}) {
                engine::Vec3 p =
                    engine::WorldToScreenPoint(camera, t.model.TransformPoint({x, y, 0}), screen);
                r.x0 = std::min(r.x0, static_cast<int>(std::floor(p.x)) - 3);
                r.x1 = std::max(r.x1, static_cast<int>(std::ceil(p.x)) + 3);
                r.y0 = std::min(r.y0, static_cast<int>(std::floor(p.y)) - 3);
                r.y1 = std::max(r.y1, static_cast<int>(std::ceil(p.y)) + 3);
            }
        }
        return r;
    }

    // Checks every label of the frame; appends one line per fault. Labels whose places overlap
    // are measured one by one, each drawn alone; the others from one picture with every text.
    void CheckFrame(MenuScene& s, const std::string& where, std::vector<std::string>& faults) {
        engine::CollectDrawList(s.scene, list);
        engine::Vec2 screen = renderer->ScreenSize();
        const engine::Screen& sc = s.scene.screen();
        std::vector<TextItem> texts;
        for (const TextItem& t : list.texts) {
            if (!t.text.empty() && t.color.a >= 0.9f) texts.push_back(t); // not fading
        }
        std::vector<Rect> places;
        for (const TextItem& t : texts)
            places.push_back(Expected(t, screen));
        DrawList bare = list;
        bare.texts.Clear();
        Draw(bare, ground);
        DrawList all = bare;
        for (const TextItem& t : texts)
            all.texts.Add(t);
        Draw(all, shown);
        const float side = sc.DpToPixels(kSideDp), top = sc.DpToPixels(kTopDp),
                    bottom = sc.DpToPixels(kBottomDp);
        for (size_t i = 0; i < texts.size(); ++i) {
            const TextItem& t = texts[i];
            bool crowded = false;
            for (size_t j = 0; j < texts.size(); ++j)
                crowded = crowded || (j != i && places[i].Overlaps(places[j]));
            const Image* picture = &shown;
            if (crowded) {
                DrawList one = bare;
                one.texts.Add(t);
                Draw(one, alone);
                picture = &alone;
            }
            Finding f = Measure(*picture, ground, t.color, places[i]);
            if (!f.visible) continue; // hidden behind something opaque
            const Rect& e = places[i];
            std::ostringstream at;
            at << where << ": \"" << t.text << "\"";
            // The ink, and where the text would show were nothing cut off, inside the safe area.
            int x0 = std::min(f.x0, e.x0 + 3), x1 = std::max(f.x1, e.x1 - 3);
            if (x0 < side || x1 >= screen.x - side || f.y0 < top || f.y1 >= screen.y - bottom) {
                std::ostringstream out;
                out << at.str() << " leaves the safe area: ink at x " << f.x0 << ".." << f.x1
                    << ", y " << f.y0 << ".." << f.y1 << ", its text spans x " << e.x0 + 3 << ".."
                    << e.x1 - 3;
                faults.push_back(out.str());
            }
            const bool large = EmPixels(t, list, screen) / (sc.dpi / 160.0f) >= 18.7f;
            const double needed = large ? 3.0 : 4.5;
            if (f.contrast < needed) {
                std::ostringstream out;
                out << at.str() << " at " << f.contrast << ":1 against what is around it (needs "
                    << needed << ")";
                faults.push_back(out.str());
            }
            ++checked;
        }
    }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    DrawList list;
    Image ground, shown, alone;
    int checked = 0;
};

TEST_P(TextCheck, EveryVisibleTextIsInsideTheSafeAreaAndLegible) {
    const Device& d = GetParam();
    std::vector<std::string> faults;
    for (const Moment& moment : Moments()) {
        auto store = engine::Store::InMemory();
        store->Set(keys::CurrentLevel, 12);
        store->Set(keys::MaxLevelReached, 30);
        store->Set(keys::BestScore, 123456);
        engine::Vec2 size = renderer->ScreenSize();
        engine::Screen screen{static_cast<int>(size.x), static_cast<int>(size.y), d.dpi};
        auto s = std::make_unique<MenuScene>(std::move(store), screen);
        s->Frames(1);
        s->Seconds(1);
        moment.show(*s);
        const size_t themes = s->gc().colorPackages.size();
        for (size_t theme = 0; theme < themes; ++theme) {
            s->gc().currentLevel = static_cast<int>(theme) + 1;
            s->gc().GetLevelColors();
            s->gc().SetLevelColors();
            CheckFrame(*s, std::string(moment.name) + ", theme " + std::to_string(theme), faults);
        }
        std::string error;
        shown.WritePng(engine::testing::ScratchPath("text_check_" + std::to_string(d.height) + "_" +
                                                    moment.name[0] + ".png"),
                       error);
    }
    EXPECT_GT(checked, 100) << "labels found";
    std::string all;
    for (const std::string& f : faults)
        all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
}

INSTANTIATE_TEST_SUITE_P(Devices, TextCheck, ::testing::ValuesIn(kDevices), test::DeviceName());

} // namespace
} // namespace game::menutest
