#pragma once
// The run controller: the state of the current run (track, ball, camera follow, distance, score,
// speed) and the player's saved progress (level, best scores, gems, counters).
//
// One long-lived scene object carries it; every other part of the game reaches it through
// `GameController::gameCInstance`. Fields marked "scene" are set by the scene before the object's
// creation step and never assigned by this code. Public handlers reachable by name (scene
// buttons, the round starter): "StartNewGame", "GameOver", "Revive", "Reset" (bool
// doResetCamera, default true), "ReviveCountDown".
//
// The track moves towards -z at obstacleSpeed * 60 units per second of game time; the ball only
// moves sideways and down, by tweens. Every random draw comes from the scene's seeded source in
// a fixed order, so one seed lays out and plays the same runs.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "run/behaviour_ref.h"
#include "run/color_package.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Material;
class Label;
} // namespace engine

namespace game {

class GameController final : public engine::Behaviour {
public:
    // The single instance; set by the creation step, cleared when it is destroyed.
    static GameController* gameCInstance;

    // The highest level (the command line's --level keeps to it too). At this level a run of
    // many hours keeps its score far below kMaxCount: a tap is worth the level.
    static constexpr int kMaxLevel = 10000;
    // Counters and scores (saved or not) stay at most this; they saturate there, never wrap.
    static constexpr int kMaxCount = 2'000'000'000;
    // `value` + `more`, held within 0..kMaxCount.
    static int AddCounted(int value, int more);

    GameController();
    ~GameController() override;

    // --- run state (declared order of the run controller's fields) ---------------------
    bool didFinish = false;
    bool gameOver = true;
    int gameOverCounter = 0;
    engine::Handle uiCam; // scene
    int currentLevel = 1;
    int maxLevelReached = 1;
    engine::Handle leftLevelLabel;  // scene
    engine::Handle rightLevelLabel; // scene
    float startTimescale = 1;
    int score = 0;
    int savedScore = 0;
    int bestScore = 0;
    int bestScore_endless = 0;
    engine::Handle scoreLabel; // scene
    float distanceForOnePoint = 100;
    float distanceScoreCounter = 0;
    engine::Handle trackPercentageBar; // scene
    std::vector<engine::Handle> obstacleList;
    const engine::Template* obstacleTemplate = nullptr;     // scene
    const engine::Template* obstacleTemplateLong = nullptr; // scene
    float obstacleSpeed = 1;                                // scene
    float obstacleSpawnPos = 0;
    float obstacleDistance = 225;
    float startObstacleDistance = 225; // scene
    bool didBuildRightObstacle = false;
    bool didBuildBigObstacle = false;
    const engine::Template* floorTemplate = nullptr; // scene
    std::vector<engine::Handle> floorList;
    float floorSpawnPosX = 0;
    float floorSpawnPosY = -1.75f; // scene value for the very first run
    int obstaclesBuiltCounter = 0;
    int floorsBuiltCounter = 0;
    bool willChangeFloor = false;
    const engine::Template* gemGO = nullptr; // scene
    std::vector<engine::Handle> gemList;
    bool didBuildGemRow = false;
    engine::Handle mainCam;
    bool canMoveCam = true;
    engine::Handle playerBall;
    std::shared_ptr<engine::Material> playerMat;
    engine::Handle playerShadow;
    BehaviourRef playerRotateScript;
    float ballXDestination = 0;
    float ballYDestination = 0;
    bool playerIsLeft = true;
    std::vector<int> ballMovesList;
    int powerLevel = 0;
    std::vector<engine::Color> powerLevelColors; // scene
    std::vector<engine::Handle> powerLevelParticles;
    std::vector<float> jumpList;
    int movementID = 0;
    int movementID2 = 0;
    const engine::Template* landingParticles = nullptr;   // scene
    const engine::Template* gameOverParticles = nullptr;  // scene
    const engine::Template* gameOverParticles2 = nullptr; // scene
    bool didBuildFinish = false;
    const engine::Template* finishGO = nullptr; // scene
    engine::Handle finishTransform;
    float distanceTravelled = 0;
    float distanceToTravel = 0;
    engine::Handle speedParticles;                           // scene
    const engine::Template* finishPlayerParticles = nullptr; // scene
    const engine::Template* plusOneGO = nullptr;             // scene
    ColorPackage activeColorPackage;
    engine::Color floorColor;
    engine::Color floorShadowColor;
    engine::Color obstacleColor;
    engine::Color camBGColor;
    engine::Color camBGColor_Top;
    std::shared_ptr<engine::Material> floorMat;          // scene
    std::shared_ptr<engine::Material> floorShadowMat;    // scene
    std::shared_ptr<engine::Material> obstacleMat;       // scene
    std::vector<engine::Handle> floorShadowColorSprites; // scene
    std::shared_ptr<engine::Material> skyBoxMat;         // scene
    engine::Handle levelSelectionButtonBG;               // scene
    std::vector<ColorPackage> colorPackages;             // scene
    std::vector<engine::Handle> menuBtnSprites;          // scene
    int adCounter = 0;
    bool didShowSecondChance = false;
    int roundsPlayed = 0;
    const engine::Template* gemCollectParticles = nullptr; // scene
    int gemCount = 0;
    bool reviveCountDownRunning = false;
    engine::Handle reviveCountDownLabel; // scene
    int openedGameCounter = 0;
    engine::Handle crossPromoT;                 // scene
    engine::Handle encouragingTextLabel;        // scene
    std::vector<std::string> encouragingString; // scene
    bool didShowEncouragingText = false;
    engine::Handle gameOverPercentageLabel; // scene
    bool endlessModeEnabled = false;

