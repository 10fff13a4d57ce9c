// The shop as scene data: its references resolved in the loaded scene, and per-item lists that
// fall short of the items refused at load with the file and the place named.
#include "platform/data/core_components.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "shop/ball_shop.h"
#include "shop/register_shop.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

// Builds a scene with two items as JSON text. The argument is pasted in as it stands as the value
// of "questionMarkArray", so it must itself be a JSON array. Two entries match the two ball
// templates; one entry leaves that list short while all the others stay complete.
std::string ShopJson(const std::string& questionMarks) {
    return R"({
  "templates": { "BallA": { "tag": "Player" }, "BallB": { "tag": "Player" } },
  "objects": [
    { "name": "Shop",
      "components": [ { "type": "BallShop",
        "ballTemplates": ["BallA", "BallB"],
        "percentageContainers": ["/Shop/I0/Box", "/Shop/I1/Box"],
        "percentageArray": ["/Shop/I0/Box/Fill", "/Shop/I1/Box/Fill"],
        "requirementStrings": ["START", "BEST SCORE OF 50"],
        "unlockableArray": ["/Shop/I0/Ball", "/Shop/I1/Ball"],
        "questionMarkArray": )" +
           questionMarks + R"(,
        "requirementPopup": "/Shop/Popup",
        "requirementPopupLabel": "/Shop/Popup/Text",
        "requirementPopupLabel2": "/Shop/Popup/Progress",
        "requirementBar": "/Shop/Popup/Fill",
        "equipBG": "/Shop/Highlight" } ],
      "children": [
        { "name": "I0", "children": [ { "name": "Box", "children": [ { "name": "Fill" } ] },
                                      { "name": "Ball" }, { "name": "Mark" } ] },
        { "name": "I1", "children": [ { "name": "Box", "children": [ { "name": "Fill" } ] },
                                      { "name": "Ball" }, { "name": "Mark" } ] },
        { "name": "Popup", "children": [ { "name": "Text" }, { "name": "Progress" },
                                         { "name": "Fill" } ] },
        { "name": "Highlight" } ] } ]
})";
}

// The text goes in under the name "shop.json", which the refusal test looks for in the error. A
// LoadError is not caught here, so it reaches the calling test.
void Load(engine::Scene& scene, const std::string& text) {
    engine::ComponentRegistry registry;
    engine::RegisterCoreComponents(registry);
    RegisterShop(registry);
    engine::SceneLoader(scene, registry).Load({{"shop.json", text}});
}

TEST(RegisterShop, ResolvesEveryReferenceAndLoadsTheItemStates) {
    engine::Scene scene;
    Load(scene, ShopJson(R"(["/Shop/I0/Mark", "/Shop/I1/Mark"])"));
    BallShop* shop = BallShop::ballShopInstance;
    // Fatal, because the checks below dereference the pointer.
    ASSERT_NE(shop, nullptr);
    // Ties the static instance to the scene loaded here.
    EXPECT_EQ(&shop->object(), scene.Find("Shop"));
    EXPECT_EQ(shop->ItemCount(), 2);
    EXPECT_EQ(shop->ballTemplates[1], scene.FindTemplate("BallB"));
    // Index 1 shows that the second item gets its own object and not the first item's. Paths in
    // the JSON start with a slash; Find takes them without it.
    EXPECT_EQ(shop->percentageArray[1].Get(), scene.Find("Shop/I1/Box/Fill"));
    EXPECT_EQ(shop->questionMarkArray[0].Get(), scene.Find("Shop/I0/Mark"));
    EXPECT_EQ(shop->requirementStrings[1], "BEST SCORE OF 50");
    EXPECT_EQ(shop->requirementBar.Get(), scene.Find("Shop/Popup/Fill"));
    EXPECT_EQ(shop->equipBG.Get(), scene.Find("Shop/Highlight"));
    // Enabled at load: the first load equips item 0 and writes it.
    EXPECT_EQ(SavedState(scene).Get(keys::ItemStatus, -1, 0).at(0), BallShop::kEquipped);
    // Item 0 is now equipped, so its progress box is hidden.
    EXPECT_FALSE(scene.Find("Shop/I0/Box")->ActiveSelf());
}

TEST(RegisterShop, APerItemListShorterThanTheItemsIsRefused) {
    engine::Scene scene;
    try {
        // One mark for two items: the ball templates set the count the other lists are held to.
        Load(scene, ShopJson(R"(["/Shop/I0/Mark"])"));
        // Reached only if the short list was accepted; FAIL records that and leaves the test.
        FAIL() << "loaded";
    } catch (const engine::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("shop.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("questionMarkArray"), std::string::npos) << e.what();
        // Two ball templates against one mark give "2, has 1".
        EXPECT_NE(std::string(e.what()).find("one entry per item: 2, has 1"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace game
