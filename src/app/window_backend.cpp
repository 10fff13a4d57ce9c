/*
 * Opens the window first and plays the scene in it later, with one config_ carried through both
 * steps. Open fills in what the window and renderer need and leaves the pair in window_.
 * PrepareFirstFrame uses that renderer, so it needs an Open that returned true. Run adds the
 * sound, the trace hooks and the clock, then hands everything to RunWindowed.
 */
#include "app/window_backend.h"

#include "app/window_runner.h"
#include "platform/data/data_dir_files.h"
#include "platform/data/load_error.h"
#include "platform/data/settings.h"
#include "platform/render/renderer.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace app {

bool WindowBackend::Open(const engine::Options& options, const std::filesystem::path& dataDir,
                         std::string& error) {
    WindowRunConfig& config = config_;
    config.programCache = (dataDir / engine::data_dir_files::kShaderPrograms).string();
    config.width = options.screenWidth.value_or(config.width);
    config.height = options.screenHeight.value_or(config.height);
    config.fallbackDpi = options.dpi.value_or(config.fallbackDpi);
    // Without a frame limit this is 0, which the runner takes as running until the window closes.
    config.frames = static_cast<long>(options.frames.value_or(0));
    config.screenshotPath = options.screenshot.string();
    // The assets' own font; assets without one keep the renderer's default.
    std::filesystem::path font =
        (options.assetsDir.empty() ? std::filesystem::path(GAME_ASSETS_DIR) : options.assetsDir) /
        "fonts" / "Comfortaa-Bold.ttf";
    // With an error_code the check does not throw; a lookup that fails counts as a missing font.
    std::error_code missing;
    if (std::filesystem::exists(font, missing)) config.fontPath = font.string();
    if (options.screenshotFrame)
        config.screenshotFrame = static_cast<long>(*options.screenshotFrame);
    window_ = OpenWindowed(config, error);
    // OpenWindowed drops the window when the renderer fails, so this one pointer answers for both.
    return window_.window != nullptr;
}

void WindowBackend::PrepareFirstFrame() {
    window_.renderer->WarmUp(engine::Renderer::WarmUpKinds::FirstFrame);
}

int WindowBackend::Run(RunContext& context) {
    const engine::Options& options = context.options;
    WindowRunConfig& config = config_;
    std::filesystem::path assets =
        options.assetsDir.empty() ? std::filesystem::path(GAME_ASSETS_DIR) : options.assetsDir;
    config.audioDir = (assets / "audio").string();
    config.keepPrograms = context.writesDataDir;
    config.volume = static_cast<float>(
        context.scene.Service<engine::Settings>().GetNumber("audio_volume", 0.8));
    if (engine::TraceWriter* trace = context.trace) {
        // These hooks trace the window's own taps and keys; scripted ones reach the trace through
        // Feed below.
        config.onTap = [trace](uint64_t frame, engine::Vec2 p) { trace->Tap(frame, p); };
        config.onKey = [trace](uint64_t frame, engine::Key key) { trace->KeyDown(frame, key); };
    }
    std::unique_ptr<engine::Clock> clock;
    if (options.fixedDt)
        clock = std::make_unique<engine::FixedClock>(*options.fixedDt);
    else
        clock = std::make_unique<engine::SteadyClock>();
    engine::Scene& scene = context.scene;
    // Input belongs to the frame about to run, one past the scene's count: at Frame() 41 the
    // script is fed for 42. The runner's own frame number is ignored.
    auto feed = [&](long) { context.script.Feed(scene.Frame() + 1, scene.input(), context.trace); };
    std::string error;
    int code = RunWindowed(window_, scene, *clock, config, feed, error);
    if (!error.empty()) std::cerr << "window: " << engine::EscapeControls(error) << "\n";
    return code;
}

} // namespace app
