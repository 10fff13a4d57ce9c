// The window's event pump, fed with synthetic SDL events on the offscreen driver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include "gl_target.h"

namespace engine {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Window::Options options;
        options.fallbackDpi = 123;
        std::string error;
        window = Window::Create(options, error);
        if (!window) GTEST_SKIP() << "no OpenGL window can be made here: " << error;
        window->PollEvents(); // drop what the system queued while opening
    }

    static void Push(SDL_Event e) { SDL_PushEvent(&e); }

    static SDL_Event MouseButton(Uint32 type, Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    static SDL_Event KeyDown(SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        return e;
    }

    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, OpensPortraitAndFallsBackToTheGivenDpi) {
    EXPECT_EQ(window->DrawableSize().x, 540);
    EXPECT_EQ(window->DrawableSize().y, 960);
    EXPECT_EQ(window->Dpi(), 123); // the offscreen display reports none
    EXPECT_FALSE(window->VsyncPaces());
}

TEST_F(WindowTest, ATouchArrivesOnceAtItsDrawablePosition) {
    // SDL's copy of the touch as a mouse click comes first here: it must be ignored.
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 10, 10));
    Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    const FrameInput& in = window->PollEvents();
    EXPECT_TRUE(in.pointerWentDown);
    EXPECT_EQ(in.pointerDownPosition, (Vec2{270, 240}));
    EXPECT_TRUE(in.pointerHeld);

    Push(MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 10, 10));
    Push(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
    const FrameInput& next = window->PollEvents();
    EXPECT_FALSE(next.pointerWentDown);
    EXPECT_TRUE(next.pointerHeld);
    EXPECT_EQ(next.pointerPosition, (Vec2{135, 480}));
    Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    EXPECT_FALSE(window->PollEvents().pointerHeld);
}

TEST_F(WindowTest, OnlyTheFirstFingerIsThePrimaryPointer) {
    Push(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
    window->PollEvents();
    Push(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    EXPECT_FALSE(window->PollEvents().pointerWentDown);
    Push(Finger(SDL_FINGERUP, 1, 0.1f, 0.1f));
    Push(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    const FrameInput& in = window->PollEvents();
    EXPECT_TRUE(in.pointerWentDown);
    EXPECT_EQ(in.pointerDownPosition, (Vec2{270, 480}));
}

TEST_F(WindowTest, MouseClicksAreThePointerAndLastOneFrame) {
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 100, 200));
    const FrameInput& in = window->PollEvents();
    EXPECT_TRUE(in.pointerWentDown);
    EXPECT_EQ(in.pointerDownPosition, (Vec2{100, 200}));
    EXPECT_FALSE(window->PollEvents().pointerWentDown);
}

TEST_F(WindowTest, KeysWentDownOncePerPressWithoutRepeats) {
    Push(KeyDown(SDLK_RIGHT));
    Push(KeyDown(SDLK_SPACE));
    Push(KeyDown(SDLK_a));
    const FrameInput& in = window->PollEvents();
    EXPECT_TRUE(in.KeyWentDown(Key::RightArrow));
    EXPECT_TRUE(in.KeyWentDown(Key::Space));
    EXPECT_FALSE(in.KeyWentDown(Key::Escape));
    Push(KeyDown(SDLK_RIGHT, 1)); // held key auto-repeat
    Push(KeyDown(SDLK_ESCAPE));
    const FrameInput& next = window->PollEvents();
    EXPECT_FALSE(next.KeyWentDown(Key::RightArrow));
    EXPECT_TRUE(next.KeyWentDown(Key::Escape));
}

TEST_F(WindowTest, FocusAndQuitArriveAsFlags) {
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    const FrameInput& in = window->PollEvents();
    EXPECT_TRUE(in.focusLost);
    EXPECT_FALSE(in.focusGained);
    EXPECT_TRUE(in.quitRequested);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    const FrameInput& next = window->PollEvents();
    EXPECT_TRUE(next.focusGained);
    EXPECT_FALSE(next.quitRequested);
}

// In front reads false for a batch in which the window went away and came back, so a browser
// tab that got no frames while hidden still holds the game once; the next batch reads true.
TEST_F(WindowTest, AwayAndBackInOneBatchReadsAsAwayOnce) {
    const Uint8 cases[][2] = {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                              {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                              {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
    for (const auto& [away, back] : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = away;
        Push(e);
        e.window.event = back;
        Push(e);
        EXPECT_FALSE(window->PollEvents().inFront) << int(away);
        EXPECT_TRUE(window->PollEvents().inFront) << int(away);
    }
    SDL_Event hidden{};
    hidden.type = SDL_WINDOWEVENT;
    hidden.window.event = SDL_WINDOWEVENT_HIDDEN;
    Push(hidden);
    EXPECT_FALSE(window->PollEvents().inFront);
    EXPECT_FALSE(window->PollEvents().inFront) << "hidden stays away until shown";
    hidden.window.event = SDL_WINDOWEVENT_SHOWN;
    Push(hidden);
    EXPECT_TRUE(window->PollEvents().inFront);
}

TEST_F(WindowTest, ResizingChangesTheDrawableSize) {
    SDL_SetWindowSize(window->Handle(), 300, 400);
    const FrameInput& in = window->PollEvents();
    EXPECT_TRUE(in.resized);
    EXPECT_EQ(window->DrawableSize(), (Vec2{300, 400}));
}

TEST_F(WindowTest, PaceFrameHoldsTheLoopToSixtyFramesPerSecond) {
    // Timed from before the call that starts the schedule: a test thread held up right after
    // that call must not count against the loop.
    auto start = std::chrono::steady_clock::now();
    window->PaceFrame(); // the schedule starts from here
    for (int i = 0; i < 6; ++i)
        window->PaceFrame();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Sleeping never ends early, and a late frame only restarts the schedule from its own later
    // time: six paced frames after the first cannot pass in less than five periods.
    EXPECT_GE(took.count(), 5.0 / 60);
}

} // namespace
} // namespace engine
