#pragma once
// The network time, asked off the main thread and answered at a frame boundary.
//
// `Ask` starts one query (see `ntp::Query`) on a worker thread and returns at once; the frame
// never waits for DNS or the socket. Its answer reaches the caller's `done` once, on the main
// thread, in the service-answers phase of a later frame of the scene:
// - with a real clock: the first phase after the answer is in, or after the deadline passed
//   (the whole query, DNS included, has `timeoutSeconds`; a lookup still running then is
//   abandoned: its worker finishes alone and exits without opening a socket);
// - with a fixed-step clock (`Clock::FixedStep`): the phase of the frame `kFixedStepFrames`
//   after the request, which waits there for the answer or the deadline if it is not in yet,
//   so one answer always lands in the same frame and a seeded run replays exactly.
// At most one query runs at a time in the process: an `Ask` while a lookup that outlived its
// deadline still runs fails at once. If the scene goes before the answer, `done` never runs.
// The process never waits for a worker at exit.
#include "platform/core/scene.h"
#include "platform/net/ntp_query.h"

#include <chrono>
#include <functional>

namespace engine {

class NetworkTime {
public:
    static constexpr uint64_t kFixedStepFrames = 30;
    static constexpr std::chrono::milliseconds kReceiveTimeout{1000};

    struct Request {
        ntp::Server server;
        double timeoutSeconds = 2; // the whole query, DNS included
        std::chrono::milliseconds receiveTimeout = kReceiveTimeout;
        ntp::Resolver resolve = ntp::SystemResolve;
    };
    using Done = std::function<void(const ntp::QueryResult&)>;

    static void Ask(Scene& scene, Request request, Done done);

    // Query workers inside their query now, and the most ever at once (for tests).
    static int RunningWorkers();
    static int PeakWorkers();
};

} // namespace engine
