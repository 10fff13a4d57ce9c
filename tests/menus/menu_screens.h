#pragma once
// The menus' screens brought up as the game brings them up, for the tests that look at each of
// them (the layout test, the text check).
#include "menu_fixture.h"
#include "menus/sound_settings.h"

namespace game::menutest {

// The settings column opened, and its slide over.
inline void OpenSettings(MenuScene& s) {
    s.menu().ToggleSettings();
    s.Seconds(0.5);
}

// The settings column at its fullest: open where consent rules apply (the privacy button shown),
// with the sound and music switches showing their other state.
inline void OpenFullColumn(MenuScene& s) {
    s.menu().ToggleSettings();
    s.menu().menuBtns[3]->SetActive(true);
    auto* sound = s.Find("SoundSettings").Get<SoundSettings>();
    sound->ToggleSound();
    sound->ToggleMusic();
    s.Seconds(0.5);
}

inline void OpenLevelSelection(MenuScene& s) {
    s.menu().ToggleLevelSelection();
    s.Seconds(1);
}

inline void OpenBallShop(MenuScene& s) {
    s.menu().BallShopBtnPressed();
    s.Seconds(1);
}

// A crash, then the game-over screen with the second-chance offer at its full size.
inline void ShowGameOverWithOffer(MenuScene& s) {
    s.Tap("StartGameCollider");
    s.gc().HitObstacle();
    s.GameSeconds(3.5);
    MenuController& m = s.menu();
    m.gameOver_secondChance->SetActive(true);
    m.gameOver_secondChance->SetLocalScale({2, 1.8f, 1});
}

inline void ShowFinishBanner(MenuScene& s) {
    s.Tap("StartGameCollider");
    s.gc().HitFinish();
    s.GameSeconds(2.5);
}

} // namespace game::menutest
