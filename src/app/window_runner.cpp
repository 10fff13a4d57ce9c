#include "app/window_runner.h"

#include "app/background_pause.h"
#include "app/startup_stamps.h"
#include "platform/audio/sdl_mixer_audio.h"
#include "platform/core/frame_pump.h"
#include "platform/core/log.h"
#include "platform/core/workers.h"
#include "platform/mobile/desktop_services.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/view/drawable.h"
#include "services/shown_text.h"

#include <chrono>
#include <cmath>
#include <future>

namespace app {
namespace {

using namespace engine;

// Draws each frame of the scene through the renderer, and takes the screenshot when due.
class WindowDrawer final : public FrameDrawer {
public:
    WindowDrawer(Renderer& renderer, const WindowRunConfig& config)
        : renderer_(renderer), config_(config) {}

    void Draw(Scene& scene) override {
        if (++draws_ == 2) {
            // Every label's glyphs, shown yet or not, queued to be rendered ahead from the second
            // frame on: the first renders its own, and is shown sooner for not waiting on this.
            CollectEveryLabel(scene, list_);
            renderer_.PrepareGlyphs(list_, game::kShownCharacters);
            // The first frame builds in the driver at most what it draws (nothing once the app's
            // first-frame warm-up ran, while the scene was made); every other kind is built
            // before the second, in the slack of a menu frame, so no later frame builds one.
            renderer_.WarmUp();
        }
        CollectDrawList(scene, list_);
        renderer_.Draw(list_);
        if (captureThisFrame) {
            std::string error;
            if (renderer_.Screenshot(config_.screenshotPath, error)) {
                screenshotWritten = true;
                log::Line("screenshot written: " + config_.screenshotPath);
            } else {
                screenshotError = "screenshot " + config_.screenshotPath + " not written: " + error;
                screenshotFailed = true;
            }
            captureThisFrame = false;
        }
    }

    bool captureThisFrame = false;
    bool screenshotWritten = false;
    bool screenshotFailed = false;
    std::string screenshotError;

private:
    Renderer& renderer_;
    const WindowRunConfig& config_;
    DrawList list_;
    int draws_ = 0;
};

// The sound device opens on a worker once the first frame is shown: opening it can take longer
// than the whole first frame (a tenth of a second where no device answers), and nothing of the
// first frame needs it. Until it is attached the scene plays silently; a loop asked for meanwhile
// starts when it is. Its log lines are written on the main thread, in the frame it is attached.
class AudioOpening {
public:
    void Start(const WindowRunConfig& config) {
        if (config.audioDir.empty() || opening_.valid()) return;
        opening_ =
            std::async(WorkerLaunch(), [this, dir = config.audioDir, volume = config.volume] {
                engine::log::HoldLines hold(lines_);
                return OpenSdlMixerAudioOnWorker(dir, volume);
            });
    }

