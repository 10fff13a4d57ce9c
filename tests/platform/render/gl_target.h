#pragma once
// A real window and renderer on SDL's offscreen driver for tests that draw. Skips the test
// (with the reason) only when no OpenGL context of any kind can be made on this machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/gl_api.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace engine::testing {

struct GlTarget {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string skipReason; // set when no context at all could be made

    explicit GlTarget(GraphicsApi api, Renderer::Options options = Renderer::Options{}) {
        // Draw without a display unless the developer picked a video driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Window::Options w;
        w.api = api;
        std::string error;
        window = Window::Create(w, error);
        if (!window) {
            std::string anyError;
            w.api = GraphicsApi::Auto;
            if (!Window::Create(w, anyError)) {
                skipReason = "no OpenGL context can be made here: " + anyError;
                return;
            }
            ADD_FAILURE() << "no window for the requested API: " << error;
            return;
        }
        renderer = Renderer::Create(*window, options, error);
        if (!renderer) ADD_FAILURE() << "renderer failed: " << error;
    }

    bool Ready() const { return renderer != nullptr; }
};

// A software-drawn window of the given size and its renderer, for tests that draw at a phone's
// shape. Empty when both opened; otherwise why no window can be made here (the caller skips).
// A window without a renderer is a test failure.
inline std::string OpenSoftwareWindow(int width, int height, std::unique_ptr<Window>& window,
                                      std::unique_ptr<Renderer>& renderer) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Window::Options w;
    w.width = width;
    w.height = height;
    std::string error;
    window = Window::Create(w, error);
    if (!window) return "no OpenGL context can be made here: " + error;
    renderer = Renderer::Create(*window, {}, error);
    if (!renderer) ADD_FAILURE() << "renderer failed: " << error;
    return {};
}

// Where tests leave their pictures: $GAME_TEST_SCRATCH, else the system's temp folder.
inline std::string ScratchPath(const std::string& name) {
    const char* dir = std::getenv("GAME_TEST_SCRATCH");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// A fixture for tests that draw the game: opens the shared target on the software driver in
// SetUp, skipped only where no context can be made. A subclass's SetUp calls this one first and
// returns when `IsSkipped()` or `HasFatalFailure()`.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        target = std::make_unique<GlTarget>(GraphicsApi::Auto);
        if (!target->skipReason.empty()) GTEST_SKIP() << target->skipReason;
        ASSERT_TRUE(target->Ready());
    }

    std::unique_ptr<GlTarget> target;
};

// A fixture for tests that call GL themselves: a window with its context current on the
// software driver and the GL functions loaded, no renderer. A subclass's SetUp calls this one
// first and returns when `IsSkipped()` or `HasFatalFailure()`.
class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        std::string error;
        window = Window::Create(Window::Options{}, error);
        if (!window) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
        ASSERT_TRUE(gl.Load(error)) << error;
    }

    std::unique_ptr<Window> window;
    GlApi gl;
};

} // namespace engine::testing
