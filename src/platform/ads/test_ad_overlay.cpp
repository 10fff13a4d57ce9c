// How the test ad network's ads look: drawn in screen pixels in the overlay pass, just in front
// of the UI camera, so they cover the game's picture, its sprites and its labels alike, and a
// popup's glass as well, as an ad shown over the game's view does. Every ad is marked as a test
// ad.
#include "platform/ads/test_ad_network.h"
#include "platform/core/scene.h"

#include <cmath>
#include <string>

namespace engine {

namespace {
const Color kInk{0.13f, 0.13f, 0.15f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kMuted{0.75f, 0.78f, 0.85f, 1};
const Color kInterstitialBg{0.11f, 0.15f, 0.24f, 1};
const Color kRewardedBg{0.22f, 0.10f, 0.30f, 1};
const Color kCard{0.95f, 0.95f, 0.97f, 1};
const Color kAccent{0.98f, 0.76f, 0.18f, 1};
const Color kMark{0.98f, 0.76f, 0.18f, 1};

// Screen pixels to the UI camera's world, on planes just in front of the camera: `layer` 0 is
// the farthest of the overlay's planes, higher layers lie nearer.
class Pixels {
public:
    Pixels(const CameraView& ui, const Screen& screen)
        : ui_(ui), w_(static_cast<float>(screen.width)), h_(static_cast<float>(screen.height)) {
        perWorld_ = h_ / (2 * ui.orthographicSize);
    }
    bool Usable() const {
        return ui_.projection == Projection::Orthographic && w_ > 0 && h_ > 0 && perWorld_ > 0;
    }
    Vec3 World(Vec2 p, int layer) const {
        float depth = ui_.nearClip + 0.2f - 0.02f * static_cast<float>(layer);
        Vec3 local{(p.x - w_ / 2) / perWorld_, (h_ / 2 - p.y) / perWorld_, depth};
        return ui_.position + ui_.rotation * local;
    }
    void Box(DrawList& list, Vec2 min, Vec2 max, Color color, int layer) const {
        MeshInstance& m = list.meshes.AddSlot();
        m.kind = MeshKind::Sprite;
        m.pass = RenderPass::Overlay;
        Vec3 center = World({(min.x + max.x) / 2, (min.y + max.y) / 2}, layer);
        m.model = Mat4::Trs(center, ui_.rotation,
                            {(max.x - min.x) / perWorld_, (max.y - min.y) / perWorld_, 1});
        m.color = color;
    }
    // `size`: the font size in pixels.
    void Text(DrawList& list, std::string text, Vec2 at, float size, Color color, int layer,
              TextAlign align = TextAlign::Center) const {
        TextItem& t = list.texts.AddSlot();
        t.text = std::move(text);
        t.color = color;
        t.size = size / perWorld_;
        t.align = align;
        t.baseline = TextBaseline::Middle;
        t.pass = RenderPass::Overlay;
        t.model = Mat4::Trs(World(at, layer), ui_.rotation, {1, 1, 1});
    }
    float W() const { return w_; }
    float H() const { return h_; }

private:
    const CameraView& ui_;
    float w_, h_, perWorld_ = 0;
};
} // namespace

void TestAdNetwork::AppendOverlay(DrawList& list) const {
    if (!Pixels(list.ui, scene().screen()).Usable()) return;
    // A full-screen ad covers the banner too.
    if (open_) {
        DrawFullScreen(list);
    } else if (BannerVisible()) {
        DrawBanner(list);
    }
}

void TestAdNetwork::DrawBanner(DrawList& list) const {
    Pixels px(list.ui, scene().screen());
    Rect r = BannerRect();
    float h = r.max.y - r.min.y, mid = (r.min.y + r.max.y) / 2;
    px.Box(list, r.min, r.max, banner_->background, 0);
    // The "Test Ad" mark at the left, the advert's text beside it.
    Vec2 markMin{r.min.x + 0.15f * h, r.min.y + 0.2f * h},
        markMax{r.min.x + 1.9f * h, r.max.y - 0.2f * h};
    px.Box(list, markMin, markMax, kMark, 1);
    px.Text(list, "Test Ad", {(markMin.x + markMax.x) / 2, mid}, 0.3f * h, kInk, 2);
    px.Text(list, "Lanes test network · banner", {(markMax.x + r.max.x) / 2, mid}, 0.3f * h, kInk,
            2);
}

void TestAdNetwork::DrawFullScreen(DrawList& list) const {
    Pixels px(list.ui, scene().screen());
    const engine::Screen& s = scene().screen();
    float w = px.W(), h = px.H(), u = std::min(w / 9, h / 16); // a ninth of a 9:16 width
    bool rewarded = open_->kind == AdKind::Rewarded;
    px.Box(list, {0, 0}, {w, h}, rewarded ? kRewardedBg : kInterstitialBg, 0);
    // The test-ad mark, top left.
    float markH = s.DpToPixels(28), inset = s.DpToPixels(12);
    px.Box(list, {inset, inset + s.DpToPixels(10)},
           {inset + 3.6f * markH, inset + s.DpToPixels(38)}, kMark, 1);
    px.Text(list, "TEST AD", {inset + 1.8f * markH, inset + s.DpToPixels(24)}, 0.55f * markH, kInk,
            2);
    // The card in the middle.
    Vec2 cardMin{0.8f * u, h / 2 - 2.6f * u}, cardMax{w - 0.8f * u, h / 2 + 2.6f * u};
    px.Box(list, cardMin, cardMax, kCard, 1);
    px.Text(list, rewarded ? "Rewarded ad" : "Interstitial ad", {w / 2, h / 2 - 1.7f * u},
            0.62f * u, kInk, 2);
    px.Text(list, "Lanes test network", {w / 2, h / 2 - 0.9f * u}, 0.36f * u, kInk, 2);
    if (rewarded) {
        double left = std::max(0.0, config_.rewardedSeconds - open_->elapsed);
        int shown = static_cast<int>(std::ceil(left));
        px.Text(list, std::to_string(shown), {w / 2, h / 2 + 0.55f * u}, 1.6f * u, kInk, 2);
        px.Text(list, "Reward in " + std::to_string(shown) + " s", {w / 2, h / 2 + 1.85f * u},
                0.38f * u, kInk, 2);
        // The count-down bar under the card.
        float done = static_cast<float>(std::min(1.0, open_->elapsed / config_.rewardedSeconds));
        Vec2 barMin{cardMin.x, cardMax.y + 0.4f * u}, barMax{cardMax.x, cardMax.y + 0.6f * u};
        px.Box(list, barMin, barMax, kMuted, 1);
        px.Box(list, barMin, {barMin.x + done * (barMax.x - barMin.x), barMax.y}, kAccent, 2);
    } else {
        px.Text(list, "An advert would show here", {w / 2, h / 2 + 0.3f * u}, 0.4f * u, kInk, 2);
        px.Text(list, "Closes by itself, or with X", {w / 2, h / 2 + 1.1f * u}, 0.34f * u, kInk, 2);
    }
    // The close control, top right: "X" once it may be used; an interstitial shows its wait.
    Rect close = CloseRect();
    Vec2 c{(close.min.x + close.max.x) / 2, (close.min.y + close.max.y) / 2};
    float side = close.max.x - close.min.x;
    if (CloseShown()) {
        px.Box(list, close.min, close.max, kWhite, 1);
        px.Text(list, "X", c, 0.6f * side, kInk, 2);
        if (rewarded)
            px.Text(list, "close: no reward", {close.min.x - 0.2f * side, c.y}, 0.3f * side, kWhite,
                    2, TextAlign::Right);
    } else {
        double wait = config_.interstitialCloseSeconds - open_->elapsed;
        px.Text(list, std::to_string(static_cast<int>(std::ceil(std::max(0.0, wait)))), c,
                0.5f * side, kMuted, 2);
    }
}

} // namespace engine