    // --- lifecycle ---------------------------------------------------------------------
    void Created() override;
    void FirstRun() override;
    void FrameStep() override;

    // --- run state and saved progress --------------------------------------------------
    void LoadVariables();
    void SaveVariables(bool saveScore);
    void SendLevelAchievedEvent();
    void SetLevelStartTimeScale();
    void SetDistanceToTravel();
    void SetEndlessMode(bool isEndlessMode);
    void AddScore(int points);
    void SetLevelIndicators();
    int GetMaxLevelReached() const { return maxLevelReached; }
    int GetGemCount() const { return gemCount; }

    // --- track -------------------------------------------------------------------------
    void BuildFloorAndObstacle2();
    void SetFloorChangeVariables();

    engine::Routine DelayedAds();

    // --- ball and drops ----------------------------------------------------------------
    engine::Routine DelayedMoveCamDown();
    void PlayerFallBounce();
    // Takes the ball's parts. A child without a renderer leaves the ball without a material.
    void SetUpPlayer(engine::Handle playerGO, engine::Handle playerGOChild,
                     engine::Handle playerGOShadow,
                     const std::vector<engine::Handle>& playerParticles,
                     engine::Behaviour* rotateScript);

    // --- contacts and outcomes (act only while the run has no outcome yet) -------------
    void HitObstacle();
    engine::Routine DelayedGameOverScreen(float waitTime);
    void GameOver();
    void HitFinish();
    void PowerLevelUp();
    void PowerLevelOver();
    void RemoveCollectible(engine::Object& collectible);
    // Counts a gem once, however many contacts it raises.
    void GemCollected(engine::Object& gem);
    void ShowEncouragingText();
    void ScaleDownEncouragingText();
    void DisableEncouragingText();

    // --- rounds ------------------------------------------------------------------------
    void StartNewGame();
    void Reset(bool doResetCamera);
    engine::Routine DelayedReset(float waitTime);
    engine::Routine ReviveCountDown();
    void Revive();

    // --- colour themes -----------------------------------------------------------------
    void GetLevelColors();
    void SetLevelColors();

private:
    // Track helpers. The newest tile is the last of floorList; E is its end.
    engine::Object* NewestTile() const;
    float TrackEnd() const;
    float BallZ() const;
    void Lengthen(engine::Object& tile, float d);
    void OpenTrack(float floorY);
    void PlaceBallOnDrawnLane(float y);
    void BuildObstacle(float d);
    void BuildGems(float d);

    // Frame-step phases.
    void SpeedUp();
    void CountDistance(float advance);
    void HandleTap();
    void RecycleAndMove(std::vector<engine::Handle>& list, float advance, bool isObstacle);
    void RecycleAndMoveTiles(float advance);
    void MoveDropPoints(float advance);
    void ShowProgress();

    // Objects, labels and effects.
    engine::Object* Place(const engine::Template* t, engine::Vec3 position,
                          engine::Object* parent = nullptr, engine::Quat rotation = {});
    void DestroyTracked(engine::Handle handle);
    void DestroyAll(std::vector<engine::Handle>& list);
    void SetEffectActive(size_t index, bool active);
    void SetBallColor(size_t level);
    void SetScore(int value);
    void SetTimeScaleByRule(float value);
    void TraceState(std::string_view what);
    void TraceTile(const engine::Object& tile);
    void ShiftForRevive();
    // A stretch of play starts for the ad pacing's clock.
    void StartCountingPlayTime();
    void FitCameras();
};

} // namespace game
