// Level selection: the main menu's level row, and the screen that shows the levels on pages of
// twenty, every level up to the highest one reached open, the later ones locked.
#include "menus/menu_controller.h"

#include "platform/core/scene.h"
#include "platform/core/tweens.h"
#include "run/game_controller.h"
#include "services/scene_access.h"

#include <algorithm>

namespace game {

using engine::Ease;

namespace {
constexpr float kLevelScreenAsideX = 25; // where the screen waits, and the camera goes for it
constexpr float kHighlightBehind = 0.01f;
} // namespace

void MenuController::SetUpLevelSelection() {
    GameController* gc = GameController::gameCInstance;
    if (activeGameModeNumber == 1) {
        SetLabelText(levelSelectionLabel, "ENDLESS");
    } else if (gc) {
        SetLabelText(levelSelectionLabel, "LEVEL " + std::to_string(gc->currentLevel));
    }
}

bool MenuController::CheckLevelSelectionButton() {
    if (activeGameModeNumber == 1) {
        SetObjectActive(menu_levelSelectionButton, false);
        return false;
    }
    if (activeGameModeNumber == 0) {
        SetObjectActive(menu_levelSelectionButton, true);
        return true;
    }
    return false;
}

void MenuController::ToggleLevelSelection() {
    engine::Object* root = levelSelectionGO.Get();
    if (!root) return;
    engine::Object* camera = mainCam.Get();
    // A quick back-tap must win over the slide still running the other way.
    tweens().CancelAll(*root);
    if (camera) tweens().CancelAll(*camera);
    if (!root->ActiveSelf()) {
        ToggleMainMenu(false);
        SetupLevelSelectionScreen();
        root->SetActive(true);
        tweens().MoveLocalX(*root, 0, 0.35f).SetEase(Ease::OutSine);
        if (camera) tweens().MoveLocalX(*camera, kLevelScreenAsideX, 0.55f).SetEase(Ease::OutSine);
        return;
    }
    currentLevelSelectionPage = -1;
    ToggleMainMenu(true);
    if (camera) tweens().MoveLocalX(*camera, 0, 0.2f).SetEase(Ease::OutSine);
    engine::Vec3 p = root->LocalPosition();
    root->SetLocalPosition({kLevelScreenAsideX, p.y, p.z});
    root->SetActive(false);
}

// How many buttons of `page` are open: the levels of that page up to the highest reached,
// never fewer than none nor more than the page holds, whatever the saved values.
int MenuController::OpenLevelsOnPage(int page, int maxLevel) {
    long long open =
        static_cast<long long>(maxLevel) - static_cast<long long>(page) * kLevelsPerPage;
    return static_cast<int>(std::clamp<long long>(open, 0, kLevelsPerPage));
}

void MenuController::SetupLevelSelectionScreen() {
    GameController* gc = GameController::gameCInstance;
    if (!gc) return;
    const int current = gc->currentLevel;
    const int highest = gc->maxLevelReached;
    if (currentLevelSelectionPage == -1) currentLevelSelectionPage = (current - 1) / kLevelsPerPage;
    const int page = currentLevelSelectionPage;
    const int first = page * kLevelsPerPage; // the level before the page's first
    if (current > first && current <= first + kLevelsPerPage) {
        int place = current % kLevelsPerPage;
        HighlightButton(place == 0 ? kLevelsPerPage - 1 : place - 1);
    } else {
        SetObjectActive(levelSelectionHighlight, false);
    }
    if (!levelSelectionButtonColors.empty())
        levelSelectionButtonColors[0] = gc->activeColorPackage.obstacleColor;
    SetObjectActive(leftSelector, page != 0);
    SetObjectActive(rightSelector, first + kLevelsPerPage < highest);
    const size_t open = static_cast<size_t>(OpenLevelsOnPage(page, highest));
    for (size_t i = 0; i < levelSelectionButtonBGs.size(); ++i) {
        bool isOpen = i < open;
        if (i < levelSelectionButtonNumbers.size()) {
            SetObjectActive(levelSelectionButtonNumbers[i], isOpen);
            if (isOpen)
                SetLabelText(levelSelectionButtonNumbers[i],
                             std::to_string(first + static_cast<int>(i) + 1));
        }
        if (i < levelSelectionButtonLocks.size())
            SetObjectActive(levelSelectionButtonLocks[i], !isOpen);
        size_t colour = isOpen ? 0 : 1;
        engine::MeshRenderer* bg = SpriteOn(levelSelectionButtonBGs[i]);
        if (bg && colour < levelSelectionButtonColors.size())
            bg->SetColor(levelSelectionButtonColors[colour]);
    }
}

void MenuController::HighlightButton(int index) {
    engine::Object* highlight = levelSelectionHighlight.Get();
    if (!highlight || index < 0 || static_cast<size_t>(index) >= levelSelectionButtonBGs.size())
        return;
    engine::Object* button = levelSelectionButtonBGs[static_cast<size_t>(index)].Get();
    if (!button) return;
    highlight->SetActive(true);
    engine::Vec3 p = button->Position();
    highlight->SetPosition({p.x, p.y, p.z + kHighlightBehind});
}

// A locked level (or a place outside the page) changes nothing but redraws the page. The choice
// is saved with the run's next save.
void MenuController::SelectLevel(int levelNo) {
    GameController* gc = GameController::gameCInstance;
    if (!gc) return;
    const int page = std::max(currentLevelSelectionPage, 0);
    const int level = levelNo + page * kLevelsPerPage;
    if (levelNo >= 1 && levelNo <= kLevelsPerPage && level <= gc->maxLevelReached) {
        gc->currentLevel = level;
        gc->GetLevelColors();
        gc->SetLevelColors();
        gc->SetLevelIndicators();
        if (!levelSelectionButtonColors.empty()) {
            levelSelectionButtonColors[0] = gc->activeColorPackage.obstacleColor;
            for (size_t i = 0; i < levelSelectionButtonBGs.size(); ++i) {
                bool numbered = i < levelSelectionButtonNumbers.size() &&
                                IsObjectActive(levelSelectionButtonNumbers[i]);
                if (engine::MeshRenderer* bg = SpriteOn(levelSelectionButtonBGs[i]); bg && numbered)
                    bg->SetColor(levelSelectionButtonColors[0]);
            }
        }
        gc->SetLevelIndicators();
        gc->Reset(false);
        HighlightButton(levelNo - 1);
    }
    SetupLevelSelectionScreen();
}

// The page never goes below 0; going up is bounded by the next-page selector's visibility.
void MenuController::LevelChangeBtnPressed(bool levelUp) {
    if (levelUp || currentLevelSelectionPage >= 1) {
        if (GameController* gc = GameController::gameCInstance) gc->SetLevelIndicators();
        currentLevelSelectionPage += levelUp ? 1 : -1;
        SetupLevelSelectionScreen();
    }
    SetUpLevelSelection();
}

} // namespace game
