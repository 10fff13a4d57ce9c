#pragma once
// The menu controller: the one scene object that owns every menu screen (main menu with its
// settings column, finish banner, game-over screen with the second-chance offer, level
// selection) and turns taps on scene buttons into calls of their bound handlers while no run is
// in progress.
//
// One long-lived scene object carries it; the rest of the game reaches it through
// `MenuController::menuCInstance`. Fields marked "scene" are set by the scene before the
// object's creation step and never assigned by this code. Object fields name whole scene
// objects (activated and deactivated as a whole); "label" fields name objects carrying an
// `engine::Label`, "sprite renderer" fields objects carrying an `engine::MeshRenderer`.
//
// Handlers reachable by name (scene buttons): "ToggleSettings", "ToggleTapticEnabled",
// "ToggleGameMode", "BallShopBtnPressed", "DisableComingSoon", "SetTapTextInActive",
// "ReviveButtonPressed", "ToggleLevelSelection", "SelectLevel" (int levelNo, 1..20),
// "LevelChangeBtnPressed" (bool levelUp), "ToggleMainMenu" (bool doShow),
// "ToggleFinishScreen" (bool doShow), "ToggleGameOverScreen" (bool doShow), "RateBtnPressed"
// (bool didPress, not used), "ShareBtnPressed", "ShowLeaderboards", "EnableGdpr".
//
// Tap dispatch runs in the after-frame phase, after every frame step: a tap that starts a round
// there is never also read as a lane switch, because the run loop read that frame's input while
// the run was still waiting.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/physics.h"
#include "platform/core/routine.h"
#include "platform/core/tweens.h"
#include "platform/render/camera_math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Camera;
}

namespace game {

class MenuController final : public engine::Behaviour {
public:
    static constexpr int kLevelsPerPage = 20;
    static constexpr float kTapRayLength = 100;

    // The single instance; set by the creation step, cleared when it is destroyed.
    static MenuController* menuCInstance;

    MenuController();
    ~MenuController() override;

    // --- fields, in declaration order ---------------------------------------------------
    engine::Handle mainCam;                  // the world camera, set by the creation step
    engine::Handle uiCam;                    // scene: the camera taps are cast through
    engine::Handle startMenu;                // scene: the main-menu group
    engine::Handle scoreLabel;               // scene, label: only moved and scaled here
    engine::Handle bestScoreLabel;           // scene, label
    std::vector<engine::Handle> menuBtns;    // scene, >= 4: 0 settings (anchor), 3 privacy
    std::vector<engine::Handle> menuBtnsAll; // scene: shown and hidden with the menu
    bool showingSettings = false;
    engine::Handle finishScreen;         // scene
    engine::Handle finish_levelXLabel;   // scene, label
    engine::Handle finish_completeLabel; // scene, label
    bool showingCompleteScreen = false;
    engine::Handle gameOver_screen;         // scene
    engine::Handle gameOver_secondChance;   // scene: the revive panel
    engine::Handle gameOver_secondChanceBG; // scene, sprite renderer
    engine::Handle gameOver_newGame;        // scene
    engine::Handle gameOver_countDownLabel; // scene, label
    int gameOver_countDownTimer = 0;
    bool didSendNotificationsEvent = false;
    std::string iTunesLink;                                  // scene (setting)
    std::optional<engine::RayHit> hit;                       // the last tap's hit
    engine::Ray ray;                                         // the last tap's ray
    engine::Handle levelSelectionGO;                         // scene: the level-selection screen
    engine::Handle levelSelection;                           // scene: the main menu's level row
    engine::Handle leftSelector;                             // scene
    engine::Handle rightSelector;                            // scene
    engine::Handle levelSelectionLabel;                      // scene, label
    int currentLevelSelectionPage = -1;                      // -1: no page chosen (screen closed)
    engine::Handle menu_levelSelectionButton;                // scene
    std::vector<engine::Handle> levelSelectionButtonBGs;     // scene, sprite renderers
    std::vector<engine::Handle> levelSelectionButtonLocks;   // scene
    std::vector<engine::Handle> levelSelectionButtonNumbers; // scene, labels
    std::vector<engine::Color> levelSelectionButtonColors;   // scene, >= 2: open, locked
    engine::Handle levelSelectionHighlight;                  // scene
    bool loopTapText = false;
    engine::Handle tapToPlayText; // scene, label
    int fadeID = 0;
    bool tapticEnabled = true;     // the shipped scene sets false (see ToggleTapticEnabled)
    engine::Handle vibrateSpriteR; // scene: the vibration button's icon
    // scene, >= 2: the icon's variants (children of the icon); showing one shows it alone.
    // Entry 0 after switching off, entry 1 after switching on.
    std::vector<engine::Handle> vibrateSprites;
    engine::Handle comingSoonText;    // scene, label
    engine::Handle ballShopGO;        // scene: root of the ball-shop screen
    engine::Handle shopExclamation;   // scene
    engine::Handle startGameCollider; // scene: the tappable start area
    engine::Handle gdprPopup;         // scene
    engine::Handle gdprExclamation;   // scene
    engine::Handle gemCountLabel;     // scene, label
    bool didSendD1RetentionEvent = false;
    bool didSendD3RetentionEvent = false;
    bool didSendD7RetentionEvent = false;
    float totalPlayTime = 0;
    bool didSend5MinPlayTime = false;
    bool didSend30MinPlayTime = false;
    bool didSend60MinPlayTime = false;
    bool didSend180MinPlayTime = false;
    int activeGameModeNumber = 0;             // 0 levels, 1 endless; never saved
    engine::Handle gameModeBtn;               // scene
    engine::Handle gameModeButtonLabel;       // scene, label
    std::vector<std::string> gameModeStrings; // scene: one label per mode
    int backupCurrenLevel = 0;
    engine::Handle progressBarContainer; // scene

