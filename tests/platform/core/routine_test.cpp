/*
 * Drives coroutine routines hosted by a behaviour through frames stepped by hand, and checks when
 * they run, pause and end. Starting a routine runs its body at once up to the first wait; later
 * frames resume it, and the shared log records how far it got. A frame is 0.125 s by the fixed
 * clock, so the number of frames a test runs decides which waits are over. Guards held as routine
 * locals show, through a live count, that ending a routine destroys what it held.
 */
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

class Host : public Behaviour {};

// Counts how many are alive, to see that a stopped routine releases its locals.
struct Guard {
    explicit Guard(int& alive) : alive_(alive) { ++alive_; }
    ~Guard() { --alive_; }
    int& alive_;
};

struct RoutineFixture : ::testing::Test {
    Scene scene;
    FixedClock clock{0.125}; // exact in binary: waits land on known frames
    std::vector<std::string> log;
    // Uses scene, so it must stay declared after it: members are initialised in declaration order.
    Host& host = scene.Create("host").Add<Host>();

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.RunFrame(clock);
    }
};

Routine Steps(std::vector<std::string>& log, float wait) {
    log.push_back("start");
    co_await WaitSeconds(wait);
    log.push_back("waited");
    co_await NextFrame();
    log.push_back("next");
}

TEST_F(RoutineFixture, RunsAtOnceToItsFirstWaitThenResumesWhenTheWaitIsOver) {
    Frames(1);
    host.StartRoutine(Steps(log, 0.375f));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    Frames(2); // 0.25 s counted
    EXPECT_EQ(log.size(), 1u);
    Frames(1); // 0.375 s
    EXPECT_EQ(log.back(), "waited");
    Frames(1);
    EXPECT_EQ(log.back(), "next");
    EXPECT_EQ(scene.routines().Count(), 0u);
}

// The name is taken by value so that it is copied into the coroutine's frame: the temporary string
// built for the call is gone by the time the body resumes.
Routine Counts(std::vector<std::string>& log, std::string name, int steps) {
    for (int i = 1; i <= steps; ++i) {
        co_await NextFrame();
        log.push_back(name + std::to_string(i));
    }
}

TEST_F(RoutineFixture, RoutinesStartedWhereEndedOnesWereKeepTheirOwnLocals) {
    // Frames of ended routines are used again: routines alive together must never share one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Frames(1); // every round starts between two frames
        log.clear();
        host.StartRoutine(Counts(log, "a", 2));
        host.StartRoutine(Counts(log, "b", 3));
        host.StartRoutine(Steps(log, 0.125f));
        Frames(3);
        // Frame 1 logs a1, b1 and waited (the 0.125 s wait is one frame), frame 2 logs a2, b2 and
        // next, frame 3 only b3: within a frame, routines resume in the order they were started.
        EXPECT_EQ(log, (std::vector<std::string>{"start", "a1", "b1", "waited", "a2", "b2", "next",
                                                 "b3"}));
        EXPECT_EQ(scene.routines().Count(), 0u);
    }
}

TEST_F(RoutineFixture, TimeScaleZeroHoldsWaitsButNotFrameWaits) {
    scene.time().SetTimeScale(0);
    host.StartRoutine(Steps(log, 0.1f));
    Frames(50);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    scene.time().SetTimeScale(1);
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "waited", "next"}));
}

TEST_F(RoutineFixture, PausesWhileItsHostIsInactiveAndGoesOnAfter) {
    host.StartRoutine(Steps(log, 0.2f));
    host.object().SetActive(false);
    Frames(10);
    EXPECT_EQ(log.size(), 1u);
    host.object().SetActive(true);
    // Two frames give 0.25 s, enough for the 0.2 s wait. Had the ten inactive frames counted, the
    // first of these would log waited and the second next.
    Frames(2);
    EXPECT_EQ(log.back(), "waited");
}

Routine HoldsGuard(int& alive, std::vector<std::string>& log) {
    Guard g(alive);
    // 100 s is 800 frames here, more than any test runs, so the guard goes away only when the
    // routine is ended from outside.
    co_await WaitSeconds(100);
    log.push_back("never");
}

TEST_F(RoutineFixture, DestroyingTheHostEndsItsRoutinesAndReleasesWhatTheyHold) {
    int alive = 0;
    host.StartRoutine(HoldsGuard(alive, log));
    host.StartRoutine(HoldsGuard(alive, log));
    EXPECT_EQ(alive, 2);
    scene.Destroy(host.object());
    Frames(1);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(scene.routines().Count(), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutineFixture, StopEndsOneRoutineOnly) {
    int alive = 0;
    RoutineId a = host.StartRoutine(HoldsGuard(alive, log));
    RoutineId b = host.StartRoutine(HoldsGuard(alive, log));
    host.StopRoutine(a);
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(scene.routines().IsRunning(a));
    EXPECT_TRUE(scene.routines().IsRunning(b));
    host.StopRoutine(a); // twice is harmless
    host.StopAllRoutines();
    EXPECT_EQ(alive, 0);
}

class EndOfFrameProbe : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void AfterFrame() override { log->push_back("after"); }
};

Routine WaitsForEndOfFrame(std::vector<std::string>& log) {
    co_await EndOfFrame();
    log.push_back("end-of-frame");
}

TEST_F(RoutineFixture, EndOfFrameWaitResumesAfterTheAfterFrameSteps) {
    auto& probe = host.object().Add<EndOfFrameProbe>();
    probe.log = &log;
    host.StartRoutine(WaitsForEndOfFrame(log));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"after", "end-of-frame"}));
}

Routine StopsItself(Behaviour& b, RoutineId& self, std::vector<std::string>& log) {
    co_await NextFrame();
    // Stopping the running routine does not cut it off here: the next line still runs, and the
    // co_await after it is where the routine ends.
    b.StopRoutine(self);
    log.push_back("after stop");
    co_await NextFrame();
    log.push_back("never");
}

TEST_F(RoutineFixture, ARoutineStoppingItselfEndsAtItsNextWait) {
    RoutineId id;
    // The routine holds id by reference and reads it only after its first wait, since its body
    // starts before this assignment has stored the id.
    id = host.StartRoutine(StopsItself(host, id, log));
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"after stop"}));
    EXPECT_EQ(scene.routines().Count(), 0u);
}

} // namespace
} // namespace engine
