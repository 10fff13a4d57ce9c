#include "platform/render/window.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <thread>

#include "platform/core/log.h"

namespace engine {
namespace {

struct KeyBinding {
    SDL_Keycode code;
    Key key;
};

constexpr KeyBinding kKeyBindings[] = {
    {SDLK_RIGHT, Key::RightArrow}, {SDLK_LEFT, Key::LeftArrow}, {SDLK_UP, Key::UpArrow},
    {SDLK_DOWN, Key::DownArrow},   {SDLK_SPACE, Key::Space},    {SDLK_RETURN, Key::Enter},
    {SDLK_KP_ENTER, Key::Enter},   {SDLK_ESCAPE, Key::Escape},  {SDLK_AC_BACK, Key::Back},
};

void SetContextAttributes(bool gles, int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
}

// NOTE: once a window has opened, SDL video and the GL driver stay loaded until the process
// exits. Mesa's drivers drop their bookkeeping unfreed when unloaded (LeakSanitizer then
// reports it), and a window opened later would load them all over again.
void KeepDriverLoaded() {
    static const bool kept =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)kept;
}

bool PreferGles() {
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    return true;
#else
    return false;
#endif
}

} // namespace

std::unique_ptr<Window> Window::Create(const Options& options, std::string& error) {
    std::unique_ptr<Window> window(new Window());
    if (!window->Open(options, error)) return nullptr;
    return window;
}

Window::~Window() {
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(const Options& options, std::string& error) {
    // Each touch must arrive once, as a touch; a mouse click must not arrive twice either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#if defined(__EMSCRIPTEN__)
    // The page's frame loop waits for the browser itself (engine::RunFrames); a swap must not
    // yield to the browser as well, from a stack the page does not keep.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    fallbackDpi_ = options.fallbackDpi;
    framePeriod_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, options.framesPerSecond)));
    bool first =
        options.api == GraphicsApi::GLES || (options.api == GraphicsApi::Auto && PreferGles());
    for (bool gles : {first, !first}) {
        if ((gles && options.api == GraphicsApi::DesktopGL) ||
            (!gles && options.api == GraphicsApi::GLES))
            continue;
        if (OpenWithContext(options, gles, error)) break;
    }
    if (context_ == nullptr) return false;
    KeepDriverLoaded();
    SetupVsync();
    UpdateDrawableSize();
    nextFrame_ = std::chrono::steady_clock::now();
    return true;
}

// NOTE: the window is made anew for each kind of context: some drivers pick the window's pixel
// format from the attributes set when it is created.
bool Window::OpenWithContext(const Options& options, bool gles, std::string& error) {
    // Multisampled where the driver offers it; a driver without it gets the same window plain.
    if (options.samples > 0 && OpenWithContext(options, gles, options.samples, error)) return true;
    return OpenWithContext(options, gles, 0, error);
}

bool Window::OpenWithContext(const Options& options, bool gles, int samples, std::string& error) {
    SetContextAttributes(gles, samples);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    Vec2 size = FitToDisplay(options.width, options.height);
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(size.x), static_cast<int>(size.y), flags);
    const char* kind = gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    if (window_ != nullptr) context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error +=
            std::string(error.empty() ? "" : "; ") + "no " + kind + " window: " + SDL_GetError();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    auto getString = reinterpret_cast<const unsigned char* (*)(unsigned int)>(
        SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* version = getString ? getString(0x1F02 /* GL_VERSION */) : nullptr;
    glVersion_ = version ? reinterpret_cast<const char*>(version) : "unknown";
    gles_ = glVersion_.rfind("OpenGL ES", 0) == 0;
    int got = 0;
    samples_ = SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got) == 0 ? got : 0;
    error.clear();
    return true;
}

Vec2 Window::FitToDisplay(int width, int height) {
    Vec2 size{static_cast<float>(width), static_cast<float>(height)};
    const char* driver = SDL_GetCurrentVideoDriver();
    // A browser's page asks for the size of the browser's window, which is the display there.
    bool virtualDisplay =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                   std::strcmp(driver, "emscripten") == 0);
    SDL_Rect usable{};
    if (virtualDisplay || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return size;
    // Keep the portrait shape on a screen too short for it (window decorations included).
    float scale = std::min(1.0f, 0.92f * static_cast<float>(usable.h) / size.y);
    return size * scale;
}

void Window::SetupVsync() {
    bool vsyncOn = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0;
    double fps = 1.0 / std::chrono::duration<double>(framePeriod_).count();
    // Offscreen and unknown displays report 0 Hz: the loop then paces itself.
    vsyncPaces_ =
        vsyncOn && known && mode.refresh_rate > 0 && std::abs(mode.refresh_rate - fps) <= 1.0;
}

