// The ball shop's item buttons and equipping: the ball in the scene is replaced by a new copy
// of the equipped item's template.
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "run/player.h"
#include "shop/ball_shop.h"

#include <string>

namespace game {

void BallShop::ShopItemPressed(int itemNo) {
    if (!IsItem(itemNo)) {
        engine::log::Line("BallShop: no shop item " + std::to_string(itemNo));
        return;
    }
    if (itemStatus[static_cast<size_t>(itemNo)] == kLocked) {
        engine::Audio::Of(scene()).Play("locked");
        ShowRequirementPopup(itemNo);
    } else {
        engine::Audio::Of(scene()).Play("equip");
        EquipItem(itemNo);
    }
}

// NOTE: the old ball is destroyed at the end of the frame, but from here on it is no longer
// found by its tag; the new ball's `Player` makes it the run controller's ball as it is
// created, and hands over its parts in the next first-run phase, before any frame step sees
// them.
void BallShop::EquipItem(int itemNo) {
    if (!IsItem(itemNo)) return;
    const auto index = static_cast<size_t>(itemNo);
    const engine::Template* ballTemplate =
        index < ballTemplates.size() ? ballTemplates[index] : nullptr;
    if (!ballTemplate) {
        engine::log::Line("BallShop: item " + std::to_string(itemNo) +
                          " has no ball template; the ball is kept");
        return;
    }
    engine::Object* highlight = equipBG.Get();
    if (engine::Object* container = Part(percentageContainers, itemNo); highlight && container)
        highlight->SetPosition(container->Position() + kEquipHighlightOffset);
    engine::Vec3 at = TakeOldBallPosition(*ballTemplate);
    engine::Object& ball = scene().Instantiate(*ballTemplate, at, {});
    if (!ball.CompareTag("Player") || !ball.Get<Player>())
        engine::log::Line("BallShop: ball template \"" + ballTemplate->name +
                          "\" needs the tag \"Player\" and a Player on its root");
    for (int j = 0; j < ItemCount(); ++j) {
        int32_t& state = itemStatus[static_cast<size_t>(j)];
        if (state == kEquipped) state = kUnlocked;
    }
    itemStatus[index] = kEquipped;
    WriteItemStatus();
}

// Hidden balls are replaced too, so that one ball remains whatever state the old one was in.
engine::Vec3 BallShop::TakeOldBallPosition(const engine::Template& replacement) {
    engine::Object* current = scene().FindWithTag("Player");
    engine::Vec3 at = current ? current->Position() : replacement.root.position;
    bool found = current != nullptr;
    for (engine::Object* o : scene().Objects()) {
        if (!o->CompareTag("Player") || o->IsDestroyPending()) continue;
        if (!found) at = o->Position();
        found = true;
        scene().Destroy(*o);
    }
    if (!found)
        engine::log::Line("BallShop: no ball tagged \"Player\" to replace; the new ball goes "
                          "where its template puts it");
    return at;
}

void BallShop::StartUpEquip() {
    LoadUp();
    // After one equip no other item is equipped, so one ball is made.
    for (int i = 0; i < ItemCount(); ++i) {
        if (itemStatus[static_cast<size_t>(i)] == kEquipped) EquipItem(i);
    }
    object().SetActive(false);
}

} // namespace game