    // --- lifecycle ----------------------------------------------------------------------
    void Created() override;
    void FirstRun() override;
    // The tap dispatch.
    void AfterFrame() override;
    // A focus gain reschedules the daily reminder; losing focus does nothing.
    void OnFocus(bool focused) override;

    // --- main menu ----------------------------------------------------------------------
    void ToggleMainMenu(bool doShow);
    engine::Routine DelayedDisableMainMenu(float waitTime);
    void FadeTapToPlayText();
    void FadeTapTextIn();
    void FadeTapTextOut();
    void SetTapTextInActive();
    void SetBestScoreLabel();
    void ToggleSettings();
    void ToggleTapticEnabled();
    void ToggleGameMode();
    // The switch's own step without the track's rebuild that follows it: mode 0 (levels, the
    // level kept at entering endless mode comes back) or 1 (endless), its label and the progress
    // bar. What --endless does before the first round's track is laid out.
    void SetGameMode(int modeNumber);
    void BallShopBtnPressed();
    void DisableComingSoon();

    // --- finish and game-over screens ---------------------------------------------------
    void ToggleFinishScreen(bool doShow);
    void ToggleGameOverScreen(bool doShow);
    void AnimateSecondChance();
    void AnimateSecondChance2();
    void ReviveButtonPressed();
    void RewardedVideoForReviveSuccess();

    // --- level selection ----------------------------------------------------------------
    void SetUpLevelSelection();
    bool CheckLevelSelectionButton();
    void ToggleLevelSelection();
    void SetupLevelSelectionScreen();
    void SelectLevel(int levelNo);
    void LevelChangeBtnPressed(bool levelUp);

    // --- engagement counters (analytics) ------------------------------------------------
    engine::Routine CountPlayTime();
    engine::Routine DelayedCheckInternetTime();
    // Asks for the network time; its answer runs the retention check at a later frame
    // boundary, once.
    void CheckInternetTime();
    // The retention check with the network time `networkTime` (milliseconds since 1900, 0 when
    // none was obtained).
    void CheckInternetTime(double networkTime);
    // "EnabledNotifications" once per installation: the first time the daily reminder has been
    // scheduled.
    void SendNotificationsEnabledEvent();

    // --- engagement services --------------------------------------------------------------
    // Waits 1 s of game time, then `ScheduleLocalNotification`.
    engine::Routine WaitAndScheduleNotification();
    void ScheduleLocalNotification();
    void RateBtnPressed(bool didPress);
    void ShareBtnPressed();
    // At the end of the frame: the picture of the screen and the best score, shared.
    engine::Routine CaptureScreenShot();
    // Initialises the game services the first time, shows the leaderboards after that.
    void ShowLeaderboards();
    // To the endless board in mode 1, else to the level-mode board.
    void ReportHighScore(int score);
    void ReportLevelUnlocked(int level);

    // --- consent prompts ----------------------------------------------------------------
    // The reminder mark shows exactly while the saved "GDPR" is 1.
    void CheckGDPRExclamation();
    // Asked by the ad layer when consent rules apply to the user: opens the consent screen on
    // its first page, unless it has been closed once before. Asked while a round is in
    // progress (the ad service ready late), the screen waits until the main menu is back: a
    // round's taps belong to the run, so a screen over it could not be answered.
    void CheckAndShowGDPRPopup();
    // The privacy button: the consent screen on its settings page.
    void EnableGdpr();

    // --- for the autoplay bot -----------------------------------------------------------
    // Where a player would tap to press the live "Button" object of that name (or scene path,
    // "GameOverScreen/Front/NewGameBtn"; a plain name finds the first live one): the centre of
    // its collider (or another point inside it where the centre is covered) projected through
    // the UI camera, in screen pixels (origin top-left). Empty
    // when there is no such live button, when that point is off the screen, or when a tap there
    // would reach another object first (so a tap at the returned point always presses it while
    // taps are taken).
    std::optional<engine::Vec2> ScreenPointOf(std::string_view buttonName) const;

private:
    void ExposeHandlers();
    void ShowMainMenu();
    void HideMainMenu();
    void ShowVibrateIcon(size_t index);
    void StartTapTextFade(float fromAlpha, float toAlpha, bool fadeInNext);
    void TweenScoreLabel(engine::Vec3 scale, float y, float duration, engine::Ease ease);
    bool SecondChanceAvailable();
    void OfferSecondChance();
    void SlideInNewGame(float delay);
    void HighlightButton(int index);
    static int OpenLevelsOnPage(int page, int maxLevel);
    const engine::Camera* TapCamera() const;

    engine::RoutineId delayedDisable_;
    bool isGdprPopupWaiting_ = false; // asked for during a round; opens with the main menu
};

} // namespace game
