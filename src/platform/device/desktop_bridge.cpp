/*
 * Plays the host side of a cross-promotion component on the desktop. A caller fetches the activity
 * with GetStatic, passes it to Construct, and uses the returned id with Call, which shows or hides
 * a promotion square and a full-screen interstitial. Accepted and refused requests alike go to the
 * trace. The shown state is kept apart from the scene objects, which are built under one overlay
 * object only when the options ask for drawing; tap catchers on those objects report back to the
 * bridge.
 */
#include "platform/device/desktop_bridge.h"
#include "platform/core/number_text.h"

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/physics.h"
#include "platform/core/scene.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "platform/view/material.h"
#include "platform/view/mesh_renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>

namespace engine {
namespace {

constexpr std::string_view kShowMRec = "showCrossPromoMRec";
constexpr std::string_view kHideMRec = "hideCrossPromoMRec";
constexpr std::string_view kLoadAndShow = "loadAndShowInterstitialAd";
constexpr std::string_view kCancel = "cancelInterstitialShow";

// In front of every screen of the UI pass (the UI camera stands at z = -10 looking along +z).
constexpr float kSquareZ = -8.6f;
// Nearer to the UI camera than kSquareZ, so the interstitial covers a square that is showing and
// its veil meets the tap ray first.
constexpr float kInterstitialZ = -9.2f;
constexpr float kTapRay = 100;

const Color kAccent{1.0f, 0.78f, 0.25f, 1};    // the frame and the AD tag
const Color kPlate{0.118f, 0.125f, 0.157f, 1}; // #1E2028, the menus' plate colour
const Color kInk{1, 1, 1, 1};
const Color kVeil{0, 0, 0, 0.9f};

// Catches a tap whose ray meets its own collider first, and reports it.
class PromoTapCatcher final : public Behaviour {
public:
    // The callbacks used here capture the bridge by pointer, so the bridge must outlive the
    // objects that carry a catcher.
    explicit PromoTapCatcher(std::function<void()> onTap, std::function<void()> onFrame = {})
        : onTap_(std::move(onTap)), onFrame_(std::move(onFrame)) {}

    void AfterFrame() override {
        // Runs ahead of the early returns, so it happens every frame and not just on a tap.
        if (onFrame_) onFrame_();
        if (!input().PointerWentDown()) return;
        const Camera* camera = Camera::Ui(scene());
        if (!camera) return;
        Ray ray = camera->ScreenPointToRay(input().PointerPosition());
        auto hit = scene().physics().Raycast(ray.origin, ray.direction, kTapRay);
        // The ray reports one hit. Comparing it with the own object means that something in front,
        // such as the veil, swallows the tap.
        if (hit && hit->object == &object()) onTap_();
    }

private:
    std::function<void()> onTap_;
    std::function<void()> onFrame_;
};

std::string Shortest(float value) {
    char buffer[32];
    auto [end, error] = FloatToChars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("nan");
}

// Joins with single spaces: 5 and 10.5 give "5 10.5", and no arguments give an empty string.
std::string ArgsText(std::span<const float> args) {
    std::string out;
    for (float a : args) {
        if (!out.empty()) out += ' ';
        out += Shortest(a);
    }
    return out;
}

Object& Sprite(Scene& scene, Object& parent, std::string name, Vec3 position, Vec3 scale,
               Color color, RenderPass pass = RenderPass::Ui) {
    Object& o = scene.Create(std::move(name), &parent);
    o.SetLocalPosition(position);
    o.SetLocalScale(scale);
    // A fresh material per sprite, so setting this colour can't tint another one.
    auto material = std::make_shared<Material>();
    material->SetColor(color);
    o.Add<MeshRenderer>(MeshKind::Sprite, material, pass);
    return o;
}

Object& Text(Scene& scene, Object& parent, std::string name, Vec3 position, std::string text,
             float size, Color color, RenderPass pass = RenderPass::Ui) {
    Object& o = scene.Create(std::move(name), &parent);
    o.SetLocalPosition(position);
    o.Add<Label>(std::move(text), size, color, pass);
    return o;
}

// The screen in the UI camera's world units: the world point of a pixel, and units per pixel.
struct UiMapping {
    const Camera* camera = nullptr;
    float unitsPerPixel = 0;

