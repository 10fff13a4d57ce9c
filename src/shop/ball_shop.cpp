// The ball shop's item states: loading and repairing "ItemStatus", the unlock checks with their
// progress bars and texts, the new-item test and the requirement popup.
#include "shop/ball_shop.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/tweens.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "services/scene_access.h"
#include "shop/unlock_rule.h"

#include <algorithm>
#include <string>

namespace game {

namespace {
constexpr engine::Vec3 kPopupScale{3, 2, 1};
constexpr float kPopupSeconds = 0.5f;
} // namespace

BallShop* BallShop::ballShopInstance = nullptr;

BallShop::BallShop() {
    Expose("ShopItemPressed", [this](const engine::Argument& argument) {
        if (const int* itemNo = std::get_if<int>(&argument)) {
            ShopItemPressed(*itemNo);
        } else {
            engine::log::Line("BallShop: ShopItemPressed needs a whole item number");
        }
    });
    Expose("HideRequirementPopup", [this] { HideRequirementPopup(); });
}

BallShop::~BallShop() {
    if (ballShopInstance == this) ballShopInstance = nullptr;
}

void BallShop::Created() {
    ballShopInstance = this;
}

void BallShop::OnEnabled() {
    LoadUp();
}

int BallShop::ItemCount() const {
    return static_cast<int>(std::min(percentageContainers.size(), kStoredItems));
}

bool BallShop::IsItem(int itemNo) const {
    return itemNo >= 0 && itemNo < ItemCount() && static_cast<size_t>(itemNo) < itemStatus.size();
}

engine::Object* BallShop::Part(const std::vector<engine::Handle>& parts, int itemNo) {
    if (itemNo < 0 || static_cast<size_t>(itemNo) >= parts.size()) return nullptr;
    return parts[static_cast<size_t>(itemNo)].Get();
}

// NOTE: this runs every time the menu shows, so the array is written back only when loading
// changed it: the first load, or a repair of what the store held.
void BallShop::LoadUp() {
    const std::vector<int32_t> stored =
        SavedState(scene()).Get(keys::ItemStatus, kLocked, kStoredItems);
    itemStatus = stored;
    RepairItemStatus();
    if (itemStatus[0] == kLocked) itemStatus[0] = kEquipped; // the starting ball
    KeepOneEquipped();
    if (itemStatus != stored) WriteItemStatus();
    SetupPercentages();
}

// A short array is padded (reading past it would be out of range) and a value that is no item
// state reads as locked: a ball that was unlocked unlocks again from the progress it needs.
void BallShop::RepairItemStatus() {
    std::string repairs;
    if (itemStatus.size() < kStoredItems) {
        repairs = "held " + std::to_string(itemStatus.size()) + " elements, padded to " +
                  std::to_string(kStoredItems);
        itemStatus.resize(kStoredItems, kLocked);
    }
    int unknown = 0;
    for (int32_t& state : itemStatus) {
        if (state < kLocked || state > kNew) {
            state = kLocked;
            ++unknown;
        }
    }
    if (unknown > 0) {
        if (!repairs.empty()) repairs += "; ";
        repairs += std::to_string(unknown) + " values outside 0..3 read as locked";
    }
    if (!repairs.empty()) engine::log::Line("BallShop: saved \"ItemStatus\" " + repairs);
}

// Exactly one item is equipped: the lowest of several, item 0 when there is none.
void BallShop::KeepOneEquipped() {
    int equipped = -1;
    int demoted = 0;
    for (int i = 0; i < ItemCount(); ++i) {
        int32_t& state = itemStatus[static_cast<size_t>(i)];
        if (state != kEquipped) continue;
        if (equipped < 0) {
            equipped = i;
        } else {
            state = kUnlocked;
            ++demoted;
        }
    }
    if (demoted > 0)
        engine::log::Line("BallShop: saved \"ItemStatus\" had several balls equipped; kept item " +
                          std::to_string(equipped));
    if (equipped < 0 && ItemCount() > 0) {
        engine::log::Line("BallShop: saved \"ItemStatus\" had no ball equipped; equipped item 0");
        itemStatus[0] = kEquipped;
    }
}

void BallShop::WriteItemStatus() {
    SavedState(scene()).Set(keys::ItemStatus, itemStatus);
}

void BallShop::SetupPercentages() {
    for (int i = 0; i < ItemCount(); ++i) {
        if (itemStatus[static_cast<size_t>(i)] != kLocked) {
            SetObjectActive(Part(percentageContainers, i), false);
            SetObjectActive(Part(unlockableArray, i), true);
            SetObjectActive(Part(questionMarkArray, i), false);
        } else {
            CheckItemPercentage(i);
        }
    }
}

// NOTE: an item unlocked here keeps its question mark until the next enabling of the shop,
// which shows it as unlocked; the main menu enables the shop each time it shows.
std::string BallShop::CheckItemPercentage(int itemNo) {
    std::optional<UnlockRule> rule = UnlockRule::Of(itemNo);
    const GameController* gc = GameController::gameCInstance;
    if (!rule || !gc || !IsItem(itemNo)) return {};
    const int value = rule->Read(*gc);
    if (rule->IsReached(value)) {
        SetObjectActive(Part(percentageContainers, itemNo), false);
        SetitemUnlocked(itemNo);
        return {};
    }
    if (engine::Object* bar = Part(percentageArray, itemNo)) {
        engine::Vec3 scale = bar->LocalScale();
        float fraction = std::max(0.0f, static_cast<float>(value) / static_cast<float>(rule->goal));
        bar->SetLocalScale({fraction, scale.y, scale.z});
    }
    return std::to_string(value) + std::string(rule->suffix);
}

void BallShop::SetitemUnlocked(int itemNo) {
    if (itemNo < 0 || static_cast<size_t>(itemNo) >= itemStatus.size()) return;
    itemStatus[static_cast<size_t>(itemNo)] = kNew;
    WriteItemStatus();
}

bool BallShop::NewItemAvailable() const {
    return std::find(itemStatus.begin(), itemStatus.end(), kNew) != itemStatus.end();
}

void BallShop::ShowRequirementPopup(int itemNo) {
    if (!IsItem(itemNo)) return;
    engine::Object* popup = requirementPopup.Get();
    if (popup) {
        tweens().CancelAll(*popup); // a popup still opening starts over
        popup->SetActive(true);
        popup->SetLocalScale({0, 0, 0});
    }
    const auto index = static_cast<size_t>(itemNo);
    SetLabelText(requirementPopupLabel,
                 index < requirementStrings.size() ? requirementStrings[index] : std::string());
    if (popup) tweens().Scale(*popup, kPopupScale, kPopupSeconds).SetEase(engine::Ease::OutExpo);
    engine::Object* bar = requirementBar.Get();
    if (engine::Object* itemBar = Part(percentageArray, itemNo); bar && itemBar)
        bar->SetLocalScale(itemBar->LocalScale());
    SetLabelText(requirementPopupLabel2, CheckItemPercentage(itemNo));
}

void BallShop::HideRequirementPopup() {
    if (engine::Object* popup = requirementPopup.Get()) {
        tweens().CancelAll(*popup);
        popup->SetActive(false);
    }
}

} // namespace game
