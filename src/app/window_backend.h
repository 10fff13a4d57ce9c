#pragma once
// Frames in a real window (see window_runner.h): the window's size from --screen, its fallback
// density from --dpi, real time unless --fixed-dt is given, a screenshot with --screenshot.
// Taps and keys of an input script are fed besides the real ones.
#include "app/backend.h"

namespace app {

class WindowBackend final : public Backend {
public:
    // 1 with a one-line message on stderr if the window cannot be opened.
    int Run(RunContext& context) override;
};

} // namespace app
