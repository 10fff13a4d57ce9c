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

TEST(BackgroundPause, AwayMidRoundNoFrameRunsAndTheRoundComesBackWhereItWas) {
    game::test::GameScene s;
    s.Load();
    std::atomic<double> now{1000};
    engine::SteadyClock clock([&] { return now.load(); });
    WindowRunConfig config;
    config.frames = 90;
    std::string error;
    OpenWindow open = OpenWindowed(config, error);
    ASSERT_TRUE(open.window) << error;
    SDL_Window* window = open.window->Handle();

    constexpr long kAwayAt = 40;
    std::vector<FrameSeen> seen;
    std::atomic<uint64_t> lastFrame{0};
    uint64_t framesWhenAway = 0, framesWhenBack = 0, framesBeforeTap = 0;
    bool overlayWhileWaiting = false;
    bool leftBefore = false;
    game::GameController* gc = game::GameController::gameCInstance;
    engine::Object* overlay = s.scene.Find(BackgroundPause::kOverlayName);
    ASSERT_NE(overlay, nullptr);
    std::thread away;
    auto beforeFrame = [&](long frame) {
        seen.push_back({s.scene.Frame(), s.scene.time().UnscaledDeltaTime(),
                        s.scene.time().RealTimeSinceStartup(), gc->distanceTravelled});
        lastFrame = s.scene.Frame();
        now = now + 1.0 / 64; // every frame takes 1/64 s of wall time
        if (frame == 5) gc->StartNewGame();
        if (frame != kAwayAt) return;
        leftBefore = gc->playerIsLeft;
        PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
        away = std::thread([&] {
            using namespace std::chrono_literals;
            std::this_thread::sleep_for(300ms);
            framesWhenAway = lastFrame;
            now = now + 10; // ten seconds in another app
            PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
            std::this_thread::sleep_for(300ms);
            framesWhenBack = lastFrame;
            overlayWhileWaiting = overlay->ActiveSelf();
            framesBeforeTap = lastFrame;
            PushTap(window, 270, 700);
        });
    };
    int code = RunWindowed(open, s.scene, clock, config, beforeFrame, error);
    away.join();
    ASSERT_EQ(code, 0) << error;

    // No frame ran away nor behind the overlay, and the loop played every frame it was asked for.
    EXPECT_EQ(framesWhenAway, static_cast<uint64_t>(kAwayAt - 1));
    EXPECT_EQ(framesWhenBack, framesWhenAway);
    EXPECT_EQ(framesBeforeTap, framesWhenAway);
    EXPECT_EQ(s.scene.Frame(), static_cast<uint64_t>(config.frames));
    EXPECT_TRUE(overlayWhileWaiting);
    EXPECT_FALSE(overlay->ActiveSelf());
    // The frame after the return had a normal frame's delta, and the track went on from where
    // it stood: one frame's distance, not ten seconds' (nor a clamped stall's).
    // seen[k] is what frame k left behind: frame kAwayAt was the last before, the next the first
    // after the return.
    ASSERT_GT(seen.size(), static_cast<size_t>(kAwayAt + 1));
    const FrameSeen& before = seen[kAwayAt];
    const FrameSeen& after = seen[kAwayAt + 1];
    EXPECT_EQ(after.frame, before.frame + 1);
    EXPECT_NEAR(after.delta, 1.0 / engine::Time::kTargetFrameRate, 1e-6);
    float oneFrame = before.distance - seen[kAwayAt - 1].distance;
    EXPECT_GT(oneFrame, 0) << "the round was running";
    EXPECT_LT(after.distance - before.distance, 2 * oneFrame);
    for (const FrameSeen& f : seen)
        EXPECT_LE(f.delta, 1.0 / 60 + 1e-6) << "frame " << f.frame;
    // Neither the real time since start-up (the play-time counter's) nor the ad pacing's play
    // clock counted the time away.
    EXPECT_LT(s.scene.time().RealTimeSinceStartup(), 5.0);
    game::AdController* ads = game::AdController::adControllerInstance;
    ASSERT_NE(ads, nullptr);
    ads->StopCountingRoundTime();
    EXPECT_LT(ads->timeCounter, 5.0f);
    // The tap that ended the pause was the overlay's, not a lane switch.
    EXPECT_EQ(gc->playerIsLeft, leftBefore);
}

} // namespace
} // namespace app