void Window::UpdateDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    drawableSize_ = {static_cast<float>(w), static_cast<float>(h)};
}

float Window::Dpi() const {
    float diagonal = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) == 0 &&
        diagonal > 0) {
        return diagonal;
    }
    return fallbackDpi_;
}

bool Window::SetClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

void Window::Present() {
    SDL_GL_SwapWindow(window_);
}

void Window::PaceFrame() {
#if defined(__EMSCRIPTEN__)
    return; // the browser's animation frames pace the page
#endif
    auto now = std::chrono::steady_clock::now();
    if (vsyncPaces_) {
        nextFrame_ = now;
        return;
    }
    nextFrame_ += framePeriod_;
    if (nextFrame_ < now - framePeriod_) nextFrame_ = now; // ran late: start a fresh schedule
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

const FrameInput& Window::PollEvents() {
    return Drain(nullptr);
}

const FrameInput& Window::WaitEvents(int timeoutMs) {
#if defined(__EMSCRIPTEN__)
    (void)timeoutMs; // a page cannot sleep: the browser's animation frames do the waiting
    return Drain(nullptr);
#endif
    SDL_Event first;
    return Drain(SDL_WaitEventTimeout(&first, timeoutMs) ? &first : nullptr);
}

const FrameInput& Window::Drain(const SDL_Event* first) {
    Vec2 position = input_.pointerPosition;
    bool held = input_.pointerHeld;
    input_ = FrameInput{};
    input_.pointerPosition = position;
    input_.pointerHeld = held;
    wentAway_ = false;
    if (first) HandleEvent(*first);
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    // Away and back within one batch (a browser tab hidden gets no frames, so both its events
    // come together on return) still reads as away once, so the game holds and comes back.
    input_.inFront = focused_ && !minimized_ && !wentAway_;
    return input_;
}

void Window::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        input_.quitRequested = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        input_.focusLost = true;
        focused_ = false;
        wentAway_ = true;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        input_.focusGained = true;
        focused_ = true;
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event);
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat != 0) break;
        for (const KeyBinding& b : kKeyBindings) {
            if (b.code == event.key.keysym.sym)
                input_.keysWentDown[static_cast<std::size_t>(b.key)] = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        HandleMouseEvent(event);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        HandleFingerEvent(event);
        break;
    default:
        break;
    }
}

// Mouse events SDL made up from touches are dropped: the touch itself is the pointer.
void Window::HandleMouseEvent(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            input_.pointerPosition = WindowToDrawable(event.motion.x, event.motion.y);
        return;
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        HandlePointerDown(WindowToDrawable(event.button.x, event.button.y));
    } else {
        input_.pointerHeld = false;
    }
}

// The first finger down while no other is down is the primary pointer until it lifts.
void Window::HandleFingerEvent(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    Vec2 position{f.x * drawableSize_.x, f.y * drawableSize_.y};
    if (event.type == SDL_FINGERDOWN) {
        if (primaryFinger_ >= 0) return;
        primaryFinger_ = f.fingerId;
        HandlePointerDown(position);
        return;
    }
    if (f.fingerId != primaryFinger_) return;
    input_.pointerPosition = position;
    if (event.type == SDL_FINGERUP) {
        primaryFinger_ = -1;
        input_.pointerHeld = false;
    }
}

void Window::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        input_.focusGained = true;
        focused_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        input_.focusLost = true;
        focused_ = false;
        wentAway_ = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: // a browser tab in the background
        minimized_ = true;
        wentAway_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        minimized_ = false;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        input_.quitRequested = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        Vec2 before = drawableSize_;
        UpdateDrawableSize();
        input_.resized = input_.resized || !(before == drawableSize_);
        break;
    }
    default:
        break;
    }
}

void Window::HandlePointerDown(Vec2 position) {
    // Only the first press of a frame counts, so two fingers in one frame make one tap.
    if (!input_.pointerWentDown) {
        input_.pointerWentDown = true;
        input_.pointerDownPosition = position;
    }
    input_.pointerPosition = position;
    input_.pointerHeld = true;
}

Vec2 Window::WindowToDrawable(float x, float y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    float sx = w > 0 ? drawableSize_.x / static_cast<float>(w) : 1.0f;
    float sy = h > 0 ? drawableSize_.y / static_cast<float>(h) : 1.0f;
    return {x * sx, y * sy};
}

} // namespace engine
