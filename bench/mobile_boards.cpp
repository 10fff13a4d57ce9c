// What a leaderboard report costs the frame, against writing the score on the frame.
//
//   bench_mobile_boards [reports] [data dir]
//
// Each report is timed alone, one every 2 ms (far more often than the game reports: once per
// finish or game over), on a real file: the desktop game services' `ReportScore`, which updates
// the boards in memory and hands the write to the disk worker, against the baseline of the same
// insert made synchronously in one transaction of its own (`LeaderboardDb::Write`), as a report
// made on the frame would cost. Figures: p50, p99 and max in microseconds, and their ratio to the
// baseline measured in the same run.
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/mobile/desktop_game_services.h"
#include "platform/mobile/leaderboard_db.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double p50, p99, max;
};

Figures Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    auto at = [&](double q) {
        return us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))];
    };
    return {at(0.5), at(0.99), us.back()};
}

std::vector<double> Time(int count, const std::function<void(int)>& call) {
    std::vector<double> us;
    us.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        call(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return us;
}

} // namespace

int main(int argc, char** argv) {
    int reports = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::filesystem::path dir =
        argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "bench_boards";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "sync");
    std::filesystem::create_directories(dir / "worker");
    engine::log::SetEchoToStderr(false);

    engine::LeaderboardDb db;
    std::string error;
    if (!db.Open(dir / "sync" / engine::kLeaderboardsFile, false, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Figures sync = Summarise(Time(reports, [&](int i) {
        db.Write({{"Highest Scores", {i, i}}}, error);
    }));

    engine::Scene scene;
    engine::DesktopServicesConfig config;
    config.dataDir = dir / "worker";
    auto worker = std::make_shared<engine::DiskWorker>();
    engine::DesktopGameServices games(scene, config, worker);
    Figures report =
        Summarise(Time(reports, [&](int i) { games.ReportScore("Highest Scores", i); }));
    worker->Drain();

    std::printf("%d reports, one every 2 ms, on %s\n", reports, dir.c_str());
    std::printf("%-34s %10s %10s %10s\n", "microseconds per call", "p50", "p99", "max");
    std::printf("%-34s %10.1f %10.1f %10.1f\n", "baseline: write on the frame", sync.p50, sync.p99,
                sync.max);
    std::printf("%-34s %10.1f %10.1f %10.1f\n", "ReportScore (write on the worker)", report.p50,
                report.p99, report.max);
    std::printf("%-34s %10.2e %10.2e %10.2e\n", "ratio to the baseline", report.p50 / sync.p50,
                report.p99 / sync.p99, report.max / sync.max);
    std::filesystem::remove_all(dir);
    return 0;
}