    explicit UiMapping(Scene& scene) {
        camera = Camera::Ui(scene);
        // An orthographic size is half the visible height, hence the 2: size 5 on a screen 1000
        // pixels high gives 0.01 units per pixel. Without a camera or a screen height the value
        // stays 0 and Ready is false.
        if (camera && scene.screen().height > 0)
            unitsPerPixel =
                2 * camera->OrthographicSize() / static_cast<float>(scene.screen().height);
    }
    bool Ready() const { return camera && unitsPerPixel > 0; }
    // Call only when Ready, as the camera is dereferenced. The UI camera looks straight along z,
    // so the ray origin's x and y hold at any depth and z can be chosen freely.
    Vec3 World(Vec2 pixel, float z) const {
        Vec3 origin = camera->ScreenPointToRay(pixel).origin;
        return {origin.x, origin.y, z};
    }
};

struct PixelBox {
    Vec2 center;
    Vec2 size;
};

// x and y are percentages of the screen's width and height, but both sides of the box are taken
// from the width, then halved, so its shape doesn't depend on the aspect ratio. On 1000 x 2000
// pixels, x 10, y 20, width 50, height 40 give the top left (100, 400), size (250, 200) and centre
// (225, 500).
PixelBox SquareBox(const Screen& screen, const DesktopBridge::Square& s) {
    auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    Vec2 topLeft{s.x / 100 * w, s.y / 100 * h};
    Vec2 size{s.width / 100 * w / 2, s.height / 100 * w / 2};
    return {{topLeft.x + size.x / 2, topLeft.y + size.y / 2}, size};
}

struct PixelRect {
    Vec2 lo, hi;
    // The comparisons are strict, so rectangles that merely share an edge don't overlap.
    bool Overlaps(const PixelRect& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

// The screen rectangle of a world box through the UI camera.
PixelRect ScreenRect(const Camera& camera, Vec3 center, Vec3 half) {
    // Two opposite corners are enough. The min and max below order them whichever way screen y
    // runs.
    Vec3 a = camera.WorldToScreenPoint(center - Vec3{half.x, -half.y, 0});
    Vec3 b = camera.WorldToScreenPoint(center + Vec3{half.x, -half.y, 0});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// A generous bound of a label's text: 0.62 em a character, 1.2 em a line.
Vec3 TextHalfExtents(const Object& o, const Label& label) {
    size_t widest = 0, lines = 1, run = 0;
    for (char c : label.Text()) {
        if (c == '\n') {
            ++lines;
            // widest already holds the finished line's count, since it is raised with every
            // character.
            run = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            // Skips UTF-8 continuation bytes (binary 10xxxxxx), so an accented letter of two bytes
            // counts once.
            widest = std::max(widest, ++run);
        }
    }
    Vec3 scale = o.LossyScale();
    // Half of the per-character and per-line sizes: "AD" at size 1 and scale 1 gives 0.62 by 0.6.
    return {0.31f * static_cast<float>(widest) * label.Size() * scale.x,
            0.6f * static_cast<float>(lines) * label.Size() * scale.y, 0};
}

// An object counts as under itself, and a null root matches nothing.
bool UnderRoot(const Object& o, const Object* root) {
    for (const Object* p = &o; p; p = p->Parent())
        if (p == root) return true;
    return false;
}

} // namespace

DesktopBridge::DesktopBridge(Scene& scene, Options options)
    : scene_(scene), options_(std::move(options)) {
    // ShowSquare takes an index modulo the number of texts, so the list must not be empty.
    if (options_.squareTexts.empty()) options_.squareTexts.emplace_back("PROMOTION");
}

DesktopBridge::~DesktopBridge() = default;

void DesktopBridge::Trace(std::string_view call, std::string_view first,
                          std::string_view firstValue, std::string_view second,
                          std::string_view secondValue, bool ok) {
    TraceSink* trace = scene_.trace();
    if (!trace) return;
    // An empty second name means the event has no second field. An empty second value is still
    // written, as for a method called without arguments.
    if (second.empty()) {
        trace->Event("promo", {{"call", call}, {first, firstValue}, {"ok", ok}});
    } else {
        trace->Event("promo",
                     {{"call", call}, {first, firstValue}, {second, secondValue}, {"ok", ok}});
    }
}

BridgeObject DesktopBridge::GetStatic(std::string_view className, std::string_view field) {
    bool ok = className == host::kPlayerClass && field == host::kCurrentActivity;
    Trace("static", "class", className, "field", field, ok);
    if (!ok) {
        log::Line("bridge: no static field " + std::string(field) + " of " +
                  std::string(className));
        return {};
    }
    return {kActivity};
}

BridgeObject DesktopBridge::Construct(std::string_view className,
                                      std::span<const BridgeValue> args) {
    // Stays null for a wrong argument count or an argument that isn't an object, so the check
    // below covers those cases too.
    const BridgeObject* activity = args.size() == 1 ? std::get_if<BridgeObject>(&args[0]) : nullptr;
    bool ok = className == host::kCrossPromoClass && activity && activity->id == kActivity;
    Trace("construct", "class", className, "", "", ok);
    if (!ok) {
        log::Line("bridge: cannot construct " + std::string(className) +
                  " (it takes the current activity as its one argument)");
        return {};
    }
    // The id is recorded before it is handed out; Call accepts only targets found in this list.
    components_.push_back(nextId_);
    return {nextId_++};
}

void DesktopBridge::Call(BridgeObject target, std::string_view method,
                         std::span<const float> args) {
    bool known = std::find(components_.begin(), components_.end(), target.id) != components_.end();
    // A method is matched by name together with its argument count, so showing the square with
    // four numbers is refused like an unknown method.
    bool ok =
        known &&
        ((method == kShowMRec && args.size() == 5) ||
         ((method == kHideMRec || method == kLoadAndShow || method == kCancel) && args.empty()));
    std::string text = ArgsText(args);
    // Traced before the refusal below, so failed calls appear in the trace with ok false.
    Trace("method", "method", method, "args", text, ok);
    if (!ok) {
        log::Line("bridge: no method " + std::string(method) + "(" + text + ") on object " +
                  std::to_string(target.id));
        return;
    }
    if (method == kShowMRec) {
        ShowSquare({args[0], args[1], args[2], args[3], args[4]});
    } else if (method == kHideMRec) {
        HideSquare();
    } else if (method == kLoadAndShow) {
        ShowInterstitial();
    } else {
        HideInterstitial();
    }
}

// Computed from square_ and not from the drawn card, so it also answers when drawing is off. The
// order before turning is top left, top right, bottom right, bottom left, in screen pixels.
std::optional<std::array<Vec2, 4>> DesktopBridge::SquareCorners() const {
    if (!square_) return std::nullopt;
    PixelBox box = SquareBox(scene_.screen(), *square_);
    // The same shift as in PlaceSquare, which keeps these corners on the card as drawn.
    box.center.y += ClearShift(*square_);
    float a = square_->rotation * 3.14159265f / 180;
    float c = std::cos(a), s = std::sin(a);
    std::array<Vec2, 4> out;
    const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        float dx = signs[i].x * box.size.x / 2, dy = signs[i].y * box.size.y / 2;
        // Screen y points down, so this turns clockwise on the screen for a positive angle.
        out[i] = {box.center.x + dx * c - dy * s, box.center.y + dx * s + dy * c};
    }
    return out;
}

// Finds how many pixels the square must move down to clear visible UI labels and enabled colliders
// with an avoided tag. It gathers their screen rectangles, then tries growing shifts and returns
// the first free one. The result depends on the current scene, so it can change from frame to
// frame.
float DesktopBridge::ClearShift(const Square& square) const {
    const Camera* camera = Camera::Ui(scene_);
    const Screen& screen = scene_.screen();
    if (!camera || screen.height <= 0) return 0;
    std::vector<PixelRect> keepClear;
    const Object* overlay = overlay_.Get();
    for (Object* o : scene_.Objects()) {
        // The overlay's own objects are left out; otherwise the card would be pushed away by its
        // own text.
        if (!o->IsLive() || (overlay && UnderRoot(*o, overlay))) continue;
        auto* label = o->Get<Label>();
        if (label && label->IsEnabled() && ThroughUiCamera(label->Pass()) &&
            !label->Text().empty() && label->GetColor().a > 0)
            keepClear.push_back(ScreenRect(*camera, o->Position(), TextHalfExtents(*o, *label)));
        auto* box = o->Get<Collider>();
        bool avoided = std::find(options_.avoidTags.begin(), options_.avoidTags.end(), o->Tag()) !=
                       options_.avoidTags.end();
        if (avoided && box && box->IsEnabled())
            keepClear.push_back(ScreenRect(*camera, box->WorldCenter(), box->WorldHalfExtents()));
    }
    // The tilted square's bound, moved down step by step.
    PixelBox box = SquareBox(screen, square);
    float a = std::abs(square.rotation) * 3.14159265f / 180;
    // Half extents of the upright rectangle around the tilted card. For 250 x 200 at 30 degrees:
    // 0.5 * (216.5 + 100) = 158 across and 0.5 * (125 + 173.2) = 149 down.
    Vec2 half{0.5f * (box.size.x * std::cos(a) + box.size.y * std::sin(a)),
              0.5f * (box.size.x * std::sin(a) + box.size.y * std::cos(a))};
    const float step = 0.02f * static_cast<float>(screen.height);
    // Steps of 2% of the height, so 0, 40, 80 on 2000 pixels, for as long as the lower edge stays
    // on the screen.
    for (float shift = 0; box.center.y + shift + half.y <= static_cast<float>(screen.height);
         shift += step) {
        PixelRect at{{box.center.x - half.x, box.center.y + shift - half.y},
                     {box.center.x + half.x, box.center.y + shift + half.y}};
        bool clear = std::none_of(keepClear.begin(), keepClear.end(),
                                  [&](const PixelRect& r) { return r.Overlaps(at); });
        if (clear) return shift;
    }
    // No free place was found, so the square stays where it was asked to be.
    return 0;
}

Object& DesktopBridge::Overlay() {
    // Looked up through the handle every time, so an overlay that has gone is made anew.
    if (Object* o = overlay_.Get()) return *o;
    Object& o = scene_.Create("CrossPromoOverlay");
    overlay_ = o.handle();
    return o;
}

void DesktopBridge::ShowSquare(const Square& square) {
    square_ = square;
    // Successive shows cycle through the texts: with three of them the indexes run 0, 1, 2, 0. The
    // counter advances even when nothing is drawn.
    const std::string& text = options_.squareTexts[shows_++ % options_.squareTexts.size()];
    if (options_.draws) BuildSquare(square, text);
}

void DesktopBridge::HideSquare() {
    // The state is cleared whether or not a card exists, as there is none when drawing is off.
    square_.reset();
    if (Object* o = squareObject_.Get()) scene_.Destroy(*o);
    squareObject_ = {};
}

void DesktopBridge::ShowInterstitial() {
    interstitialShowing_ = true;
    // A repeated show while the panel exists must not stack a second one over it.
    if (options_.draws && !interstitialObject_.Get()) BuildInterstitial();
}

void DesktopBridge::HideInterstitial() {
    interstitialShowing_ = false;
    if (Object* o = interstitialObject_.Get()) scene_.Destroy(*o);
    interstitialObject_ = {};
}

void DesktopBridge::SquareTapped() {
    ++squareTaps_;
    log::Line("promo: the promotion square was tapped");
    Trace("tap", "what", "square", "", "", true);
}

void DesktopBridge::CloseTapped() {
    log::Line("promo: the cross-promotion was closed");
    Trace("tap", "what", "close", "", "", true);
    // Closing by tap takes the same path as the cancel call, so state and objects end up alike.
    HideInterstitial();
}

// A card: a frame in the accent colour, a dark plate, the promotion's text and an "AD" tag.
void DesktopBridge::BuildSquare(const Square& square, const std::string& text) {
    // Showing again replaces the card. The handle is emptied before the Ready check, so an early
    // return leaves no reference to the old one.
    if (Object* old = squareObject_.Get()) scene_.Destroy(*old);
    squareObject_ = {};
    UiMapping ui(scene_);
    if (!ui.Ready()) return;
    PixelBox box = SquareBox(scene_.screen(), square);
    Vec2 size{box.size.x * ui.unitsPerPixel, box.size.y * ui.unitsPerPixel};
    Object& card = scene_.Create("PromoSquare", &Overlay());
    card.SetPosition(ui.World(box.center, kSquareZ));
    // Negated because a positive angle about z turns counter-clockwise with y up, while the
    // square's rotation is clockwise on the screen, as in SquareCorners.
    card.SetLocalRotation(Quat::AxisAngle({0, 0, 1}, -square.rotation));
    float border = 0.06f * std::min(size.x, size.y);
    // The parts are layered by small negative z offsets, towards the camera: frame, plate, text,
    // tag, tag text. Equal depths would leave their order undecided.
    Sprite(scene_, card, "Frame", {0, 0, 0}, {size.x, size.y, 1}, kAccent);
    Sprite(scene_, card, "Plate", {0, 0, -0.02f}, {size.x - 2 * border, size.y - 2 * border, 1},
           kPlate);
    Text(scene_, card, "Text", {0, 0, -0.04f}, text, 0.13f * size.x, kInk);
    Vec3 tagAt{size.x / 2 - 0.16f * size.x, size.y / 2 - 0.1f * size.y, -0.05f};
    Sprite(scene_, card, "Tag", tagAt, {0.26f * size.x, 0.13f * size.y, 1}, kAccent);
    Text(scene_, card, "TagText", tagAt + Vec3{0, 0, -0.01f}, "AD", 0.08f * size.x, kPlate);
    Collider::AddBox(card, {0, 0, 0}, {size.x, size.y, 0.2f});
    // Placed again every frame: the screens under it come and go.
    card.Add<PromoTapCatcher>([this] { SquareTapped(); }, [this] { PlaceSquare(); });
    // Must be set before PlaceSquare, which finds the card through this handle. Placing it now
    // avoids a first frame at the unshifted position.
    squareObject_ = card.handle();
    PlaceSquare();
}

void DesktopBridge::PlaceSquare() {
    Object* card = squareObject_.Get();
    UiMapping ui(scene_);
    // Until the card, the state and the camera are all there, the card keeps its last position.
    if (!card || !square_ || !ui.Ready()) return;
    PixelBox box = SquareBox(scene_.screen(), *square_);
    box.center.y += ClearShift(*square_);
    card->SetPosition(ui.World(box.center, kSquareZ));
}

// Over the whole screen, in the overlay pass so that the veil dims the labels of the screen under
// it as well as its sprites: a dark veil that takes every tap, a panel with the promotion and a
// close control at least 48 dp on each side.
void DesktopBridge::BuildInterstitial() {
    constexpr RenderPass kOver = RenderPass::Overlay;
    UiMapping ui(scene_);
    if (!ui.Ready()) return;
    const Screen& screen = scene_.screen();
    auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    Vec2 whole{w * ui.unitsPerPixel, h * ui.unitsPerPixel};
    Object& root = scene_.Create("PromoInterstitial", &Overlay());
    root.SetPosition(ui.World({w / 2, h / 2}, kInterstitialZ));
    Object& veil = Sprite(scene_, root, "Veil", {0, 0, 0}, {whole.x, whole.y, 1}, kVeil, kOver);
    // A unit box is enough because the veil object itself is scaled to the whole screen. The veil
    // has no catcher, so a tap that lands on it does nothing.
    Collider::AddBox(veil, {0, 0, 0}, {1, 1, 0.2f});
    Vec2 panel{0.84f * whole.x, 0.5f * whole.y};
    Sprite(scene_, root, "Frame", {0, 0, -0.02f}, {panel.x, panel.y, 1}, kAccent, kOver);
    Sprite(scene_, root, "Panel", {0, 0, -0.04f}, {panel.x - 0.1f, panel.y - 0.1f, 1}, kPlate,
           kOver);
    float em = 0.055f * whole.x;
    Text(scene_, root, "Title", {0, 0.36f * panel.y, -0.06f}, "CROSS-PROMOTION", 0.8f * em, kAccent,
         kOver);
    Text(scene_, root, "Text", {0, 0.05f * panel.y, -0.06f}, options_.interstitialText, em, kInk,
         kOver);
    // The floor is 56 dp in world units; it takes over on screens where 40% of the width or 7% of
    // the height would be smaller.
    float minimum = screen.DpToPixels(56) * ui.unitsPerPixel;
    Vec2 close{std::max(0.4f * whole.x, minimum), std::max(0.07f * whole.y, minimum)};
    Object& button = scene_.Create("CloseBtn", &root);
    // Puts the button's lower edge a tenth of its height above the panel's inner edge, the 0.05
    // being the frame's border. At z -0.08 its collider reaches 0.18 towards the camera against
    // the veil's 0.1, so the ray meets the button first.
    button.SetLocalPosition({0, -0.5f * panel.y + 0.6f * close.y + 0.05f, -0.08f});
    Sprite(scene_, button, "Frame", {0, 0, 0}, {close.x, close.y, 1}, kAccent, kOver);
    Text(scene_, button, "Caption", {0, 0, -0.02f}, "CLOSE", 0.9f * em, kPlate, kOver);
    // Full size here, unlike the veil: the button object is unscaled and only its frame sprite
    // carries the scale.
    Collider::AddBox(button, {0, 0, 0}, {close.x, close.y, 0.2f});
    button.Add<PromoTapCatcher>([this] { CloseTapped(); });
    interstitialObject_ = root.handle();
}

} // namespace engine
