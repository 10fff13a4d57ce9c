#pragma once
// The ball shop: a screen of ball items that unlock by themselves as the player's progress
// reaches each item's goal (best score, runs played, level reached), equipping an unlocked ball
// by replacing the ball in the scene, and the popup that shows a locked item's requirement.
//
// One long-lived scene object, the root of the shop screen, carries it; the rest of the game
// reaches it through `BallShop::ballShopInstance`. Fields marked "scene" are set by the scene
// before the object's creation step and never assigned by this code. Item i of the shop is
// index i of every scene array; `percentageContainers` decides how many items there are.
//
// Handlers reachable by name (scene buttons): "ShopItemPressed" (int itemNo),
// "HideRequirementPopup".
//
// Every enabling of the object reloads the item states from "ItemStatus" and re-evaluates the
// locked items; the main menu enables it for an instant each time it shows, and asks
// `NewItemAvailable` in that instant.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/scene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class BallShop final : public engine::Behaviour {
public:
    // Item states, the values of `itemStatus` and of the stored "ItemStatus".
    static constexpr int32_t kLocked = 0;
    static constexpr int32_t kUnlocked = 1; // unlocked, not equipped
    static constexpr int32_t kEquipped = 2; // exactly one item after any equip
    static constexpr int32_t kNew = 3;      // newly unlocked, not equipped since
    // The length of the stored array; only the first `percentageContainers` length are items.
    static constexpr size_t kStoredItems = 100;
    // Where the equip highlight sits relative to the equipped item's container: behind it.
    static constexpr engine::Vec3 kEquipHighlightOffset{0, 0, 1.2f};

    // The single instance; set by the creation step, cleared when it is destroyed.
    static BallShop* ballShopInstance;

    BallShop();
    ~BallShop() override;

    // --- fields, in declaration order ---------------------------------------------------
    std::vector<const engine::Template*> ballTemplates; // scene: the ball of each item
    // scene: per item, the holder of its progress display, hidden once the item is unlocked;
    // its length is the number of items, its position where the equip highlight goes.
    std::vector<engine::Handle> percentageContainers;
    std::vector<engine::Handle> percentageArray;   // scene: per item, the fill bar (x scale)
    std::vector<std::string> requirementStrings;   // scene: per item, the popup's text
    engine::Handle requirementPopupLabel;          // scene, label: requirement text
    engine::Handle requirementPopupLabel2;         // scene, label: progress as value/goal
    engine::Handle requirementPopup;               // scene
    engine::Handle requirementBar;                 // scene: the popup's fill bar
    std::vector<int32_t> itemStatus;               // loaded from "ItemStatus"
    engine::Handle equipBG;                        // scene: the equip highlight
    std::vector<engine::Handle> unlockableArray;   // scene: per item, shown once unlocked
    std::vector<engine::Handle> questionMarkArray; // scene: per item, shown while locked

    // --- lifecycle ----------------------------------------------------------------------
    void Created() override;
    // LoadUp.
    void OnEnabled() override;

    // --- public operations --------------------------------------------------------------
    // An item's button: a locked item opens the requirement popup, any other is equipped
    // (the equipped one again too: the ball is replaced by a fresh copy).
    void ShopItemPressed(int itemNo);
    void HideRequirementPopup();
    // Called once by the run controller at the end of its first-run step: equips the saved
    // ball, then deactivates the shop's object until the menu opens it.
    void StartUpEquip();
    // True while any element of `itemStatus` (all 100) is a newly unlocked, unequipped ball.
    bool NewItemAvailable() const;

    // --- steps of the operations above --------------------------------------------------
    // Reads "ItemStatus" (repairing what cannot be trusted), makes sure item 0 is never
    // locked and one item is equipped, then `SetupPercentages`.
    void LoadUp();
    // Shows every item that is not locked; evaluates the unlock rule of every locked one.
    void SetupPercentages();
    // A locked item's unlock check: unlocks it when its goal is reached (empty text), else
    // sets its bar to the progress fraction and returns the progress text ("37/50"). An item
    // without a rule (0, or above 8) is never evaluated: empty text, nothing changes.
    std::string CheckItemPercentage(int itemNo);
    void SetitemUnlocked(int itemNo);
    void ShowRequirementPopup(int itemNo);
    // Moves the highlight to the item, replaces the ball tagged "Player" (at its position) by
    // a new copy of the item's template, and makes the item the one equipped. The new ball's
    // `Player` registers it with the run controller.
    void EquipItem(int itemNo);

    // The number of items: `percentageContainers` length, at most `kStoredItems`.
    int ItemCount() const;

private:
    bool IsItem(int itemNo) const;
    static engine::Object* Part(const std::vector<engine::Handle>& parts, int itemNo);
    void RepairItemStatus();
    void KeepOneEquipped();
    void WriteItemStatus();
    // Destroys every ball tagged "Player" and returns where the current one stood.
    engine::Vec3 TakeOldBallPosition(const engine::Template& replacement);
};

} // namespace game
