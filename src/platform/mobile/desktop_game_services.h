#pragma once
// Game services on the desktop: local leaderboards in SQLite (`leaderboards.db`), one board per
// name, every score kept with its time.
//
// - The top ten of every board are read once when the service starts and kept in memory; a
//   report updates them at once, so the screen never waits for the disk.
// - The writes run on the disk worker. A write that fails keeps its scores; they go with the
//   next write (a later report, or the last one at exit).
// - "Initialised" is a sign-in for this launch: the first `Initialize` signs the local player in,
//   and only then does `ShowLeaderboards` open the screen. Scores reported before it are kept
//   like any other.
#include "platform/mobile/desktop_services.h"
#include "platform/mobile/disk_worker.h"
#include "platform/mobile/leaderboard_screen.h"

#include <memory>
#include <mutex>

namespace engine {

class DesktopGameServices final : public GameServices {
public:
    DesktopGameServices(Scene& scene, const DesktopServicesConfig& config,
                        std::shared_ptr<DiskWorker> worker);
    ~DesktopGameServices() override;

    bool IsInitialized() const override { return initialized_; }
    void Initialize() override;
    void ShowLeaderboards() override;
    void ReportScore(std::string_view board, int64_t score) override;

    const LeaderboardScreen::Tops& Tops() const { return tops_; }
    // Scores not yet written (for tests and the exit line).
    size_t Unwritten() const;

private:
    // Shared with the worker's jobs. `reports` (waiting), `writing` (being written) and
    // `failing` under `mutex`; the connection `db` is touched by the worker alone.
    struct Pending {
        std::mutex mutex;
        std::vector<ScoreReport> reports;
        size_t writing = 0;
        bool failing = false; // the last write failed (logged once until one works)
        LeaderboardDb db;
        std::filesystem::path file;
    };

    void LoadTops();
    void QueueWrite();

    Scene& scene_;
    bool writes_;
    bool initialized_ = false;
    WallClock clock_;
    std::shared_ptr<DiskWorker> worker_;
    std::shared_ptr<Pending> pending_;
    LeaderboardScreen::Tops tops_;
};

} // namespace engine
