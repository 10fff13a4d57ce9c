#pragma once
// Frames in a real window (see window_runner.h): the window's size from --screen, its fallback
// density from --dpi, real time unless --fixed-dt is given, a screenshot with --screenshot.
// Taps and keys of an input script are fed besides the real ones.
#include "app/backend.h"
#include "app/window_runner.h"

namespace app {

class WindowBackend final : public Backend {
public:
    // Opens the window and its renderer, the renderer's programs from those kept in `dataDir`.
    bool Open(const engine::Options& options, const std::filesystem::path& dataDir,
              std::string& error) override;
    // Has the driver build the routines of what every first frame draws.
    void PrepareFirstFrame() override;
    // 1 with a one-line message on stderr if the screenshot cannot be written.
    int Run(RunContext& context) override;

private:
    WindowRunConfig config_;
    OpenWindow window_;
};

} // namespace app
