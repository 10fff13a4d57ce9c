// Drops as the bot plays them on the shipped track: every touch-down of the ball, and every
// frame it rolls, has a floor tile under it, at any level and in endless mode; the watch itself
// tells a landing on nothing from one on a floor.
#include "run_fixture.h"

#include "run/landing_watch.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using runtest::RunScene;

struct Played {
    int landings = 0, offFloor = 0, finishes = 0;
    std::string firstMiss;
};

// The bot plays from the launch, never missing, for `seconds` of real time at 60 frames per
// second (as the game asks for), starting rounds by itself.
Played PlayWatched(RunScene& s, int level, bool endless, double seconds) {
    s.clock.step = 1.0 / 60;
    s.Build();
    RunOptions options;
    options.start = options.autoplay = true;
    options.level = level;
    options.endless = endless;
    options.seed = 11;
    EXPECT_EQ(ConfigureRun(s.scene, options), "");
    LandingWatch watch;
    Played played;
    bool finishing = false;
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        s.Frame();
        watch.AfterFrame(s.gc());
        if (s.gc().didFinish && !finishing) ++played.finishes;
        finishing = s.gc().didFinish;
    }
    played.landings = watch.Landings();
    played.offFloor = watch.OffFloor();
    played.firstMiss = watch.FirstMiss();
    return played;
}

TEST(Landing, EveryDropOfTheBotsRunsLandsOnAFloor) {
    struct Case {
        int level;
        bool endless;
        double seconds;
    } cases[] = {
        {1, false, 60},  // the slowest levels: the first runs laid out at start-up and by resets
        {8, false, 60},  // the last of the gently rising start speeds
        {25, false, 60}, // near the top start speed
        {0, true, 150},  // endless from its start speed, past its top one at 90 s, segments growing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endless ? "endless" : "level " + std::to_string(c.level));
        RunScene s(5 + static_cast<uint64_t>(c.level));
        Played p = PlayWatched(s, c.level, c.endless, c.seconds);
        EXPECT_GE(p.landings, 8) << "drops were made";
        if (!c.endless) {
            EXPECT_GE(p.finishes, 2) << "levels were played through";
        }
        EXPECT_EQ(p.offFloor, 0) << p.firstMiss;
    }
}

// The watch on a drop forced onto a floor moved out of the way: the touch-down and the rolling
// after it are on nothing.
TEST(Landing, TheWatchTellsALandingOnNothing) {
    RunScene s(3);
    s.clock.step = 1.0 / 60;
    s.Launch();
    GameController& g = s.gc();
    for (engine::Handle h : g.obstacleList)
        s.scene.Destroy(h); // nothing to crash into on the way to the first drop
    g.obstacleList.clear();
    ASSERT_FALSE(g.jumpList.empty()) << "the opening holds a drop";
    g.StartNewGame();
    LandingWatch watch;
    bool moved = false;
    for (int frame = 0; frame < 60 * 30 && watch.Landings() == 0; ++frame) {
        s.Frame();
        // Once the drop is under way, its new floor goes 100 up, out from under the ball.
        if (!moved && g.ballYDestination < 0) {
            engine::Object& tile = *g.floorList.at(1).Get(); // the floor it drops onto
            engine::Vec3 p = tile.Position();
            tile.SetPosition({p.x, p.y + 100, p.z});
            moved = true;
        }
        watch.AfterFrame(g);
    }
    ASSERT_TRUE(moved);
    EXPECT_GE(watch.Landings(), 1);
    EXPECT_GE(watch.OffFloor(), 1);
    EXPECT_NE(watch.FirstMiss().find("a landing on nothing"), std::string::npos)
        << watch.FirstMiss();
}

} // namespace
} // namespace game
