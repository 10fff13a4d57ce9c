#pragma once
// Runs the scene in a real window: events in, frames drawn, paced to 60 per second.
#include "platform/core/scene.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

#include <functional>
#include <memory>
#include <string>

namespace app {

struct WindowRunConfig {
    int width = 540; // window size in screen coordinates
    int height = 960;
    float fallbackDpi = 160; // used when the system reports no dpi
    long frames = 0;         // stop after this many frames; 0 runs until the window is closed
    std::string screenshotPath;
    std::string fontPath;      // the labels' font; empty: the renderer's default
    long screenshotFrame = -1; // the frame to capture; -1 captures the last one
    std::string audioDir;      // the sounds and music loops (WAV files); empty: no sound
    float volume = 1;          // master volume 0..1
    // The file the renderer's programs are kept in between launches: read when the window
    // opens, and with `keepPrograms` written after the first frame when any program was linked
    // from its sources. Empty: none.
    std::string programCache;
    bool keepPrograms = false;
    // Told of every tap and key from the window, with the frame it will be read in (the trace).
    std::function<void(uint64_t frame, engine::Vec2 position)> onTap;
    std::function<void(uint64_t frame, engine::Key key)> onKey;
};

// The window and its renderer, opened before anything else is loaded.
struct OpenWindow {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
};

// Opens the window and renderer; on failure both are null and `error` is one line.
OpenWindow OpenWindowed(const WindowRunConfig& config, std::string& error);

// Opens the sound device, then each frame of the opened window: drains the window's events into
// the scene's input (the drawable size and dpi into `scene.screen()`), calls `beforeFrame`
// (scripted input), runs the frame, draws it, presents and paces. While the game is in the
// background no frame runs and the loop sleeps on the window's events (see BackgroundPause).
// Returns the process exit code: 1 with `error` set to one line when the screenshot was not
// written.
int RunWindowed(OpenWindow& open, engine::Scene& scene, engine::Clock& clock,
                const WindowRunConfig& config, const std::function<void(long frame)>& beforeFrame,
                std::string& error);

} // namespace app
