#include "run/menu_autoplay.h"

#include "menus/menu_controller.h"
#include "platform/core/scene.h"
#include "run/bot_tap.h"
#include "run/game_controller.h"

#include <cmath>
#include <utility>

namespace game {

namespace {
constexpr const char* kStartArea = "StartGameCollider";
constexpr const char* kNewGame = "NewGameBtn";
constexpr const char* kSecondChance = "SecondChance";
// The rating card covers the menus until it is answered; the bot closes it as a player would.
constexpr const char* kRatingNotNow = "RatingCard/Card/NotNowBtn";
constexpr float kRestPixels = 0.5f; // moved less than this since the last frame: at rest

bool AtRest(engine::Vec2 now, engine::Vec2 before) {
    engine::Vec2 d = now - before;
    return std::abs(d.x) < kRestPixels && std::abs(d.y) < kRestPixels;
}
} // namespace

void MenuAutoplay::AfterFrame() {
    GameController* gc = GameController::gameCInstance;
    MenuController* menu = MenuController::menuCInstance;
    bool ours = gc && menu && &gc->scene() == &scene() && &menu->scene() == &scene();
    if (ours && ads_.Watch(scene())) { // an ad covers the screens: sit it out
        waited_ = 0;
        lastPoint_.reset();
        return;
    }
    if (!ours || !gc->gameOver || gc->reviveCountDownRunning) {
        waited_ = 0;
        lastPoint_.reset();
        return;
    }
    waited_ += time().DeltaTime();
    if (waited_ < tapDelay) return;
    engine::Object* ball = gc->playerBall.Get();
    bool inMenu = ball && ball->ActiveSelf(); // a crashed ball stays hidden until the reset
    // A rating card over the menus is closed first, as a player would.
    std::optional<engine::Vec2> notNow = menu->ScreenPointOf(kRatingNotNow);
    std::optional<engine::Vec2> offer =
        notNow || inMenu ? std::nullopt : menu->ScreenPointOf(kSecondChance);
    std::optional<engine::Vec2> at = notNow  ? notNow
                                     : offer ? offer
                                             : menu->ScreenPointOf(inMenu ? kStartArea : kNewGame);
    std::optional<engine::Vec2> before = std::exchange(lastPoint_, at);
    if (!at || !before || !AtRest(*at, *before)) return; // not on the screen yet, or sliding in
    BotTap(scene(), *at);
    if (!notNow) ++(offer ? offersTaken_ : inMenu ? startsTapped_ : newGamesTapped_);
    waited_ = 0;
    lastPoint_.reset();
}

} // namespace game
