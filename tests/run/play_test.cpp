// Whole rounds played headless: the autoplay bot, rounds that start by themselves, the run's
// entry point and its checks of the scene, and replaying a seed.
#include "run_fixture.h"

#include "run/autoplay.h"
#include "run/player.h"
#include "run/round_starter.h"
#include "run/run_validation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game {
namespace {

using runtest::RunScene;

// Reduces each "state" trace line to its event name. The prefix "state what=" is 11 characters
// long, so "state what=round_start level=9 endless=false" gives "round_start". A line with no
// further space is taken to its end, because substr clamps an oversized count.
std::vector<std::string> States(const RunScene& s) {
    std::vector<std::string> out;
    for (const std::string& line : s.trace.Of("state"))
        out.push_back(line.substr(11, line.find(' ', 11) - 11));
    return out;
}

TEST(Play, OneSeedPlaysTheSameRunsFrameForFrame) {
    // Each call builds its own scene and returns a copy of the trace, so nothing carries over
    // between runs except the seed.
    auto play = [](uint64_t seed) {
        RunScene s(seed);
        s.Build();
        RunOptions options;
        options.start = options.autoplay = true;
        options.autoplayMiss = 0.3;
        options.seed = seed;
        // EXPECT rather than ASSERT: a failed ASSERT returns without a value, which a lambda
        // returning the trace cannot do.
        EXPECT_EQ(ConfigureRun(s.scene, options), "");
        // The scene steps 1/64 s a frame, so this is 90 seconds of play.
        s.Frame(64 * 90);
        return s.trace.lines;
    };
    std::vector<std::string> a = play(5), b = play(5), c = play(6);
    // Guards the comparison below: two nearly empty traces would also be equal.
    EXPECT_GT(a.size(), 200u);
    EXPECT_FALSE(a.empty() ||
                 std::count_if(a.begin(), a.end(),
                               [](auto& l) { return l.starts_with("state what=crash"); }) == 0)
        << "crashes happen with missed taps";
    EXPECT_EQ(a, b);
    // A different seed must change the trace, or the equality above would hold even if the seed
    // were ignored.
    EXPECT_NE(a, c);
}

TEST(Play, TheBotFinishesLevelsWhenItMissesNothing) {
    for (int level : {1, 12, 40}) {
        SCOPED_TRACE(level);
        RunScene s(level);
        s.Build();
        RunOptions options;
        options.start = options.autoplay = true;
        options.level = level;
        ASSERT_EQ(ConfigureRun(s.scene, options), "");
        // Two finishes are awaited, so the round after the first one must also start and be
        // completed without help. The limit is 400 seconds of frames.
        ASSERT_TRUE(s.FrameUntil([&s] { return s.trace.Of("state", "what=finish").size() >= 2; },
                                 64 * 400));
        EXPECT_TRUE(s.trace.Of("state", "what=crash").empty());
        // Each finish moves the run on one level, and the second has already counted when the wait
        // ends: starting at 12 leaves 14.
        EXPECT_EQ(s.gc().currentLevel, level + 2);
        EXPECT_GT(s.trace.Of("tap").size(), 5u);
    }
}

TEST(Play, MissedTapsCrashAndTheNextRoundStartsByItself) {
    RunScene s;
    s.Build();
    RunOptions options;
    options.start = options.autoplay = true;
    options.autoplayMiss = 1; // never taps
    ASSERT_EQ(ConfigureRun(s.scene, options), "");
    // The wait stops at the third start, so the list below ends there; any other state event in
    // between would break the exact match.
    ASSERT_TRUE(s.FrameUntil([&s] { return s.trace.Of("state", "what=round_start").size() >= 3; }));
    const std::vector<std::string> expected = {"round_start", "crash",       "game_over",
                                               "reset",       "round_start", "crash",
                                               "game_over",   "reset",       "round_start"};
    EXPECT_EQ(States(s), expected);
    EXPECT_TRUE(s.trace.Of("tap").empty());
    EXPECT_EQ(s.gc().gameOverCounter, 2) << "given up twice: the rounds start slower";
}

TEST(Play, OptionsChooseWhatTheFirstRoundPlays) {
    {
        RunScene s;
        s.Build();
        RunOptions options;
        options.level = 7;
        ASSERT_EQ(ConfigureRun(s.scene, options), "");
        s.Frame();
        EXPECT_EQ(s.gc().currentLevel, 7);
        // Level 7 gives 7 / 20 * 0.75 + 0.25 = 0.5125 of 8000, which is 4100.
        EXPECT_NEAR(s.gc().distanceToTravel, 8000 * (7 / 20.0f * 0.75f + 0.25f), 0.01f);
        EXPECT_FALSE(s.scene.Find("Autoplay")) << "no bot unless asked";
        EXPECT_FALSE(s.scene.Find("RoundStarter"));
    }
    {
        RunScene s;
        s.Build();
        s.gc().score = 12;
        RunOptions options;
        options.endless = options.start = true;
        ASSERT_EQ(ConfigureRun(s.scene, options), "");
        s.Frame(64 * 30);
        EXPECT_TRUE(s.gc().endlessModeEnabled);
        EXPECT_EQ(s.gc().currentLevel, 1);
        EXPECT_FALSE(s.gc().didBuildFinish);
        auto starts = s.trace.Of("state", "what=round_start");
        // Stops here when no round started, since starts[0] would then read past the end.
        ASSERT_FALSE(starts.empty());
        // Looks at the first start only, so the options must be in force before any round begins,
        // not from the next reset on.
        EXPECT_NE(starts[0].find("level=1 endless=true"), std::string::npos) << starts[0];
    }
}

TEST(Play, BadOptionsAndUnusableScenesAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        // Spoils either the built scene or the options, so both kinds of refusal go through the
        // same checks.
        std::function<void(RunScene&, RunOptions&)> spoil;
        const char* message; // a part of the message
    };
    const std::vector<Case> cases = {
        {"miss above 1", [](RunScene&, RunOptions& o) { o.autoplayMiss = 1.5; }, "--autoplay-miss"},
        {"miss below 0", [](RunScene&, RunOptions& o) { o.autoplayMiss = -0.1; },
         "--autoplay-miss"},
        {"negative level", [](RunScene&, RunOptions& o) { o.level = -2; }, "--level"},
        {"level and endless", [](RunScene&, RunOptions& o) { o.level = 3, o.endless = true; },
         "exclude"},
        {"no themes", [](RunScene& s, RunOptions&) { s.gc().colorPackages.clear(); },
         "colorPackages is empty"},
        {"no texts", [](RunScene& s, RunOptions&) { s.gc().encouragingString.clear(); },
         "encouragingString is empty"},
        {"ball without effects",
         [](RunScene& s, RunOptions&) { s.ball().Get<Player>()->particles.clear(); },
         "particles is empty"},
        {"more effects than colours",
         [](RunScene& s, RunOptions&) { s.gc().powerLevelColors.resize(3); },
         "particles has 7 effects but the run controller's powerLevelColors only 3"},
        {"no floor template", [](RunScene& s, RunOptions&) { s.gc().floorTemplate = nullptr; },
         "floorTemplate names no template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunScene s;
        s.Build();
        RunOptions options;
        // Asks for the bot so that its absence afterwards means something: a refused configuration
        // must not have added it.
        options.autoplay = true;
        c.spoil(s, options);
        std::string error = ConfigureRun(s.scene, options);
        // An empty error fails here too, so a case that is wrongly accepted is caught.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(s.scene.Find("Autoplay")) << "nothing is changed";
    }
    // The control: an unspoilt scene passes, so the scene refusals above come from what each case
    // spoiled.
    RunScene fine;
    fine.Build();
    EXPECT_EQ(ValidateRunScene(fine.scene), "");
}

TEST(Play, TheTraceCarriesTheRunsDistance) {
    RunScene s;
    s.Build();
    EXPECT_EQ(CurrentDistance(s.scene), 0);
    // The first frame lays out the track that the round then plays.
    s.Frame();
    s.gc().StartNewGame();
    s.Frame(64);
    EXPECT_GT(s.gc().distanceTravelled, 0);
    // Exact equality, as the trace must report the controller's own value and not a rounded or
    // separately summed one.
    EXPECT_EQ(CurrentDistance(s.scene), s.gc().distanceTravelled);
    engine::Scene other;
    EXPECT_EQ(CurrentDistance(other), 0) << "another scene has no run controller";
}

} // namespace
} // namespace game
