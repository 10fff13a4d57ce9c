// The frames of a real round that make and remove nothing allocate nothing, with the saved state
// and the analytics log in a data dir as the game keeps them: the play-time count saved every
// ten seconds and its milestone event included.
#include "platform/core/tweens.h"
#include "platform/store/store.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "services/analytics.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "support/allocation_counter.h"
#include "support/game_scene.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace game {
namespace {

#if ENGINE_COUNTS_ALLOCATIONS

// Counts the objects made and removed, to tell frames that create something from those that
// do not.
class PlaceCounter final : public engine::SceneObserver {
public:
    void Instantiated(engine::Object&, std::string_view) override { ++changes; }
    void Destroyed(engine::Object&) override { ++changes; }
    long long changes = 0;
};

// A quiet frame makes and removes nothing, and follows a frame that did neither (objects made in
// a frame get their first-run step in the next).
struct QuietFrame {
    uint64_t frame;
    long long allocations;
};

bool Contains(const std::vector<uint64_t>& frames, uint64_t frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

TEST(QuietFrames, AllocateNothingThroughPlayTimeSavesAMilestoneAndTheBusiestStretch) {
    engine::test::TempDir dir;
    // Twenty seconds short of the five-minute milestone, from an earlier launch.
    engine::Store::Open(dir.Path())->Set(keys::TotalPlayTime, 280.0f);
    test::GameSceneOptions options; // the round bench_run_frame measures
    options.seed = 7;
    options.frameSeconds = 1.0 / 60;
    options.store = engine::Store::Open(dir.Path());
    test::GameScene s(std::move(options));
    InstallDesktopAnalytics(s.scene, dir.Path());
    PlaceCounter places;
    s.scene.SetObserver(&places);
    s.Load();
    RunOptions run;
    run.start = run.autoplay = true;
    run.endless = true; // the bot misses nothing: one round all along
    run.seed = 7;
    ASSERT_EQ(ConfigureRun(s.scene, run), "");
    s.Seconds(5); // the round under way, the network time answered

    // Four minutes: the play time saved every ten seconds, its milestone, and the stretch where
    // the most tweens run at once.
    constexpr int kFrames = 60 * 240;
    std::vector<QuietFrame> quiet;
    std::vector<uint64_t> playTimeSaves, milestoneSaves;
    quiet.reserve(kFrames);
    playTimeSaves.reserve(64);
    milestoneSaves.reserve(64);
    SavedState(s.scene).SetWriteListener([&](std::string_view key, const engine::StoredValue&) {
        if (key == keys::TotalPlayTime.name) playTimeSaves.push_back(s.scene.Frame());
        if (key == keys::DidSend5MinPlayTime.name) milestoneSaves.push_back(s.scene.Frame());
    });
    size_t peakTweens = 0;
    bool lastChanged = true;
    for (int i = 0; i < kFrames; ++i) {
        long long changesBefore = places.changes, before = engine::testing::AllocationCount();
        s.Frames(1);
        long long allocations = engine::testing::AllocationCount() - before;
        bool changed = places.changes != changesBefore;
        if (!changed && !lastChanged) quiet.push_back({s.scene.Frame(), allocations});
        lastChanged = changed;
        peakTweens = std::max(peakTweens, s.scene.tweens().Count());
    }
    SavedState(s.scene).SetWriteListener({});

    ASSERT_FALSE(GameController::gameCInstance->gameOver) << "the frames were not one round";
    std::vector<uint64_t> quietFrames;
    for (const QuietFrame& q : quiet) {
        EXPECT_EQ(q.allocations, 0) << "frame " << q.frame;
        quietFrames.push_back(q.frame);
    }
    // The frames that matter were among those counted.
    ASSERT_EQ(milestoneSaves.size(), 1u);
    EXPECT_TRUE(Contains(quietFrames, milestoneSaves[0])) << "frame " << milestoneSaves[0];
    int quietSaves = 0;
    for (uint64_t frame : playTimeSaves)
        quietSaves += Contains(quietFrames, frame);
    EXPECT_GE(quietSaves, 12) << playTimeSaves.size() << " saves";
    EXPECT_GT(quiet.size(), kFrames / 2u);
    EXPECT_GT(peakTweens, 80u) << "the busiest stretch was not reached";
    // And they were written: the milestone is in the analytics log.
    std::ifstream log(dir.Path() / "analytics.jsonl");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(R"("name":"Played5Minutes","value":0,"parameters":null})"),
              std::string::npos)
        << text;
}

#endif

} // namespace
} // namespace game
