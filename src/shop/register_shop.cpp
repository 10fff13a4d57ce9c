/*
 * Turns a "BallShop" entry of the scene data into a component in two stages. Parsing reads the
 * fields into plain values and references and checks the list lengths, with no object involved
 * yet. The build it returns then adds the `BallShop` to its object and resolves the references:
 * templates through the scene, all other parts from the root. The closure carries the values from
 * one stage to the next.
 */
#include "shop/register_shop.h"

#include "platform/data/fields.h"
#include "shop/ball_shop.h"

#include <string>
#include <vector>

namespace game {

namespace {

using engine::Fields;
using engine::Object;
using engine::ObjectRef;

// The shop's references as read; resolved in every build.
struct ShopValues {
    std::vector<engine::TemplateRef> ballTemplates;
    std::vector<ObjectRef> percentageContainers, percentageArray, unlockableArray,
        questionMarkArray;
    std::vector<std::string> requirementStrings;
    ObjectRef requirementPopupLabel, requirementPopupLabel2, requirementPopup, requirementBar,
        equipBG;
};

// Only a list that is too short fails; extra entries pass. With 9 items and 8 strings the message
// reads "needs one entry per item: 9, has 8".
void NeedPerItem(const Fields& f, std::string_view key, size_t length, size_t items) {
    if (length < items)
        f.Fail(key, "needs one entry per item: " + std::to_string(items) + ", has " +
                        std::to_string(length));
}

ShopValues Read(const Fields& f) {
    ShopValues v;
    v.ballTemplates = f.GetTemplates("ballTemplates");
    v.percentageContainers = f.GetRefs("percentageContainers");
    v.percentageArray = f.GetRefs("percentageArray");
    v.requirementStrings = f.GetStrings("requirementStrings");
    v.requirementPopupLabel = f.GetRef("requirementPopupLabel");
    v.requirementPopupLabel2 = f.GetRef("requirementPopupLabel2");
    v.requirementPopup = f.GetRef("requirementPopup");
    v.requirementBar = f.GetRef("requirementBar");
    v.equipBG = f.GetRef("equipBG");
    v.unlockableArray = f.GetRefs("unlockableArray");
    v.questionMarkArray = f.GetRefs("questionMarkArray");
    // The containers set the item count, so the checks come after all the reads. An empty list
    // gives 0 items, and every per-item check then passes.
    const size_t items = v.percentageContainers.size();
    if (items > BallShop::kStoredItems)
        f.Fail("percentageContainers", "holds " + std::to_string(items) + " items; at most " +
                                           std::to_string(BallShop::kStoredItems));
    NeedPerItem(f, "ballTemplates", v.ballTemplates.size(), items);
    NeedPerItem(f, "percentageArray", v.percentageArray.size(), items);
    NeedPerItem(f, "requirementStrings", v.requirementStrings.size(), items);
    NeedPerItem(f, "unlockableArray", v.unlockableArray.size(), items);
    NeedPerItem(f, "questionMarkArray", v.questionMarkArray.size(), items);
    return v;
}

// Gives one handle per reference in the same order, so index i still means item i in each list the
// shop receives.
std::vector<engine::Handle> Resolve(const std::vector<ObjectRef>& refs, Object& root) {
    std::vector<engine::Handle> handles;
    handles.reserve(refs.size());
    for (const ObjectRef& ref : refs)
        handles.push_back(ref.ResolveHandle(root));
    return handles;
}

engine::ComponentBuild ParseBallShop(const Fields& f) {
    ShopValues v = Read(f);
    // Captures `v` by copy because the build runs after this function has returned. It only reads
    // the copy, so running it again starts from the same values.
    return [v](Object& self, Object& root) {
        BallShop& shop = self.Add<BallShop>();
        for (const engine::TemplateRef& t : v.ballTemplates)
            shop.ballTemplates.push_back(t.Get(self.scene()));
        shop.percentageContainers = Resolve(v.percentageContainers, root);
        shop.percentageArray = Resolve(v.percentageArray, root);
        shop.requirementStrings = v.requirementStrings;
        shop.requirementPopupLabel = v.requirementPopupLabel.ResolveHandle(root);
        shop.requirementPopupLabel2 = v.requirementPopupLabel2.ResolveHandle(root);
        shop.requirementPopup = v.requirementPopup.ResolveHandle(root);
        shop.requirementBar = v.requirementBar.ResolveHandle(root);
        shop.equipBG = v.equipBG.ResolveHandle(root);
        shop.unlockableArray = Resolve(v.unlockableArray, root);
        shop.questionMarkArray = Resolve(v.questionMarkArray, root);
    };
}

} // namespace

void RegisterShop(engine::ComponentRegistry& registry) {
    registry.Add("BallShop", ParseBallShop);
}

} // namespace game
