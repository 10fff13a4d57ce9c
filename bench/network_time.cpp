// The frame while a network-time query is out, against the same frame with none.
//
//   bench_network_time   the shipped scene's menu frame on the real clock, paced at 60 frames
//                        per second: mean and worst frame time over the 900 ms a local time
//                        server holds its reply, and over 900 ms with no query (the baseline);
//                        then 10,000 queries back to back: time per query, descriptors left
#include "platform/net/network_time.h"
#include "../tests/support/game_scene.h"
#include "../tests/support/ntp_responder.h"
#include "platform/core/log.h"
#include "services/saved_keys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono;
using engine::test::NtpResponder;

struct Figures {
    int frames = 0;
    double meanUs = 0;
    double worstUs = 0;
};

// Frames of the shipped scene for `span`, each paced to 1/60 s; `pending` says while to go on.
template <class Pending>
Figures PacedFrames(game::test::GameScene& game, engine::SteadyClock& clock, Pending pending) {
    Figures figures;
    double total = 0;
    while (pending()) {
        auto start = steady_clock::now();
        game.scene.RunFrame(clock);
        double us = duration<double, std::micro>(steady_clock::now() - start).count();
        total += us;
        figures.worstUs = std::max(figures.worstUs, us);
        ++figures.frames;
        std::this_thread::sleep_until(start + microseconds(16'667));
    }
    figures.meanUs = total / std::max(1, figures.frames);
    return figures;
}

size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

int main() {
    engine::log::SetEchoToStderr(false);
    NtpResponder server([](const engine::ntp::Packet& r) {
        return NtpResponder::Reply{NtpResponder::GoodReply(r, NtpResponder::kToday),
                                   milliseconds(900)};
    });
    game::test::GameSceneOptions options;
    options.timeServerPort = server.Port();
    game::test::GameScene game(std::move(options));
    game.Load();
    engine::SteadyClock clock;
    // Past the launch's own query (0.5 s after the first run, answered 900 ms later).
    PacedFrames(game, clock,
                [&] { return game.store().Get(game::keys::FirstPlayTime, int64_t{0}) == 0; });

    auto until = steady_clock::now() + milliseconds(900);
    Figures idle = PacedFrames(game, clock, [&] { return steady_clock::now() < until; });
    bool answered = false;
    engine::NetworkTime::Request request;
    request.server = {"127.0.0.1", server.Port()};
    uint64_t got = 0;
    engine::NetworkTime::Ask(game.scene, request, [&](const engine::ntp::QueryResult& r) {
        answered = true;
        got = r.milliseconds;
    });
    Figures waiting = PacedFrames(game, clock, [&] { return !answered; });
    std::printf("no query:        %4d frames, mean %7.1f us, worst %7.1f us\n", idle.frames,
                idle.meanUs, idle.worstUs);
    std::printf("server 900 ms:   %4d frames, mean %7.1f us, worst %7.1f us (answer %s)\n",
                waiting.frames, waiting.meanUs, waiting.worstUs, got ? "good" : "failed");
    std::printf("ratio (waiting / none): mean %.2f, worst %.2f\n", waiting.meanUs / idle.meanUs,
                waiting.worstUs / idle.worstUs);

    NtpResponder quick(NtpResponder::At([] { return NtpResponder::kToday; }));
    engine::Scene empty;
    size_t before = OpenDescriptors();
    auto start = steady_clock::now();
    int good = 0;
    for (int i = 0; i < 10'000; ++i) {
        bool done = false;
        request.server.port = quick.Port();
        engine::NetworkTime::Ask(empty, request, [&](const engine::ntp::QueryResult& r) {
            done = true;
            good += r.milliseconds ? 1 : 0;
        });
        while (!done) {
            empty.RunFrame(clock);
            std::this_thread::yield();
        }
    }
    double perQuery = duration<double, std::micro>(steady_clock::now() - start).count() / 10'000;
    std::this_thread::sleep_for(milliseconds(50));
    std::printf("10,000 queries:  %d answered, %.1f us per query, descriptors %zu before, %zu "
                "after, most workers at once %d\n",
                good, perQuery, before, OpenDescriptors(), engine::NetworkTime::PeakWorkers());
    return 0;
}
