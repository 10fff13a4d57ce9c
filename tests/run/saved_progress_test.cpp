// Run state and saved progress: the start-up load, the end-of-run save, the pace of each level,
// the launch counter and the camera fitting.
#include "run_fixture.h"

#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace game {
namespace {

using runtest::RunScene;

// Every key of the run written, as "Key=value", in order. The shop's item states, which the
// shop writes as it loads, are left out.
struct WriteLog {
    // The listener holds a pointer to this log, so the log has to stay where it was built while
    // the store can still write. Writes made before this point are not recorded, which lets tests
    // seed the store first and log afterwards.
    explicit WriteLog(engine::Store& store) {
        store.SetWriteListener([this](std::string_view key, const engine::StoredValue& v) {
            if (key == keys::ItemStatus.name) return;
            const int32_t* i = std::get_if<int32_t>(&v);
            // A value that is not a 32-bit integer is logged as "?", so its key and its place in
            // the order still show.
            writes.push_back(std::string(key) + "=" + (i ? std::to_string(*i) : "?"));
        });
    }
    std::vector<std::string> writes;
};

// Nothing is checked here: the handle has to refer to an object that carries a Label.
std::string LabelText(engine::Handle h) {
    return h->Get<engine::Label>()->Text();
}

// Build reads the saved state and fills the labels; the first frame after it makes the first
// write. The log is therefore compared once between the two and once after the frame.
TEST(SavedProgress, FreshInstallStartsAtLevelOneWithNothingSaved) {
    RunScene s;
    WriteLog log(s.store());
    s.Build();
    GameController& gc = s.gc();
    EXPECT_EQ(gc.currentLevel, 1);
    EXPECT_EQ(gc.maxLevelReached, 1);
    EXPECT_EQ(gc.score, 0);
    EXPECT_EQ(gc.bestScore, 0);
    EXPECT_EQ(gc.bestScore_endless, 0);
    EXPECT_EQ(gc.gemCount, 0);
    EXPECT_EQ(gc.roundsPlayed, 0);
    EXPECT_EQ(gc.openedGameCounter, 0);
    EXPECT_TRUE(gc.gameOver);
    // The two labels show the current level and the one after it.
    EXPECT_EQ(LabelText(gc.leftLevelLabel), "1");
    EXPECT_EQ(LabelText(gc.rightLevelLabel), "2");
    EXPECT_TRUE(log.writes.empty()) << "the load writes nothing on a fresh install";
    s.Frame();
    EXPECT_EQ(log.writes, std::vector<std::string>{"OpenedGameCounter=1"});
}

TEST(SavedProgress, AKeptScoreIsTakenOverOnceAndZeroedAtOnce) {
    // Held by pointer so that the first launch can be ended, and its scene destroyed, before the
    // second is built on the same store.
    auto first = std::make_unique<RunScene>();
    first->store().Set(keys::SavedScore, 57);
    WriteLog log(first->store());
    first->Build();
    EXPECT_EQ(first->gc().score, 57);
    EXPECT_EQ(LabelText(first->gc().scoreLabel), "57");
    // The 57 moves into the running score, while the kept copy is zeroed both in memory and in the
    // store. A launch that ends without a save thus cannot hand out the same points again.
    EXPECT_EQ(first->gc().savedScore, 0);
    EXPECT_EQ(log.writes, std::vector<std::string>{"SavedScore=0"});
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(first->store().Get(keys::SavedScore, -1), 0);
    // The store has to be taken out before the scene that owns it is destroyed.
    auto saved = first->TakeStore();
    first.reset();

    RunScene second(1, std::move(saved));
    second.Build();
    EXPECT_EQ(second.gc().score, 0) << "a second launch without play carries no score";
}

// Loading corrects the value in the controller but leaves the store alone. Each case seeds some
// keys, builds a scene and reads back one field, so a failure points to a single bound.
TEST(SavedProgress, SavedValuesAreBoundedInMemoryWithoutWritingAnything) {
    struct Case {
        const char* name;
        std::vector<std::pair<engine::IntKey, int>> stored;
        // Picks the controller field this case is about; the other fields are not compared.
        std::function<int(const GameController&)> field;
        int expected;
    };
    // A highest level below the current one is raised to it, so 5 with 2 gives 5. The launch
    // counter does not go to the nearest bound: both 7 and -1 become 3, the value after which the
    // cycle restarts at 1.
    const std::vector<Case> cases = {
        {"level below 1", {{keys::CurrentLevel, -4}}, [](auto& g) { return g.currentLevel; }, 1},
        {"level 0", {{keys::CurrentLevel, 0}}, [](auto& g) { return g.currentLevel; }, 1},
        {"highest level below the level",
         {{keys::CurrentLevel, 5}, {keys::MaxLevelReached, 2}},
         [](auto& g) { return g.maxLevelReached; },
         5},
        {"highest level 0",
         {{keys::MaxLevelReached, 0}},
         [](auto& g) { return g.maxLevelReached; },
         1},
        {"rounds", {{keys::RoundsPlayed, -3}}, [](auto& g) { return g.roundsPlayed; }, 0},
        {"ad counter", {{keys::AdCounter, -1}}, [](auto& g) { return g.adCounter; }, 0},
        {"gems", {{keys::GemCount, -7}}, [](auto& g) { return g.gemCount; }, 0},
        {"best", {{keys::BestScore, -2}}, [](auto& g) { return g.bestScore; }, 0},
        {"best endless",
         {{keys::BestScore_Endless, -9}},
         [](auto& g) { return g.bestScore_endless; },
         0},
        {"kept score", {{keys::SavedScore, -5}}, [](auto& g) { return g.score; }, 0},
        {"launch counter above 3",
         {{keys::OpenedGameCounter, 7}},
         [](auto& g) { return g.openedGameCounter; },
         3},
        {"launch counter below 0",
         {{keys::OpenedGameCounter, -1}},
         [](auto& g) { return g.openedGameCounter; },
         3},
        {"values in range are kept",
         {{keys::CurrentLevel, 12}, {keys::MaxLevelReached, 20}},
         [](auto& g) { return g.maxLevelReached; },
         20},
        // From above: the highest level, and counters far enough from the 32-bit limit that
        // the next round cannot pass it.
        {"level above the highest",
         {{keys::CurrentLevel, INT32_MAX}},
         [](auto& g) { return g.currentLevel; },
         GameController::kMaxLevel},
        {"highest level above the highest",
         {{keys::MaxLevelReached, 10001}},
         [](auto& g) { return g.maxLevelReached; },
         10000},
        {"rounds at the limit",
         {{keys::RoundsPlayed, INT32_MAX}},
         [](auto& g) { return g.roundsPlayed; },
         2'000'000'000},
        {"ad counter at the limit",
         {{keys::AdCounter, INT32_MAX}},
         [](auto& g) { return g.adCounter; },
         2'000'000'000},
        {"gems at the limit",
         {{keys::GemCount, INT32_MAX}},
         [](auto& g) { return g.gemCount; },
         2'000'000'000},
        {"best at the limit",
         {{keys::BestScore, INT32_MAX}},
         [](auto& g) { return g.bestScore; },
         2'000'000'000},
        {"best endless at the limit",
         {{keys::BestScore_Endless, INT32_MAX - 1}},
         [](auto& g) { return g.bestScore_endless; },
         2'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunScene s;
        // Seeded before the log is attached, so these writes do not count against the load.
        for (auto& [key, value] : c.stored)
            s.store().Set(key, value);
        WriteLog log(s.store());
        s.Build();
        EXPECT_EQ(c.field(s.gc()), c.expected);
        EXPECT_TRUE(log.writes.empty());
        // 12345 is a default that no case stores, so a key that had been removed would fail here
        // as well.
        for (auto& [key, value] : c.stored)
            EXPECT_EQ(s.store().Get(key, 12345), value) << "the stored value stays as it was";
    }
}

// Points, gems and rounds stop at the bound instead of wrapping to a negative score.
TEST(SavedProgress, ScoreAndCountersSaturateAtTheirBound) {
    // The score starts 10 below the bound of 2,000,000,000: adding 7 still fits and gives
    // 1,999,999,997, and the next addition stops at the bound. Adding INT32_MAX to a full score
    // would come to 4,147,483,647, past what 32 bits hold, so the limit has to apply before the
    // sum can wrap.
    RunScene s;
    s.store().Set(keys::SavedScore, 1'999'999'990);
    s.store().Set(keys::RoundsPlayed, 1'999'999'999);
    s.store().Set(keys::AdCounter, 2'000'000'000);
    s.Build();
    EXPECT_EQ(s.gc().score, 1'999'999'990);
    s.gc().AddScore(7);
    EXPECT_EQ(s.gc().score, 1'999'999'997);
    s.gc().AddScore(GameController::kMaxLevel);
    EXPECT_EQ(s.gc().score, GameController::kMaxCount);
    s.gc().AddScore(INT32_MAX);
    EXPECT_EQ(s.gc().score, GameController::kMaxCount);
    // A new round takes the rounds from one below the bound exactly onto it, and leaves the ad
    // counter, already there, unchanged.
    s.gc().StartNewGame();
    EXPECT_EQ(s.gc().roundsPlayed, GameController::kMaxCount);
    EXPECT_EQ(s.gc().adCounter, GameController::kMaxCount);
    // The lower bound holds too: 5 - 9 would be -4 and becomes 0.
    EXPECT_EQ(GameController::AddCounted(5, -9), 0);
}

TEST(SavedProgress, LaunchCounterCyclesOneTwoThree) {
    // Read at launch -> written by the first run step. Out of range reads as 3: written as 1.
    const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 2}, {2, 3},
                                                    {3, 1}, {9, 1}, {-4, 1}};
    for (auto [read, written] : cases) {
        SCOPED_TRACE(read);
        RunScene s;
        s.store().Set(keys::OpenedGameCounter, read);
        // Launch goes past Build to the first run step, where the counter is written.
        s.Launch();
        EXPECT_EQ(s.store().Get(keys::OpenedGameCounter, -1), written);
    }
}

// The whole list of writes is compared, so a key that is extra, missing or out of order fails. The
// kept score comes first, as 0 unless it is to be saved; then the best of the mode being played,
// if beaten; then, outside endless mode, the level and a newly reached highest level; the three
// counters come last.
TEST(SavedProgress, EndOfRunSaveWritesInItsOrder) {
    struct Case {
        const char* name;
        bool endless;
        bool saveScore;
        // With endless on, the score is measured against bestEndless alone: 300 beats both 100 and
        // 10, yet BestScore is not written.
        int score, best, bestEndless, level, maxLevel;
        std::vector<std::string> writes;
    };
    const std::vector<Case> cases = {
        {"finish beating the best, first time at this level",
         false,
         true,
         120,
         100,
         0,
         4,
         3,
         {"SavedScore=120", "BestScore=120", "CurrentLevel=4", "MaxLevelReached=4", "AdCounter=6",
          "RoundsPlayed=7", "GemCount=8"}},
        {"game over, an older level",
         false,
         false,
         50,
         100,
         0,
         2,
         3,
         {"SavedScore=0", "CurrentLevel=2", "AdCounter=6", "RoundsPlayed=7", "GemCount=8"}},
        {"endless beating its best",
         true,
         false,
         300,
         100,
         10,
         1,
         3,
         {"SavedScore=0", "BestScore_Endless=300", "AdCounter=6", "RoundsPlayed=7", "GemCount=8"}},
        {"endless below its best",
         true,
         false,
         5,
         100,
         10,
         1,
         3,
         {"SavedScore=0", "AdCounter=6", "RoundsPlayed=7", "GemCount=8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunScene s;
        s.Launch();
        GameController& gc = s.gc();
        gc.endlessModeEnabled = c.endless;
        gc.score = c.score;
        gc.bestScore = c.best;
        gc.bestScore_endless = c.bestEndless;
        gc.currentLevel = c.level;
        gc.maxLevelReached = c.maxLevel;
        // Three different numbers, so counters written under each other's keys would show.
        gc.adCounter = 6;
        gc.roundsPlayed = 7;
        gc.gemCount = 8;
        // Attached after the launch, which keeps the launch counter's own write out of the list.
        WriteLog log(s.store());
        gc.SaveVariables(c.saveScore);
        EXPECT_EQ(log.writes, c.writes);
    }
}

// The expected scales follow 0.4 + 0.0375 x level up to level 8, 0.6 + 0.03 x level for 9 and 10,
// and 1 + 0.01 x level from 11, with level 80 held at the 1.45 of level 45. Given-up rounds
// multiply this by 0.8, 0.7 or 0.65: level 10 with two gives 0.9 x 0.7 = 0.63. A counter of 5 is
// cut to 3, but endless mode uses a flat 0.7 and leaves the counter as it is.
TEST(SavedProgress, StartingTimeScalePerLevelAndGivenUpRounds) {
    struct Case {
        int level;
        int counter;
        bool endless;
        float scale;
        int counterAfter;
    };
    const std::vector<Case> cases = {
        {1, 0, false, 0.4375f, 0}, {4, 0, false, 0.55f, 0},  {8, 0, false, 0.7f, 0},
        {9, 0, false, 0.87f, 0},   {10, 0, false, 0.9f, 0},  {11, 0, false, 1.11f, 0},
        {20, 0, false, 1.2f, 0},   {45, 0, false, 1.45f, 0}, {80, 0, false, 1.45f, 0},
        {1, 1, false, 0.35f, 1},   {10, 2, false, 0.63f, 2}, {10, 3, false, 0.585f, 3},
        {10, 5, false, 0.585f, 3}, {10, 5, true, 0.7f, 5},   {30, 0, true, 0.7f, 0},
    };
    // One scene serves all the cases, so each sets the level, the counter and the mode again; the
    // call itself may have changed the counter.
    RunScene s;
    s.Build();
    GameController& gc = s.gc();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " counter " << c.counter);
        gc.currentLevel = c.level;
        gc.gameOverCounter = c.counter;
        gc.endlessModeEnabled = c.endless;
        gc.SetLevelStartTimeScale();
        EXPECT_NEAR(s.scene.time().TimeScale(), c.scale, 1e-5);
        EXPECT_EQ(gc.gameOverCounter, c.counterAfter);
    }
}

// The lengths fit (2000 + 300 x level) x time scale, with the first factor capped at 8000 from
// level 20. Level 1 at 0.8 gives 2300 x 0.8 = 1840.
TEST(SavedProgress, LevelLengthUsesTheTimeScaleInForce) {
    struct Case {
        float timeScale;
        int level;
        float length;
    };
    const std::vector<Case> cases = {{1, 1, 2300},  {1, 10, 5000},   {1, 19, 7700},   {1, 20, 8000},
                                     {1, 35, 8000}, {0.8f, 1, 1840}, {0.8f, 20, 6400}};
    RunScene s;
    s.Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeScale << " level " << c.level);
        // The scale has to be set before the distance is worked out, since the length is computed
        // from the scale at that moment.
        s.scene.time().SetTimeScale(c.timeScale);
        s.gc().currentLevel = c.level;
        s.gc().SetDistanceToTravel();
        EXPECT_NEAR(s.gc().distanceToTravel, c.length, 0.01f);
    }
}

TEST(SavedProgress, EndlessModeScoresFromZeroAndEarnsPointsFaster) {
    RunScene s;
    s.store().Set(keys::SavedScore, 40);
    s.Build();
    GameController& gc = s.gc();
    gc.SetEndlessMode(false);
    EXPECT_EQ(gc.score, 40) << "level mode keeps the score";
    EXPECT_EQ(gc.distanceForOnePoint, 100);
    // Switching to endless drops the 40 points carried over and updates the label at once, without
    // a frame. Halving the distance for a point from 100 to 50 doubles the rate of scoring.
    gc.SetEndlessMode(true);
    EXPECT_EQ(gc.score, 0);
    EXPECT_EQ(LabelText(gc.scoreLabel), "0");
    EXPECT_EQ(gc.distanceForOnePoint, 50);
}

// Past a height of twice the width, both cameras widen by (height / width) / (16 / 9): 1950 / 900
// = 2.1667 gives 1.21875, a field of view of 73.125 instead of 60. At exactly 1:2 the factor is
// still 1, so it jumps rather than grows from there. A height of 0 also leaves the cameras
// unchanged.
TEST(SavedProgress, CamerasAreFittedOnlyToScreensNarrowerThanOneToTwo) {
    struct Case {
        int width, height;
        float factor;
    };
    const std::vector<Case> cases = {
        {540, 960, 1}, {500, 1000, 1}, {900, 1950, 1.21875f}, {300, 1000, 1.875f}, {540, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        RunScene s;
        // The screen size has to be in place before Build, because the cameras are checked
        // straight after it with no frame run.
        s.scene.screen().width = c.width;
        s.scene.screen().height = c.height;
        s.Build();
        EXPECT_NEAR(engine::Camera::Main(s.scene)->FieldOfView(), 60 * c.factor, 1e-4);
        EXPECT_NEAR(engine::Camera::Ui(s.scene)->OrthographicSize(), 5 * c.factor, 1e-5);
    }
}

} // namespace
} // namespace game
