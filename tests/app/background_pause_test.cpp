// The window's loop while the game is in the background: the shipped game in a real window (the
// offscreen driver), its focus taken away by window events, and a clock whose wall time the test
// moves, so ten seconds away take no ten seconds of the test.
#include "ads/ad_controller.h"
#include "app/background_pause.h"
#include "app/window_runner.h"
#include "run/game_controller.h"
#include "support/game_scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace app {
namespace {

void PushWindowEvent(SDL_Window* window, Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = what;
    SDL_PushEvent(&event);
}

void PushTap(SDL_Window* window, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

struct FrameSeen {
    uint64_t frame;
    float delta;
    double realTime;
    float distance;
};

// What one window run saw, frame by frame, around ten seconds away at frame kAwayAt.
struct AwayRun {
    static constexpr long kAwayAt = 40;
    std::vector<FrameSeen> seen;
    uint64_t framesWhenAway = 0, framesWhenBack = 0, framesAtEnd = 0;
    bool overlayWhileBack = false, overlayAtEnd = false;
    bool leftBefore = false, leftAfter = false;
    double realTimeAtEnd = 0;
    float adPlayClock = 0;
    int code = -1;
    std::string error;
};

// How the game goes away and comes back.
enum class Away {
    Focus,     // the window loses focus, and gains it back 0.3 s later
    TabHidden, // hidden and shown again, both seen by one batch of events (a browser tab that
               // got no frames while hidden)
};

// Runs 90 frames of the shipped game in a window; with `midRound` a round starts at frame 5.
// At frame kAwayAt the game goes away; 0.3 s later (and ten seconds later on the game's wall
// clock) it is back, and 0.3 s after that the player taps.
AwayRun PlayAway(bool midRound, Away how = Away::Focus) {
    AwayRun r;
    game::test::GameScene s;
    s.Load();
    std::atomic<double> now{1000};
    engine::SteadyClock clock([&] { return now.load(); });
    WindowRunConfig config;
    config.frames = 90;
    OpenWindow open = OpenWindowed(config, r.error);
    if (!open.window) return r;
    SDL_Window* window = open.window->Handle();
    std::atomic<uint64_t> lastFrame{0};
    game::GameController* gc = game::GameController::gameCInstance;
    engine::Object* overlay = s.scene.Find(BackgroundPause::kOverlayName);
    std::thread away;
    auto beforeFrame = [&](long frame) {
        r.seen.push_back({s.scene.Frame(), s.scene.time().UnscaledDeltaTime(),
                          s.scene.time().RealTimeSinceStartup(), gc->distanceTravelled});
        lastFrame = s.scene.Frame();
        now = now + 1.0 / 64; // every frame takes 1/64 s of wall time
        if (frame == 5 && midRound) gc->StartNewGame();
        if (frame != AwayRun::kAwayAt) return;
        r.leftBefore = gc->playerIsLeft;
        if (how == Away::TabHidden) {
            PushWindowEvent(window, SDL_WINDOWEVENT_HIDDEN);
            PushWindowEvent(window, SDL_WINDOWEVENT_SHOWN);
        } else {
            PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
        }
        away = std::thread([&] {
            using namespace std::chrono_literals;
            std::this_thread::sleep_for(300ms);
            r.framesWhenAway = lastFrame;
            now = now + 10; // ten seconds in another app
            if (how == Away::Focus) PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
            std::this_thread::sleep_for(300ms);
            // The main thread sleeps on the window's events here, or plays on (no round).
            r.framesWhenBack = lastFrame;
            r.overlayWhileBack = overlay && overlay->ActiveSelf();
            PushTap(window, 270, 700);
        });
    };
    r.code = RunWindowed(open, s.scene, clock, config, beforeFrame, r.error);
    if (away.joinable()) away.join();
    r.framesAtEnd = s.scene.Frame();
    r.overlayAtEnd = overlay && overlay->ActiveSelf();
    r.leftAfter = gc->playerIsLeft;
    r.realTimeAtEnd = s.scene.time().RealTimeSinceStartup();
    if (game::AdController* ads = game::AdController::adControllerInstance) {
        ads->StopCountingRoundTime();
        r.adPlayClock = ads->timeCounter;
    }
    return r;
}

// Checks that hold whether or not a round was in progress: no frame ran away, every frame
// asked for was played, the first frame back had a normal frame's delta, and neither the real
// time since start-up (the play-time counter's clock) nor the ad pacing's play clock counted
// the time away.
void ExpectTheTimeAwayForgotten(const AwayRun& r) {
    EXPECT_EQ(r.framesWhenAway, static_cast<uint64_t>(AwayRun::kAwayAt - 1));
    EXPECT_EQ(r.framesAtEnd, 90u);
    // seen[k] is what frame k left behind: frame kAwayAt was the last before, the next the
    // first after the return.
    ASSERT_GT(r.seen.size(), static_cast<size_t>(AwayRun::kAwayAt + 1));
    EXPECT_EQ(r.seen[AwayRun::kAwayAt + 1].frame, r.seen[AwayRun::kAwayAt].frame + 1);
    EXPECT_NEAR(r.seen[AwayRun::kAwayAt + 1].delta, 1.0 / engine::Time::kTargetFrameRate, 1e-6);
    for (const FrameSeen& f : r.seen)
        EXPECT_LE(f.delta, 1.0 / 60 + 1e-6) << "frame " << f.frame;
    EXPECT_LT(r.realTimeAtEnd, 5.0);
    EXPECT_LT(r.adPlayClock, 5.0f);
}

TEST(BackgroundPause, AwayMidRoundTheRoundWaitsBehindTheOverlayWhereItStood) {
    AwayRun r = PlayAway(true);
    ASSERT_EQ(r.code, 0) << r.error;
    ExpectTheTimeAwayForgotten(r);
    // Back in front, the round waited for the tap: no frame ran behind the overlay.
    EXPECT_EQ(r.framesWhenBack, r.framesWhenAway);
    EXPECT_TRUE(r.overlayWhileBack);
    EXPECT_FALSE(r.overlayAtEnd);
    // The track went on from where it stood: one frame's distance, not ten seconds' (nor a
    // clamped stall's).
    const FrameSeen& before = r.seen[AwayRun::kAwayAt];
    const FrameSeen& after = r.seen[AwayRun::kAwayAt + 1];
    float oneFrame = before.distance - r.seen[AwayRun::kAwayAt - 1].distance;
    EXPECT_GT(oneFrame, 0) << "the round was running";
    EXPECT_LT(after.distance - before.distance, 2 * oneFrame);
    // The tap that ended the pause was the overlay's, not a lane switch.
    EXPECT_EQ(r.leftAfter, r.leftBefore);
}

TEST(BackgroundPause, ATabHiddenAndShownInOneBatchStillHoldsTheRoundBehindTheOverlay) {
    AwayRun r = PlayAway(true, Away::TabHidden);
    ASSERT_EQ(r.code, 0) << r.error;
    ExpectTheTimeAwayForgotten(r);
    EXPECT_EQ(r.framesWhenBack, r.framesWhenAway);
    EXPECT_TRUE(r.overlayWhileBack);
    EXPECT_FALSE(r.overlayAtEnd);
    EXPECT_EQ(r.leftAfter, r.leftBefore);
}

TEST(BackgroundPause, AwayOnTheMenuTheGameGoesOnAtOnceWithNoOverlay) {
    AwayRun r = PlayAway(false);
    ASSERT_EQ(r.code, 0) << r.error;
    ExpectTheTimeAwayForgotten(r);
    EXPECT_GT(r.framesWhenBack, r.framesWhenAway);
    EXPECT_FALSE(r.overlayWhileBack);
}

} // namespace
} // namespace app
