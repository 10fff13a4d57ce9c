#pragma once
// Where the frames run: in a window (drawn, paced, real input) or headless (no window, no GPU,
// as fast as the machine goes). The app loads the scene, then hands it to one backend.
#include "platform/core/scene.h"
#include "platform/data/input_script.h"
#include "platform/data/options.h"
#include "platform/data/trace_writer.h"

namespace app {

struct RunContext {
    engine::Scene& scene;
    const engine::Options& options;
    const engine::InputScript& script; // empty without --input
    engine::TraceWriter* trace;        // nullptr without --trace
};

class Backend {
public:
    virtual ~Backend() = default;
    // Runs frames of the loaded scene until --frames is reached or the run is ended from
    // outside (window closed; SIGINT or SIGTERM headless). Before each frame the input script's
    // events of that frame are fed and traced. Returns the process exit code.
    virtual int Run(RunContext& context) = 0;
};

} // namespace app
