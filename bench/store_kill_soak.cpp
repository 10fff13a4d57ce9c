// Kill soak of the saved-state store: kills a writing process with SIGKILL at random moments
// (200 times over about 10,000 acknowledged writes by default) and checks after every kill that
// each acknowledged write is in the file and nothing was reported damaged.
//
//   bench_store_kill_soak [kills] [writes] [seed] [data dir]
//
// Run through tools/store-kill-soak. Exits non-zero if any acknowledged write was missing.
#include "../tests/platform/store/kill_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 200;
    const int writes = argc > 2 ? std::atoi(argv[2]) : 10000;
    const auto seed = static_cast<uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);
    std::string dir = argc > 4 ? argv[4] : "/tmp/store-soak-XXXXXX";
    if (argc <= 4 && mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    if (kills <= 0 || writes <= 0) {
        std::fprintf(stderr, "kills and writes must be positive\n");
        return 2;
    }
    // Acknowledgements per round are drawn from 0..2*writes/kills: about `writes` in all.
    const int maxAcks = std::max(1, 2 * writes / kills);
    const auto start = std::chrono::steady_clock::now();
    const engine::test::KillReport report = engine::test::RunKillRounds(dir, kills, maxAcks, seed);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("kills: %d, acknowledged writes: %lld (each a long and a 100-int array), "
                "rounds with a lost or damaged value: %d, %.1f s, data dir %s\n",
                report.kills, static_cast<long long>(report.acknowledged), report.failures, seconds,
                dir.c_str());
    if (report.failures > 0) std::printf("first failure: %s\n", report.firstFailure.c_str());
    if (argc <= 4 && report.failures == 0) std::filesystem::remove_all(dir);
    return report.failures == 0 && report.kills == kills ? 0 : 1;
}
