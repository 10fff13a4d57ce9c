// Contacts and outcomes: crash, finish, game over, power level, gems, the encouraging message.
#include "run/game_controller.h"

#include "ads/ad_controller.h"
#include "ads/cross_promo_view.h"
#include "menus/menu_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/tweens.h"
#include "platform/view/material.h"
#include "platform/view/particle_effect.h"
#include "services/scene_access.h"

#include <algorithm>

namespace game {

namespace {
AdController* Ads(const engine::Scene& scene) {
    AdController* ads = AdController::adControllerInstance;
    return ads && &ads->scene() == &scene ? ads : nullptr;
}

void PauseEffect(engine::Handle handle) {
    engine::Object* object = handle.Get();
    if (auto* effect = object ? object->Get<engine::ParticleEffect>() : nullptr) effect->Pause();
}

void EraseHandle(std::vector<engine::Handle>& list, engine::Object& object) {
    std::erase(list, object.handle());
}
} // namespace

// NOTE: a run has one outcome. A second contact in the same step (obstacle plus finish, or a
// repeated enter) finds gameOver or didFinish set and does nothing.
void GameController::HitObstacle() {
    if (gameOver || didFinish) return;
    TraceState("crash");
    engine::Audio::Of(scene()).Play("crash");
    if (AdController* ads = Ads(scene())) ads->StopCountingRoundTime();
    PauseEffect(speedParticles);
    gameOver = true;
    if (engine::Object* ball = playerBall.Get()) {
        Place(gameOverParticles, ball->Position());
        Place(gameOverParticles2, ball->Position());
        ball->SetActive(false);
    }
    StartRoutine(DelayedGameOverScreen(1));
}

engine::Routine GameController::DelayedGameOverScreen(float waitTime) {
    co_await engine::WaitSeconds(waitTime);
    if (endlessModeEnabled) {
        SetLabelText(gameOverPercentageLabel, "WELL DONE!");
    } else {
        engine::Object* bar = trackPercentageBar.Get();
        float progress = bar ? bar->LocalScale().x / 38 * 100 : 0;
        int pct = std::min(99, static_cast<int>(progress)); // a crash never shows 100
        SetLabelText(gameOverPercentageLabel, std::to_string(pct) + "% COMPLETED");
    }
    if (MenuController* menu = MenuController::menuCInstance) menu->ToggleGameOverScreen(true);
}

void GameController::GameOver() {
    if (CrossPromoView* promo = CrossPromoView::Instance()) promo->HideMRec();
    TraceState("game_over");
    didShowSecondChance = false;
    if (AdController* ads = Ads(scene())) {
        ads->IncreaseGameOverCount();
        ads->ShowInterstitial(0);
    }
    if (MenuController* menu = MenuController::menuCInstance) menu->ReportHighScore(score);
    SaveVariables(false);
    SetScore(0);
    if (!endlessModeEnabled) ++gameOverCounter;
    Reset(true);
}

void GameController::HitFinish() {
    if (gameOver || didFinish) return;
    TraceState("finish");
    engine::Audio::Of(scene()).Play("finish");
    gameOverCounter = 0;
    if (time().TimeScale() < 0.8f) SetTimeScaleByRule(0.8f);
    if (AdController* ads = Ads(scene())) ads->StopCountingRoundTime();
    didFinish = true;
    if (engine::Object* ball = playerBall.Get()) {
        ball->SetActive(false);
        Place(finishPlayerParticles, ball->Position());
    }
    StartRoutine(DelayedReset(3));
    if (MenuController* menu = MenuController::menuCInstance) menu->ToggleFinishScreen(true);
    if (AdController* ads = Ads(scene())) ads->ShowInterstitial(0.3f);
    currentLevel = std::min(currentLevel + 1, kMaxLevel); // the last level is played again
    SaveVariables(true);
    MenuController* menu = MenuController::menuCInstance;
    if (!menu) return;
    // The level just reached is 3 or 10, and no later level was reached before.
    if ((currentLevel == 10 && maxLevelReached <= 10) ||
        (currentLevel == 3 && maxLevelReached <= 3))
        menu->RateBtnPressed(false);
    menu->ReportLevelUnlocked(currentLevel);
    menu->ReportHighScore(score);
}

void GameController::SetEffectActive(size_t index, bool active) {
    if (index < powerLevelParticles.size()) SetObjectActive(powerLevelParticles[index], active);
}

void GameController::SetBallColor(size_t level) {
    if (playerMat && level < powerLevelColors.size()) playerMat->SetColor(powerLevelColors[level]);
}

// The top level is bounded by the ball's effects and, should the scene hold fewer, by the
// colours.
void GameController::PowerLevelUp() {
    auto top = static_cast<int>(std::min(powerLevelParticles.size(), powerLevelColors.size())) - 1;
    int p = powerLevel;
    if (p >= top) return;
    powerLevel = p + 1;
    engine::Audio::Of(scene()).Play("power_up");
    // The effect switched off for each level before the rise (-1: none).
    static constexpr int kOff[] = {-1, 0, 1, 3, 4, 5};
    if (p < static_cast<int>(std::size(kOff)) && kOff[p] >= 0)
        SetEffectActive(static_cast<size_t>(kOff[p]), false);
    SetBallColor(static_cast<size_t>(p + 1));
    SetEffectActive(static_cast<size_t>(p + 1), true);
}

void GameController::PowerLevelOver() {
    powerLevel = 0;
    SetBallColor(0);
    SetEffectActive(0, true);
    for (size_t i = 1; i < powerLevelParticles.size(); ++i)
        SetEffectActive(i, false);
}

void GameController::RemoveCollectible(engine::Object& collectible) {
    EraseHandle(obstacleList, collectible);
}

void GameController::GemCollected(engine::Object& gem) {
    if (gem.IsDestroyPending()) return; // already taken
    EraseHandle(gemList, gem);
    gemCount = AddCounted(gemCount, 1);
    engine::Audio::Of(scene()).Play("gem");
    Place(gemCollectParticles, gem.Position());
    DestroyTracked(gem.handle());
}

// NOTE: both draws are made whether or not the scene has the label, so the scene's random
// sequence does not depend on it.
void GameController::ShowEncouragingText() {
    didShowEncouragingText = true;
    float x = random().Draw(2) != 0 ? 2.0f : -2.0f;
    int index = random().Draw(static_cast<int>(encouragingString.size()));
    engine::Object* label = encouragingTextLabel.Get();
    if (!label) return;
    label->SetActive(true);
    label->SetLocalScale({0, 0, 0});
    engine::Vec3 local = label->LocalPosition();
    local.x = x;
    label->SetLocalPosition(local);
    if (!encouragingString.empty())
        SetLabelText(encouragingTextLabel, encouragingString[static_cast<size_t>(index)]);
    tweens().Scale(*label, {1, 1, 1}, 0.5f).SetEase(engine::Ease::OutElastic).OnComplete([this] {
        ScaleDownEncouragingText();
    });
}

void GameController::ScaleDownEncouragingText() {
    if (engine::Object* label = encouragingTextLabel.Get()) {
        tweens().Scale(*label, {0, 0, 0}, 0.5f).SetEase(engine::Ease::InQuint).OnComplete([this] {
            DisableEncouragingText();
        });
    }
}

void GameController::DisableEncouragingText() {
    SetObjectActive(encouragingTextLabel, false);
}

} // namespace game
