/*
 * Steps the scene in a plain loop on a fixed clock until the frame limit is reached or a signal
 * sets the stop flag. The signal handlers are installed for the length of Run and the earlier ones
 * put back on return.
 */
#include "app/headless_backend.h"

#include <csignal>

namespace app {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// Catches SIGINT and SIGTERM while it lives.
class StopSignals {
public:
    StopSignals() {
        // Cleared before the handlers go in, so a stop left from an earlier run cannot end this
        // one.
        stopRequested = 0;
        interrupt_ = std::signal(SIGINT, RequestStop);
        terminate_ = std::signal(SIGTERM, RequestStop);
    }
    ~StopSignals() {
        std::signal(SIGINT, interrupt_);
        std::signal(SIGTERM, terminate_);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void (*interrupt_)(int) = nullptr;
    void (*terminate_)(int) = nullptr;
};

} // namespace

int HeadlessBackend::Run(RunContext& context) {
    StopSignals signals;
    engine::Scene& scene = context.scene;
    engine::FixedClock clock(context.options.fixedDt.value_or(1.0 / 60.0));
    const std::optional<uint64_t>& frames = context.options.frames;
    while ((!frames || scene.Frame() < *frames) && !stopRequested) {
        // The frame about to run is one past the counter: at 0, the events of frame 1 are fed.
        context.script.Feed(scene.Frame() + 1, scene.input(), context.trace);
        scene.RunFrame(clock);
    }
    return 0;
}

} // namespace app
