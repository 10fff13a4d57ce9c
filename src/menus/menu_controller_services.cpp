// The engagement services the menus reach: the daily reminder pushed back at every launch and
// return, the store-rating request, sharing the best score with a picture of the screen, and
// the leaderboards.
#include "menus/menu_controller.h"

#include "platform/core/scene.h"
#include "platform/mobile/mobile_services.h"
#include "run/game_controller.h"

namespace game {

namespace {
constexpr double kReminderDelaySeconds = 23 * 3600 + 55 * 60; // 23 h 55 min
constexpr const char* kHighestScores = "Highest Scores";
constexpr const char* kEndlessHighscores = "Endless Mode Highscores";
constexpr const char* kLevelsUnlocked = "Levels Unlocked";
} // namespace

void MenuController::OnFocus(bool focused) {
    if (focused) StartRoutine(WaitAndScheduleNotification());
}

engine::Routine MenuController::WaitAndScheduleNotification() {
    co_await engine::WaitSeconds(1);
    ScheduleLocalNotification();
}

// Each launch and each return moves the one reminder to 23 h 55 min after that moment.
void MenuController::ScheduleLocalNotification() {
    engine::MobileServices& mobile = engine::Mobile(scene());
    mobile.CancelAllNotifications();
    if (!mobile.NotificationsInitialized()) return;
    engine::NotificationContent content;
    content.title = "Dashoo is on fire!";
    content.subtitle = "";
    content.body = "Can you reach the next level?";
    content.categoryId = "";
    mobile.ScheduleNotification(content, kReminderDelaySeconds, engine::Repeat::Daily);
    SendNotificationsEnabledEvent();
}

void MenuController::RateBtnPressed(bool /*didPress*/) {
    engine::Mobile(scene()).RequestStoreRating();
}

void MenuController::ShareBtnPressed() {
    StartRoutine(CaptureScreenShot());
}

// The level-mode best score, in endless mode too.
engine::Routine MenuController::CaptureScreenShot() {
    co_await engine::EndOfFrame();
    engine::MobileServices& mobile = engine::Mobile(scene());
    std::optional<engine::Image> picture = mobile.CaptureScreen();
    GameController* gc = GameController::gameCInstance;
    engine::ShareContent content;
    content.fileName = "screenShot";
    content.message =
        "Nice! I scored " + std::to_string(gc ? gc->bestScore : 0) + " in #Dashoo ! " + iTunesLink;
    content.subject = "";
    mobile.Share(picture ? &*picture : nullptr, content);
}

void MenuController::ShowLeaderboards() {
    engine::MobileServices& mobile = engine::Mobile(scene());
    if (mobile.GameServicesInitialized()) {
        mobile.ShowLeaderboards();
    } else {
        mobile.InitializeGameServices();
    }
}

void MenuController::ReportHighScore(int score) {
    const char* board = activeGameModeNumber == 1 ? kEndlessHighscores : kHighestScores;
    engine::Mobile(scene()).ReportScore(board, score);
}

void MenuController::ReportLevelUnlocked(int level) {
    engine::Mobile(scene()).ReportScore(kLevelsUnlocked, level);
}

} // namespace game
