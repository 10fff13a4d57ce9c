#pragma once
// The game's window: an SDL2 window with an OpenGL (or OpenGL ES) context, its event pump and
// its frame pacing. Main thread only.
//
// Headless runs use the same class through SDL's offscreen video driver (SDL_VIDEODRIVER=
// offscreen), which draws with Mesa's software renderer through EGL: no display needed.
#include <chrono>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/frame_input.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

enum class GraphicsApi {
    Auto,      // desktop OpenGL 3.3 core, else OpenGL ES 3.0 (OpenGL ES first on phones)
    DesktopGL, // OpenGL 3.3 core only
    GLES,      // OpenGL ES 3.0 only
};

class Window {
public:
    struct Options {
        std::string title = "Game";
        int width = 540; // window size in screen coordinates; portrait by default
        int height = 960;
        bool resizable = true;
        GraphicsApi api = GraphicsApi::Auto;
        float fallbackDpi = 160; // reported by Dpi() when the system reports none
        int framesPerSecond = 60;
        int samples = 4; // multisample anti-aliasing where the driver offers it; 0: none
    };

    // Opens the window and makes its context current. On failure returns null and sets `error`
    // to one line saying what failed.
    static std::unique_ptr<Window> Create(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drains the system's events into a fresh FrameInput. Call once per frame, before the
    // frame's steps; the result stays valid until the next call.
    // NOTE: a touch arrives once: touch-synthesized mouse events are dropped and mouse events
    // never turn into touches.
    const FrameInput& PollEvents();
    // Like PollEvents, but first sleeps until an event comes or `timeoutMs` passes: the loop of
    // a game in the background, which must not spin.
    const FrameInput& WaitEvents(int timeoutMs);

    // Shows the frame drawn since the last call (swaps buffers).
    void Present();
    // Puts `text` (UTF-8) on the system clipboard; false when the desktop refused it.
    bool SetClipboardText(const std::string& text);

    // Sleeps until the next frame is due so the loop runs at framesPerSecond. Does nothing when
    // vsync already holds presentation to that rate (a 60 Hz display with vsync on). Call once
    // per frame after Present(). A frame that ran late moves the schedule instead of piling up.
    void PaceFrame();

    // Size of the drawing surface in pixels (larger than the window size on high-DPI screens).
    Vec2 DrawableSize() const { return drawableSize_; }

    // The display's dots per inch if the system reports it, else Options::fallbackDpi.
    float Dpi() const;

    // True when the context is OpenGL ES (shaders then need the ES preamble).
    bool IsGles() const { return gles_; }
    // True when presentation is held to the frame rate by vsync, so PaceFrame() never sleeps.
    bool VsyncPaces() const { return vsyncPaces_; }
    // The context's version string, for logs and reports.
    const std::string& GlVersion() const { return glVersion_; }
    // Samples per pixel of the drawing surface (0 or 1: no multisampling).
    int Samples() const { return samples_; }

    SDL_Window* Handle() const { return window_; }

private:
    Window() = default;
    bool Open(const Options& options, std::string& error);
    bool OpenWithContext(const Options& options, bool gles, std::string& error);
    bool OpenWithContext(const Options& options, bool gles, int samples, std::string& error);
    static Vec2 FitToDisplay(int width, int height);
    void SetupVsync();
    void UpdateDrawableSize();
    // A fresh FrameInput from `first` (if any) and every event waiting after it.
    const FrameInput& Drain(const SDL_Event* first);
    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    void HandleMouseEvent(const SDL_Event& event);
    void HandleFingerEvent(const SDL_Event& event);
    void HandlePointerDown(Vec2 position);
    Vec2 WindowToDrawable(float x, float y) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    bool gles_ = false;
    int samples_ = 0;
    bool vsyncPaces_ = false;
    std::string glVersion_;
    float fallbackDpi_ = 160;
    Vec2 drawableSize_;
    FrameInput input_;
    long long primaryFinger_ = -1;
    bool focused_ = true;
    bool minimized_ = false;
    bool wentAway_ = false; // lost focus or hidden during the batch being drained
    std::chrono::steady_clock::duration framePeriod_{};
    std::chrono::steady_clock::time_point nextFrame_{};
};

} // namespace engine
