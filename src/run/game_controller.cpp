// Run state and saved progress: creation, load and save, pace per level, score.
#include "run/game_controller.h"

#include "platform/core/tweens.h"
#include "platform/view/camera.h"
#include "run/scene_access.h"
#include "services/analytics.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"

#include <algorithm>

namespace game {

GameController* GameController::gameCInstance = nullptr;

GameController::GameController() {
    Expose("StartNewGame", [this] { StartNewGame(); });
    Expose("GameOver", [this] { GameOver(); });
    Expose("Revive", [this] { Revive(); });
    Expose("Reset", [this](const engine::Argument& argument) {
        const bool* doResetCamera = std::get_if<bool>(&argument);
        Reset(doResetCamera ? *doResetCamera : true);
    });
    Expose("ReviveCountDown", [this] { StartRoutine(ReviveCountDown()); });
}

GameController::~GameController() {
    if (gameCInstance == this) gameCInstance = nullptr;
}

void GameController::Created() {
    gameCInstance = this;
    // The engine runs at its fixed target of 60 frames per second; there is nothing to ask.
    LoadVariables();
    if (engine::Camera* camera = engine::Camera::Main(scene())) mainCam = camera->object().handle();
    obstacleList.clear();
    floorList.clear();
    gemList.clear();
    ballMovesList.clear();
    jumpList.clear();
    FitCameras();
}

// Screens narrower than 1:2 widen both cameras' view so the lanes stay on screen.
void GameController::FitCameras() {
    const engine::Screen& screen = scene().screen();
    if (screen.height <= 0) return; // no screen (headless): nothing to fit
    float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    if (aspect >= 0.5f) return;
    float factor = 0.5625f / aspect;
    if (engine::Camera* world = engine::Camera::Main(scene()))
        world->SetFieldOfView(world->FieldOfView() * factor);
    engine::Object* uiObject = uiCam.Get();
    engine::Camera* ui = uiObject ? uiObject->Get<engine::Camera>() : engine::Camera::Ui(scene());
    if (ui) ui->SetOrthographicSize(ui->OrthographicSize() * factor);
}

int GameController::AddCounted(int value, int more) {
    const int64_t sum = int64_t{value} + int64_t{more};
    return static_cast<int>(std::clamp<int64_t>(sum, 0, kMaxCount));
}

namespace {
int Counted(int value) {
    return std::clamp(value, 0, GameController::kMaxCount);
}
} // namespace

// Saved values are bounded in memory as they are read, levels by kMaxLevel and counters and
// scores by kMaxCount; nothing extra is written for it.
void GameController::LoadVariables() {
    engine::Store& store = SavedState(scene());
    roundsPlayed = Counted(store.Get(keys::RoundsPlayed, 0));
    currentLevel = std::clamp(store.Get(keys::CurrentLevel, 1), 1, kMaxLevel);
    SetLevelIndicators();
    maxLevelReached = std::clamp(store.Get(keys::MaxLevelReached, 1), currentLevel, kMaxLevel);
    adCounter = Counted(store.Get(keys::AdCounter, 0));
    gemCount = Counted(store.Get(keys::GemCount, 0));
    if (int kept = Counted(store.Get(keys::SavedScore, 0)); kept > 0) {
        // A kept score is restored once only.
        SetScore(kept);
        store.Set(keys::SavedScore, 0);
    }
    savedScore = 0;
    bestScore = Counted(store.Get(keys::BestScore, 0));
    bestScore_endless = Counted(store.Get(keys::BestScore_Endless, 0));
    openedGameCounter = store.Get(keys::OpenedGameCounter, 0);
    // Out of the cycle: read as 3, so the launch writes 1 and starts nothing.
    if (openedGameCounter < 0 || openedGameCounter > 3) openedGameCounter = 3;
}

void GameController::SaveVariables(bool saveScore) {
    engine::Store& store = SavedState(scene());
    savedScore = saveScore ? score : 0;
    store.Set(keys::SavedScore, savedScore);
    if (!endlessModeEnabled) {
        if (score > bestScore) {
            bestScore = score;
            store.Set(keys::BestScore, bestScore);
        }
        store.Set(keys::CurrentLevel, currentLevel);
        if (currentLevel > maxLevelReached) {
            store.Set(keys::MaxLevelReached, currentLevel);
            maxLevelReached = currentLevel;
            SendLevelAchievedEvent();
        }
    } else if (score > bestScore_endless) {
        bestScore_endless = score;
        store.Set(keys::BestScore_Endless, bestScore_endless);
    }
    store.Set(keys::AdCounter, adCounter);
    store.Set(keys::RoundsPlayed, roundsPlayed);
    store.Set(keys::GemCount, gemCount);
}

// The level just completed: the maximum only rises, so each level is sent once.
void GameController::SendLevelAchievedEvent() {
    engine::SocialService& social = Social(scene());
    engine::EventParameters parameters{
        {std::string(social.LevelParameter()), std::to_string(maxLevelReached - 1)}};
    social.LogAppEvent(social.LevelAchievedEvent(), 0.0f, &parameters);
}

void GameController::SetLevelStartTimeScale() {
    if (endlessModeEnabled) return SetTimeScaleByRule(0.7f);
    auto level = static_cast<float>(currentLevel);
    float scale;
    if (currentLevel <= 8) {
        scale = level * 0.0375f + 0.4f;
    } else if (currentLevel <= 10) {
        scale = level * 0.03f + 0.6f;
    } else {
        scale = std::min(level * 0.01f + startTimescale, 1.45f);
    }
    if (gameOverCounter == 1) {
        scale *= 0.8f;
    } else if (gameOverCounter >= 2) {
        gameOverCounter = std::min(gameOverCounter, 3);
        scale *= 1 - (static_cast<float>(gameOverCounter) * 0.05f + 0.2f);
    }
    SetTimeScaleByRule(scale);
}

// NOTE: measured at the time scale in force: 1 at start-up, 0.8 right after every reset.
void GameController::SetDistanceToTravel() {
    distanceToTravel = 8000 * time().TimeScale();
    if (currentLevel <= 19)
        distanceToTravel *= static_cast<float>(currentLevel) / 20.0f * 0.75f + 0.25f;
}

void GameController::SetEndlessMode(bool isEndlessMode) {
    endlessModeEnabled = isEndlessMode;
    if (isEndlessMode) {
        SetScore(0);
        distanceForOnePoint = 50;
    } else {
        distanceForOnePoint = 100;
    }
}

void GameController::AddScore(int points) {
    if (engine::Object* label = scoreLabel.Get()) {
        tweens().CancelAll(*label);
        label->SetLocalScale({0.65f, 0.65f, 0.65f});
        tweens().Scale(*label, {1, 1, 1}, 0.5f).SetEase(engine::Ease::OutElastic);
    }
    SetScore(AddCounted(score, points));
}

void GameController::SetScore(int value) {
    score = value;
    SetLabelText(scoreLabel, std::to_string(score));
    if (engine::TraceSink* trace = scene().trace())
        trace->Event("score", {{"value", int64_t{score}}});
}

void GameController::SetLevelIndicators() {
    SetLabelText(leftLevelLabel, std::to_string(currentLevel));
    SetLabelText(rightLevelLabel, std::to_string(currentLevel + 1));
}

// Announced, so the trace shows every time scale a rule sets (the per-frame rise is not).
void GameController::SetTimeScaleByRule(float value) {
    time().SetTimeScale(value, true);
}

void GameController::TraceState(std::string_view what) {
    if (engine::TraceSink* trace = scene().trace()) {
        trace->Event(
            "state",
            {{"what", what}, {"level", int64_t{currentLevel}}, {"endless", endlessModeEnabled}});
    }
}

// The trace's place and destroy lines come from the scene observer, which names the template:
// the run's templates carry the names of the fields they are set in.
engine::Object* GameController::Place(const engine::Template* t, engine::Vec3 position,
                                      engine::Object* parent, engine::Quat rotation) {
    return t ? &scene().Instantiate(*t, position, rotation, parent) : nullptr;
}

void GameController::DestroyTracked(engine::Handle handle) {
    if (engine::Object* object = handle.Get()) scene().Destroy(*object);
}

void GameController::DestroyAll(std::vector<engine::Handle>& list) {
    for (engine::Handle handle : list)
        DestroyTracked(handle);
    list.clear();
}

void GameController::TraceTile(const engine::Object& tile) {
    if (engine::TraceSink* trace = scene().trace()) {
        // NOTE: the id as the trace's place lines give it, "<index>:<generation>".
        std::string id =
            std::to_string(tile.Id().index) + ":" + std::to_string(tile.Id().generation);
        trace->Event(
            "tile",
            {{"id", std::string_view(id)}, {"pos", tile.Position()}, {"scale", tile.LocalScale()}});
    }
}

} // namespace game
