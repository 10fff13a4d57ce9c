/*
 * Describes the shop screen as a tree of template nodes and makes one instance of it. Small
 * builders make the bars, items, popup, header and back button, and `ShopScreen` joins them under
 * one root. That root's build, `WireShop`, finds the parts again by name and hands them to the
 * `BallShop` behaviour, so a node renamed in a builder must be renamed in the wiring too.
 * `BuildShopScene` registers the ball templates before the screen, because the wiring looks them
 * up.
 */
#include "shop/shop_scene.h"

#include "menus/custom_button.h"
#include "platform/core/physics.h"
#include "shop/ball_shop.h"
#include "shop/ball_templates.h"
#include "shop/template_nodes.h"

#include <array>

namespace game {

namespace {

using engine::Color;
using engine::MeshKind;
using engine::Object;
using engine::ObjectRef;
using engine::RenderPass;
using engine::TemplateNode;
using engine::Vec3;
using shopscene::Build;
using shopscene::Mesh;
using shopscene::Node;
using shopscene::Text;

constexpr Vec3 kShopAside{-25, 0, -5}; // closed; the menu slides it to local x = 0
// Cells are spaced by their centres: with cards of 1.55 by 1.75, this and the height below leave a
// gap of 0.2 both ways.
constexpr float kCellWidth = 1.75f;
constexpr float kCellHeight = 1.95f;
constexpr float kGridTop = 1.85f;
constexpr Vec3 kCellSize{1.55f, 1.75f, 1};
constexpr Vec3 kBarPlace{-0.6f, -0.62f, -0.1f}; // the bar's left end inside a cell
constexpr Vec3 kBarSize{1.2f, 0.13f, 1};
constexpr Vec3 kPopupPlace{0, 0, -2};
constexpr Vec3 kPopupScale{3, 2, 1}; // the popup opens to this scale
// A child of the popup with this scale is drawn at its own size.
constexpr Vec3 kUnscaled{1 / kPopupScale.x, 1 / kPopupScale.y, 1};

constexpr Color kBackground{0.13f, 0.15f, 0.2f, 1};
constexpr Color kCell{0.24f, 0.27f, 0.35f, 1};
constexpr Color kHighlight{1, 0.78f, 0.25f, 1};
constexpr Color kBarBack{0.12f, 0.13f, 0.17f, 1};
constexpr Color kBarFill{0.4f, 0.9f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.15f, 0.16f, 0.2f, 1};

// Index = item number. The numbers in the texts repeat the goals in unlock_rule.cpp, so a changed
// goal must be changed in both places.
const std::array<std::string, kShopBallCount> kRequirements{
    "THE STARTING BALL", "BEST SCORE OF 50",   "PLAY 50 ROUNDS",
    "REACH LEVEL 3",     "BEST SCORE OF 1000", "PLAY 200 ROUNDS",
    "REACH LEVEL 20",    "BEST SCORE OF 7500", "REACH LEVEL 50",
};

// Used both to name the node and to find it in `WireShop`, so the two keep one spelling.
std::string ItemName(int i) {
    return "Item" + std::to_string(i);
}

// Copies its arguments, since the build runs later, when the template is instantiated. The target
// is stored as a reference in the tap event, not resolved here.
Build Button(ObjectRef target, std::string handler, engine::Argument argument, Vec3 size) {
    return [=](Object& self, Object& root) {
        engine::Collider::AddBox(self, {}, size);
        CustomButton& button = self.Add<CustomButton>();
        button.myTapEvent.push_back({target, handler, argument});
        button.bindingRoot = root.handle();
    };
}

// Aims at the screen's root object, which carries the `BallShop` behaviour that handles the tap.
Build ShopButton(std::string handler, engine::Argument argument, Vec3 size) {
    return Button(ObjectRef(ObjectRef::Base::Root, "."), std::move(handler), std::move(argument),
                  size);
}

// A bar whose "Fill" child grows from the left end with its x scale, 0 to 1.
TemplateNode Bar(Vec3 place, Vec3 size) {
    // The half-unit mesh offset puts the sprite's left edge on the node's origin, so scaling x
    // stretches it to the right only. At x scale 0.25 the fill of a 1.2 wide bar covers its first
    // 0.3 units. It starts at 0, an empty bar.
    TemplateNode fill = Node("Fill", {0, 0, -0.01f}, {0, 1, 1},
                             {Mesh(MeshKind::Sprite, kBarFill, RenderPass::Ui, {0.5f, 0, 0})});
    TemplateNode back = Node("Back", {}, {1, 1, 1},
                             {Mesh(MeshKind::Sprite, kBarBack, RenderPass::Ui, {0.5f, 0, 0})});
    // The size sits on the parent and scales both children, so the fill's x scale is a fraction of
    // the bar whatever its width.
    return Node("Bar", place, size, {}, {back, fill});
}

// NOTE: the card is not named "Frame": the whole scene tints the "Frame" of every menu button
// with the level's colours, and the shop keeps its own.
TemplateNode Item(int i) {
    // Three columns centred on x = 0, with rows going down. Item 5 is in column 2 of row 1, so x =
    // 1.75 and y = 1.85 - 1.95 = -0.1.
    const float x = kCellWidth * static_cast<float>(i % 3 - 1);
    const float y = kGridTop - kCellHeight * static_cast<float>(i / 3);
    TemplateNode frame =
        Node("Card", {0, 0, 0.5f}, kCellSize, {Mesh(MeshKind::Sprite, kCell, RenderPass::Ui)});
    TemplateNode picture =
        Node("Unlockable", {0, 0.12f, -0.6f}, {1, 1, 1}, {}, {ShopBallPicture(i, 0.42f)});
    // A new item shows its question mark and hides the ball; `WireShop` gives the shop both parts.
    picture.active = false;
    TemplateNode question = Node("QuestionMark", {0, 0.15f, -0.2f}, {1, 1, 1},
                                 {Text("?", 0.95f, {0.6f, 0.64f, 0.75f, 1})});
    TemplateNode container = Node("Container", {}, {1, 1, 1}, {}, {Bar(kBarPlace, kBarSize)});
    // All items call the same handler, and the argument `i` tells them apart. The tap box is a
    // little larger than the card but smaller than the cell spacing, so neighbouring boxes don't
    // overlap.
    TemplateNode item = Node(ItemName(i), {x, y, 0}, {1, 1, 1},
                             {ShopButton("ShopItemPressed", i, {1.6f, 1.85f, 0.2f})},
                             {frame, picture, question, container});
    item.tag = "Button";
    return item;
}

TemplateNode Label(std::string name, Vec3 place, Vec3 scale, float size, Color color,
                   std::string text = {}) {
    return Node(std::move(name), place, scale, {Text(std::move(text), size, color)});
}

// Drawn at unit scale and opened to `kPopupScale`: its children are laid out in that frame.
TemplateNode Popup() {
    // The popup's scale applies here too: 7 by 7.5 becomes 21 by 15 units, more than the 10 unit
    // high view. The tap box is 1 by 1 because the node's own scale stretches it to the same area.
    TemplateNode blocker = Node("Blocker", {0, 0, 0.3f}, {7, 7.5f, 1},
                                {Mesh(MeshKind::Sprite, {0, 0, 0, 0.6f}, RenderPass::Ui),
                                 ShopButton("HideRequirementPopup", {}, {1, 1, 0.1f})});
    blocker.tag = "Button";
    TemplateNode panel = Node("Panel", {}, {1, 1, 1},
                              {Mesh(MeshKind::Sprite, {0.95f, 0.95f, 0.97f, 1}, RenderPass::Ui)});
    // Places and sizes are multiplied by the popup's scale, so this bar of 0.8 by 0.07 ends up 2.4
    // by 0.14 units. The labels cancel the scale with `kUnscaled`, or their text would be
    // stretched.
    std::vector<TemplateNode> children{
        blocker,
        panel,
        Label("Requirement", {0, 0.26f, -0.05f}, kUnscaled, 0.24f, kInk),
        Label("Progress", {0, 0.02f, -0.05f}, kUnscaled, 0.4f, kInk),
        Bar({-0.4f, -0.2f, -0.05f}, {0.8f, 0.07f, 1}),
        Label("Hint", {0, -0.38f, -0.05f}, kUnscaled, 0.15f, {0.45f, 0.47f, 0.55f, 1},
              "TAP TO CLOSE"),
    };
    TemplateNode popup =
        Node("RequirementPopup", kPopupPlace, kPopupScale, {}, std::move(children));
    popup.active = false;
    return popup;
}

TemplateNode Header() {
    TemplateNode gem = Node("GemIcon", {-0.5f, 3.05f, -0.2f}, {0.26f, 0.26f, 1},
                            {Mesh(MeshKind::Sprite, {0.3f, 0.95f, 1, 1}, RenderPass::Ui)});
    // Turns the square sprite onto its corner to make a diamond.
    gem.rotation = engine::Quat::Euler({0, 0, 45});
    // Left-aligned, so a longer count grows away from the gem instead of over it.
    TemplateNode count = Node("GemCountLabel", {-0.25f, 3.05f, -0.2f}, {1, 1, 1},
                              {Text("X 0", 0.34f, kWhite, engine::TextAlign::Left)});
    return Node("Header", {}, {1, 1, 1}, {},
                {Label("Title", {0, 3.75f, -0.2f}, {1, 1, 1}, 0.6f, kWhite, "BALLS"), gem, count});
}

TemplateNode BackButton(const ShopSceneOptions& options) {
    TemplateNode plate = Node("Plate", {0, 0, 0.1f}, {2.2f, 0.7f, 1},
                              {Mesh(MeshKind::Sprite, kHighlight, RenderPass::Ui)});
    // The menu controller lies outside the shop's root, so this target is looked up from the
    // scene, unlike those of the shop's own buttons.
    TemplateNode back =
        Node("BackButton", {0, -3.85f, 0}, {1, 1, 1},
             {Button(ObjectRef(ObjectRef::Base::Scene, options.menuControllerPath),
                     "BallShopBtnPressed", {}, {2.2f, 0.7f, 0.2f})},
             {plate, Label("Label", {0, 0, -0.1f}, {1, 1, 1}, 0.34f, kInk, "BACK")});
    back.tag = "Button";
    return back;
}

// Relies on the root's children existing when it runs. Each pass appends one entry to every
// per-item list, so the same index means the same item in all of them.
Build WireShop() {
    return [](Object& self, Object& root) {
        BallShop& shop = self.Add<BallShop>();
        for (int i = 0; i < kShopBallCount; ++i) {
            Object* item = root.Find(ItemName(i));
            // Found by name in the scene, so the ball templates must have been added before the
            // screen is instantiated.
            shop.ballTemplates.push_back(self.scene().FindTemplate(ShopBallTemplateName(i)));
            shop.percentageContainers.push_back(item->Find("Container"));
            // The shop gets the fill itself, not the bar, because the fill's x scale is what shows
            // the progress.
            shop.percentageArray.push_back(item->Find("Container/Bar/Fill"));
            shop.requirementStrings.push_back(ShopRequirementText(i));
            shop.unlockableArray.push_back(item->Find("Unlockable"));
            shop.questionMarkArray.push_back(item->Find("QuestionMark"));
        }
        shop.requirementPopup = root.Find("RequirementPopup");
        shop.requirementPopupLabel = root.Find("RequirementPopup/Requirement");
        shop.requirementPopupLabel2 = root.Find("RequirementPopup/Progress");
        shop.requirementBar = root.Find("RequirementPopup/Bar/Fill");
        shop.equipBG = root.Find("EquipHighlight");
    };
}

engine::Template ShopScreen(const ShopSceneOptions& options) {
    std::vector<TemplateNode> children{Node("Background", {0, 0, 2}, {20, 14, 1},
                                            {Mesh(MeshKind::Sprite, kBackground, RenderPass::Ui)}),
                                       Header()};
    for (int i = 0; i < kShopBallCount; ++i)
        children.push_back(Item(i));
    // At item 0 until the first equip moves it.
    const Vec3 itemZero{-kCellWidth, kGridTop, 0};
    // Larger than the card by 0.2 each way, which leaves a rim of 0.1 visible on every side.
    children.push_back(Node("EquipHighlight", itemZero + BallShop::kEquipHighlightOffset,
                            {kCellSize.x + 0.2f, kCellSize.y + 0.2f, 1},
                            {Mesh(MeshKind::Sprite, kHighlight, RenderPass::Ui)}));
    children.push_back(BackButton(options));
    children.push_back(Popup());
    return {"BallShopScreen", Node("BallShop", {}, {1, 1, 1}, {WireShop()}, std::move(children))};
}

} // namespace

// Numbers outside 0 to 8 give an empty text. It is static, so the returned reference stays valid
// after the call.
const std::string& ShopRequirementText(int itemNo) {
    static const std::string none;
    if (itemNo < 0 || itemNo >= kShopBallCount) return none;
    return kRequirements[static_cast<size_t>(itemNo)];
}

// The order matters: the screen's template must be registered before it is found and dereferenced
// below, and the instance is made between `BeginLoad` and `EndLoad` so that its creation steps run
// as one load.
void BuildShopScene(engine::Scene& scene, const ShopSceneOptions& options) {
    AddShopBallTemplates(scene);
    scene.AddTemplate(ShopScreen(options));
    scene.BeginLoad();
    scene.Instantiate(*scene.FindTemplate("BallShopScreen"), kShopAside, {});
    scene.EndLoad();
}

} // namespace game
