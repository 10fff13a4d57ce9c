/*
 * Links the ball to the run controller: the ball's handle goes over at creation, its parts at the
 * first run, and later contacts become controller calls chosen by tag; without a controller,
 * nothing happens.
 */
#include "run/player.h"

#include "platform/audio/audio.h"
#include "run/game_controller.h"

namespace game {

void Player::Created() {
    if (GameController* gc = GameController::gameCInstance) gc->playerBall = playerGO;
}

void Player::FirstRun() {
    if (GameController* gc = GameController::gameCInstance)
        gc->SetUpPlayer(playerGO, playerGOChild, playerGOShadow, particles, rotateScript);
}

void Player::OnContact(engine::Object& other) {
    GameController* gc = GameController::gameCInstance;
    if (!gc) return;
    if (other.CompareTag("Obstacle")) {
        gc->HitObstacle();
    } else if (other.CompareTag("Finish")) {
        gc->HitFinish();
    } else if (other.CompareTag("Collectible")) {
        // Destroy takes effect later, so a repeated contact could otherwise raise the power level
        // twice for one item.
        if (other.IsDestroyPending()) return;
        engine::Audio::Of(scene()).Play("collectible");
        gc->PowerLevelUp();
        gc->RemoveCollectible(other);
        scene().Destroy(other);
    } else if (other.CompareTag("Gem")) {
        gc->GemCollected(other);
    }
}

} // namespace game
