#pragma once
// Frames without a window: a fixed frame time (--fixed-dt, default 1/60 s), the virtual screen
// the app set from --screen and --dpi, input only from the script. Not paced: a frame follows
// the last at once, so a run of an hour of game time takes seconds.
//
// SIGINT and SIGTERM end the run after the current frame, so the trace is complete.
#include "app/backend.h"

namespace app {

class HeadlessBackend final : public Backend {
public:
    bool Open(const engine::Options&, const std::filesystem::path&, std::string&) override {
        return true;
    }
    int Run(RunContext& context) override;
};

} // namespace app
