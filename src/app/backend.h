#pragma once
// Where the frames run: in a window (drawn, paced, real input) or headless (no window, no GPU,
// as fast as the machine goes). The app loads the scene, then hands it to one backend.
#include "platform/core/scene.h"
#include "platform/data/input_script.h"
#include "platform/data/options.h"
#include "platform/data/trace_writer.h"

#include <filesystem>
#include <string>

namespace app {

struct RunContext {
    engine::Scene& scene;
    const engine::Options& options;
    const engine::InputScript& script; // empty without --input
    engine::TraceWriter* trace;        // nullptr without --trace
    bool writesDataDir = false;        // whether the launch writes its files in the data dir
};

class Backend {
public:
    virtual ~Backend() = default;
    // Opens what the frames need from the device (the window), before the saved state is
    // loaded, so that a launch that cannot play has touched nothing (it may read what the device
    // keeps in `dataDir`). False with `error` set to one line when it cannot.
    virtual bool Open(const engine::Options& options, const std::filesystem::path& dataDir,
                      std::string& error) = 0;
    // After Open(), while the scene is made on a worker: builds in the device what the first
    // frame will need, so that frame is shown sooner. It must not touch the scene.
    virtual void PrepareFirstFrame() {}
    // Runs frames of the loaded scene until --frames is reached or the run is ended from
    // outside (window closed; SIGINT or SIGTERM headless). Before each frame the input script's
    // events of that frame are fed and traced. Returns the process exit code.
    virtual int Run(RunContext& context) = 0;
};

} // namespace app
