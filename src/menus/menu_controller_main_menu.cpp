// The main menu: its show and hide with their animations, the blinking tap-to-play text, the
// best-score label, the settings column, the vibration switch, the game-mode switch and the way
// into and out of the ball shop.
#include "menus/menu_controller.h"

#include "ads/cross_promo_view.h"
#include "platform/ads/ad_setup.h"
#include "platform/core/scene.h"
#include "platform/core/tweens.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "services/scene_access.h"
#include "shop/ball_shop.h"

namespace game {

using engine::Ease;

namespace {
constexpr float kScoreMenuY = 1.7f; // the score label's place while the menu shows
constexpr float kScoreRunY = 5.7f;  // and during a run
constexpr float kSettingsStep = 1.15f;
constexpr float kShopAsideX = -25; // where the shop screen waits, and the camera goes for it
constexpr float kFadeSeconds = 0.85f;
} // namespace

void MenuController::ToggleMainMenu(bool doShow) {
    if (doShow) {
        ShowMainMenu();
    } else {
        HideMainMenu();
    }
}

void MenuController::ShowMainMenu() {
    // A hide shortly before leaves its delayed disable pending; it must not take this menu away.
    StopRoutine(delayedDisable_);
    delayedDisable_ = {};
    if (GameController* gc = GameController::gameCInstance) gc->ShowCrossPromoSquare(1);
    SetObjectActive(startGameCollider, true);
    CheckGDPRExclamation();
    // Enabling the shop makes it re-evaluate its items; the shop button's mark then tells
    // whether a ball is new, and the shop closes again at once.
    SetObjectActive(ballShopGO, true);
    if (BallShop* shop = BallShop::ballShopInstance)
        SetObjectActive(shopExclamation, shop->NewItemAvailable());
    SetObjectActive(ballShopGO, false);
    SetObjectActive(startMenu, true);
    TweenScoreLabel({2, 2, 2}, kScoreMenuY, 0.25f, Ease::OutExpo);
    SetBestScoreLabel();
    if (engine::Object* best = bestScoreLabel.Get()) {
        tweens().CancelAll(*best);
        best->SetLocalScale({0, 0, 0});
        tweens().Scale(*best, {1, 1, 1}, 0.4f).SetDelay(0.2f).SetEase(Ease::OutExpo);
    }
    FadeTapToPlayText();
    SetObjectActive(levelSelection, true);
    SetUpLevelSelection();
    for (engine::Handle button : menuBtnsAll)
        SetObjectActive(button, true);
    CheckLevelSelectionButton();
    SetObjectActive(gameModeBtn, true);
    if (isGdprPopupWaiting_) CheckAndShowGDPRPopup();
}

void MenuController::HideMainMenu() {
    if (CrossPromoView* promo = CrossPromoView::Instance()) promo->HideMRec();
    SetObjectActive(startGameCollider, false);
    if (IsObjectActive(gdprExclamation)) SetObjectActive(gdprExclamation, false);
    TweenScoreLabel({1, 1, 1}, kScoreRunY, 0.2f, Ease::Linear);
    SetObjectScale(bestScoreLabel, {0, 0, 0});
    // One pending disable at most, so that the next show stops the only one there is.
    StopRoutine(delayedDisable_);
    delayedDisable_ = StartRoutine(DelayedDisableMainMenu(0.25f));
    loopTapText = false;
    tweens().Cancel(fadeID);
    if (engine::Label* text = LabelOn(tapToPlayText)) {
        engine::Color from = text->GetColor();
        engine::Handle textHandle = tapToPlayText;
        tweens()
            .Value(object(), from.a, 0, 0.1f,
                   [textHandle, from](float alpha) {
                       if (engine::Label* label = LabelOn(textHandle))
                           label->SetColor({from.r, from.g, from.b, alpha});
                   })
            .SetEase(Ease::Linear);
    }
    SetObjectActive(levelSelection, false);
    for (engine::Handle button : menuBtnsAll)
        SetObjectActive(button, false);
    if (showingSettings) ToggleSettings();
    SetObjectActive(gameModeBtn, false);
}

void MenuController::TweenScoreLabel(engine::Vec3 scale, float y, float duration, Ease ease) {
    engine::Object* label = scoreLabel.Get();
    if (!label) return;
    tweens().CancelAll(*label);
    tweens().Scale(*label, scale, duration).SetEase(ease);
    tweens().MoveLocalY(*label, y, duration).SetEase(ease);
}

engine::Routine MenuController::DelayedDisableMainMenu(float waitTime) {
    co_await engine::WaitSeconds(waitTime);
    SetObjectActive(startMenu, false);
    if (engine::Object* label = scoreLabel.Get()) {
        engine::Vec3 p = label->LocalPosition();
        label->SetLocalPosition({p.x, kScoreRunY, p.z});
    }
}

// --- tap-to-play fade loop ------------------------------------------------------------------

void MenuController::FadeTapToPlayText() {
    engine::Label* text = LabelOn(tapToPlayText);
    if (!text) return;
    engine::Color c = text->GetColor();
    text->SetColor({c.r, c.g, c.b, 0});
    tapToPlayText->SetActive(true);
    loopTapText = true;
    FadeTapTextIn();
}

void MenuController::FadeTapTextIn() {
    if (loopTapText) StartTapTextFade(0, 1, false);
}

void MenuController::FadeTapTextOut() {
    if (loopTapText) StartTapTextFade(1, 0, true);
}

// Each step replaces the running fade, so however often the loop is started one loop runs.
void MenuController::StartTapTextFade(float fromAlpha, float toAlpha, bool fadeInNext) {
    engine::Label* text = LabelOn(tapToPlayText);
    if (!text) return;
    engine::Color c = text->GetColor();
    text->SetColor({c.r, c.g, c.b, fromAlpha});
    tweens().Cancel(fadeID);
    engine::Handle textHandle = tapToPlayText;
    fadeID = tweens()
                 .Value(object(), fromAlpha, toAlpha, kFadeSeconds,
                        [textHandle, c](float alpha) {
                            if (engine::Label* label = LabelOn(textHandle))
                                label->SetColor({c.r, c.g, c.b, alpha});
                        })
                 .SetEase(Ease::Linear)
                 .OnComplete([this, fadeInNext] {
                     if (fadeInNext) {
                         FadeTapTextIn();
                     } else {
                         FadeTapTextOut();
                     }
                 });
}

void MenuController::SetTapTextInActive() {
    SetObjectActive(tapToPlayText, false);
}

// --- labels and switches ---------------------------------------------------------------------

void MenuController::SetBestScoreLabel() {
    GameController* gc = GameController::gameCInstance;
    if (!gc) return;
    if (activeGameModeNumber == 0) {
        SetLabelText(bestScoreLabel, "BEST: " + std::to_string(gc->bestScore));
    } else if (activeGameModeNumber == 1) {
        SetLabelText(bestScoreLabel, "BEST: " + std::to_string(gc->bestScore_endless));
    }
}

// Opening shows the privacy button (entry 3) only where the ad service reports that consent
// rules apply to the player.
void MenuController::ToggleSettings() {
    if (menuBtns.empty()) return;
    engine::Object* anchor = menuBtns[0].Get();
    float baseY = anchor ? anchor->LocalPosition().y : 0;
    bool opening = !showingSettings;
    if (menuBtns.size() > 3) {
        bool applies = engine::Ads(scene()).service->GetConsentDialogState() ==
                       engine::ConsentDialogState::Applies;
        if (!opening) {
            SetObjectActive(menuBtns[3], false);
        } else if (applies) {
            SetObjectActive(menuBtns[3], true);
        }
    }
    for (size_t i = 1; i < menuBtns.size(); ++i) {
        engine::Object* button = menuBtns[i].Get();
        if (!button) continue;
        float y = opening ? baseY + static_cast<float>(i) * kSettingsStep : baseY;
        tweens().MoveLocalY(*button, y, 0.25f).SetEase(Ease::OutExpo);
    }
    showingSettings = !showingSettings;
}

void MenuController::ToggleTapticEnabled() {
    SavedState(scene()).Set(keys::TapticEnabled, tapticEnabled ? 0 : 1);
    ShowVibrateIcon(tapticEnabled ? 0 : 1);
    tapticEnabled = !tapticEnabled;
}

void MenuController::ShowVibrateIcon(size_t index) {
    for (size_t i = 0; i < vibrateSprites.size(); ++i)
        SetObjectActive(vibrateSprites[i], i == index);
}

// Entering endless mode keeps the level that was current, and leaving it brings that level back.
void MenuController::ToggleGameMode() {
    GameController* gc = GameController::gameCInstance;
    if (!gc) return;
    int next = activeGameModeNumber + 1;
    SetGameMode(next >= static_cast<int>(gameModeStrings.size()) ? 0 : next);
    gc->Reset(true);
}

void MenuController::SetGameMode(int modeNumber) {
    GameController* gc = GameController::gameCInstance;
    if (!gc) return;
    activeGameModeNumber = modeNumber;
    if (activeGameModeNumber == 1) {
        gc->SetEndlessMode(true);
        SetObjectActive(progressBarContainer, false);
        backupCurrenLevel = gc->currentLevel;
    } else {
        if (backupCurrenLevel >= 1) gc->currentLevel = backupCurrenLevel;
        gc->SetEndlessMode(false);
        SetObjectActive(progressBarContainer, true);
    }
    if (activeGameModeNumber < static_cast<int>(gameModeStrings.size()))
        SetLabelText(gameModeButtonLabel,
                     gameModeStrings[static_cast<size_t>(activeGameModeNumber)]);
}

void MenuController::BallShopBtnPressed() {
    engine::Object* shop = ballShopGO.Get();
    if (!shop) return;
    engine::Object* camera = mainCam.Get();
    // A quick back-tap must win over the slide still running the other way.
    tweens().CancelAll(*shop);
    if (camera) tweens().CancelAll(*camera);
    if (shop->ActiveSelf()) {
        ToggleMainMenu(true);
        if (camera) tweens().MoveLocalX(*camera, 0, 0.2f).SetEase(Ease::OutSine);
        engine::Vec3 p = shop->LocalPosition();
        shop->SetLocalPosition({kShopAsideX, p.y, p.z});
        shop->SetActive(false);
        return;
    }
    ToggleMainMenu(false);
    shop->SetActive(true);
    tweens().MoveLocalX(*shop, 0, 0.35f).SetEase(Ease::OutSine);
    if (camera) tweens().MoveLocalX(*camera, kShopAsideX, 0.55f).SetEase(Ease::OutSine);
    if (GameController* gc = GameController::gameCInstance)
        SetLabelText(gemCountLabel, "X " + std::to_string(gc->gemCount));
}

void MenuController::DisableComingSoon() {
    SetObjectActive(comingSoonText, false);
}

} // namespace game
