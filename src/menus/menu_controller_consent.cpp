// The prompts that lead to the consent screen: its opening by itself the first time consent
// rules apply, the privacy button that opens it again, and the reminder mark on that button.
#include "ads/cross_promo_view.h"
#include "ads/gdpr.h"
#include "menus/menu_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "services/scene_access.h"

namespace game {

void MenuController::CheckGDPRExclamation() {
    SetObjectActive(gdprExclamation, SavedState(scene()).Get(keys::GDPR, 0) == 1);
}

void MenuController::CheckAndShowGDPRPopup() {
    if (SavedState(scene()).Get(keys::DidShowGDPR, 0) != 0) return;
    const GameController* gc = GameController::gameCInstance;
    if (gc && !gc->gameOver) {
        isGdprPopupWaiting_ = true;
        return;
    }
    isGdprPopupWaiting_ = false;
    SetObjectActive(gdprPopup, true);
    if (GDPR* gdpr = GDPR::gdprInstance) gdpr->OpenPage(0);
    engine::log::Line("showGDPR");
}

void MenuController::EnableGdpr() {
    if (CrossPromoView* promo = CrossPromoView::Instance()) promo->HideMRec();
    SetObjectActive(gdprPopup, true);
    if (GDPR* gdpr = GDPR::gdprInstance) gdpr->OpenPage(1);
}

} // namespace game