    // Attaches the device to the scene once it is open.
    void AttachWhenOpen(Scene& scene) {
        if (!opening_.valid() ||
            opening_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
            return;
        device_ = opening_.get(); // a deferred opening (no worker threads) runs here
        log::WriteHeld(lines_);
        Audio::Of(scene).Attach(device_.get());
    }

    // At the end of the run: waits for an opening still under way, for its lines.
    void Finish() {
        if (opening_.valid()) opening_.get();
        log::WriteHeld(lines_);
    }

private:
    std::future<std::unique_ptr<AudioDevice>> opening_;
    std::vector<std::string> lines_;
    std::unique_ptr<AudioDevice> device_;
};

// NOTE: the pointer's own position is fed only when it moved since the last frame, so that a tap
// the autoplay bot fed after the last frame keeps its point.
void FeedInput(Scene& scene, const FrameInput& in, const WindowRunConfig& config,
               Vec2& lastPointer) {
    Input& input = scene.input();
    uint64_t frame = scene.Frame() + 1; // the frame that will read it
    if (in.pointerPosition != lastPointer) input.FeedPointerPosition(in.pointerPosition);
    lastPointer = in.pointerPosition;
    if (in.pointerWentDown) {
        input.FeedPointerDown(in.pointerDownPosition);
        if (config.onTap) config.onTap(frame, in.pointerDownPosition);
    }
    for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k) {
        if (!in.keysWentDown[k]) continue;
        input.FeedKeyDown(static_cast<Key>(k));
        if (config.onKey) config.onKey(frame, static_cast<Key>(k));
    }
}

void FitScreen(Scene& scene, const Window& window) {
    Vec2 size = window.DrawableSize();
    scene.screen().width = static_cast<int>(std::lround(size.x));
    scene.screen().height = static_cast<int>(std::lround(size.y));
    scene.screen().dpi = window.Dpi();
}

// One batch of events while the game is held. In the background nothing happens but following
// the window; back in front, while the overlay waits for its tap, the frozen frame is redrawn
// (resizes, exposes) without running the frame.
void HoldStep(Scene& scene, Window& window, WindowDrawer& drawer, BackgroundPause& pause,
              const FrameInput& in) {
    if (!pause.WaitingForTap()) return;
    if (in.pointerWentDown || in.KeyWentDown(Key::RightArrow) || in.KeyWentDown(Key::Space)) {
        pause.TapToGoOn();
        return;
    }
    drawer.Draw(scene);
    window.Present();
}

} // namespace

OpenWindow OpenWindowed(const WindowRunConfig& config, std::string& error) {
    Window::Options options;
    options.title = "Lanes";
    options.width = config.width;
    options.height = config.height;
    options.fallbackDpi = config.fallbackDpi;
    OpenWindow open;
    open.window = Window::Create(options, error);
    startup::Mark("window");
    Renderer::Options look;
    if (!config.fontPath.empty()) look.fontPath = config.fontPath;
    look.warmUpAtCreate = false; // WindowDrawer warms up after the first frame
    look.programCache = config.programCache;
    if (open.window) open.renderer = Renderer::Create(*open.window, look, error);
    if (!open.renderer) open.window.reset();
    startup::Mark("renderer");
    return open;
}

int RunWindowed(OpenWindow& open, Scene& scene, Clock& clock, const WindowRunConfig& config,
                const std::function<void(long frame)>& beforeFrame, std::string& error) {
    Window* window = open.window.get();
    AudioOpening audio;
    WindowDrawer drawer(*open.renderer, config);
    scene.SetDrawer(&drawer);
    // The share's picture is read from the back buffer: in an end-of-frame wait, after the draw
    // and before the frame is presented.
    DesktopScreen& desktop = scene.Service<DesktopScreen>();
    Renderer* renderer = open.renderer.get();
    desktop.capture = [renderer]() -> std::optional<Image> {
        Image image;
        renderer->ReadPixels(image);
        return image;
    };
    desktop.setClipboard = [window](const std::string& text) {
        if (!window->SetClipboardText(text)) log::Line("share: the clipboard refused the message");
    };
    FitScreen(scene, *window);
    BackgroundPause pause(scene, clock);
    Vec2 lastPointer;
    long frame = 1;
    RunFrames([&]() -> bool {
        if (config.frames != 0 && frame > config.frames) return false;
        // Held, the loop sleeps on the window's events instead of spinning (in a browser the
        // page's animation frames, which a hidden tab does not get, do the waiting).
        constexpr int kHeldWaitMs = 250;
        bool held = !pause.FramesRun();
        const FrameInput& in = held ? window->WaitEvents(kHeldWaitMs) : window->PollEvents();
        if (in.quitRequested) return false;
        if (in.resized) FitScreen(scene, *window);
        pause.Follow(in.inFront);
        if (held || !pause.FramesRun()) {
            // No frame runs, and the count is of frames played. The events that brought the
            // game back were the pause's, not the game's.
            HoldStep(scene, *window, drawer, pause, in);
            return true;
        }
        audio.AttachWhenOpen(scene);
        FeedInput(scene, in, config, lastPointer);
        if (beforeFrame) beforeFrame(frame);
        bool last = config.frames != 0 && frame == config.frames;
        drawer.captureThisFrame =
            !config.screenshotPath.empty() &&
            (config.screenshotFrame == frame || (config.screenshotFrame < 0 && last));
        scene.RunFrame(clock);
        if (frame == 1) startup::Mark("drawn");
        window->Present();
        if (frame == 1) {
            if (startup::On()) open.renderer->WaitForGpu();
            startup::Mark("presented");
            startup::Print();
            if (!last) audio.Start(config); // a launch of one frame never hears a sound
            std::string unkept;
            if (config.keepPrograms && !config.programCache.empty() &&
                !open.renderer->KeepPrograms(config.programCache, unkept))
                log::Line(unkept);
        }
        window->PaceFrame();
        ++frame;
        return true;
    });
    scene.SetDrawer(nullptr);
    desktop = {};
    Audio::Of(scene).Attach(nullptr);
    audio.Finish();
    if (!config.screenshotPath.empty() && !drawer.screenshotWritten && !drawer.screenshotFailed) {
        drawer.screenshotFailed = true;
        drawer.screenshotError = "screenshot " + config.screenshotPath +
                                 " not written: the window closed before its frame";
    }
    if (drawer.screenshotFailed) error = drawer.screenshotError;
    return drawer.screenshotFailed ? 1 : 0;
}

} // namespace app
