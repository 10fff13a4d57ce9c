/*
 * Keeps leaderboards in memory and copies new scores to a database in the background. The
 * constructor loads the stored boards into tops_, which the leaderboard screen is shown from and
 * which each report updates at once. Reports also enter the mutex-guarded Pending state, from
 * which jobs on the worker take them in batches. Jobs send their log lines back through the
 * scene's answers instead of logging themselves.
 */
#include "platform/mobile/desktop_game_services.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <algorithm>

namespace engine {

DesktopGameServices::DesktopGameServices(Scene& scene, const DesktopServicesConfig& config,
                                         std::shared_ptr<DiskWorker> worker)
    : scene_(scene), writes_(!config.dataDir.empty() && !config.writesNothing),
      clock_(config.wallClock), worker_(std::move(worker)), pending_(std::make_shared<Pending>()) {
    // Without a data directory the file path stays empty, writes_ is false, and the boards last as
    // long as this object.
    if (config.dataDir.empty()) return;
    pending_->file = config.dataDir / kLeaderboardsFile;
    LoadTops();
}

// The last write goes before the worker stops; what still fails is said in one line.
DesktopGameServices::~DesktopGameServices() {
    // Draining comes before the count, so that scores a queued job still manages to write are not
    // reported as lost.
    worker_->Drain();
    size_t left = Unwritten();
    if (left > 0 && writes_)
        log::Line("leaderboards: " + std::to_string(left) + " scores could not be written to " +
                  pending_->file.string());
}

// Reads through a connection of its own, closed to the rest of the class; pending_->db is left for
// the worker's jobs. A board without entries gets no place in tops_.
void DesktopGameServices::LoadTops() {
    std::error_code exists;
    if (!std::filesystem::exists(pending_->file, exists)) return;
    LeaderboardDb db;
    std::string error;
    if (!db.Open(pending_->file, true, error)) {
        log::Line("leaderboards: " + error);
        return;
    }
    for (const std::string& board : db.Boards(error)) {
        std::vector<BoardEntry> top = db.Top(board, error);
        if (!top.empty()) tops_[board] = std::move(top);
    }
    if (!error.empty()) log::Line("leaderboards: " + pending_->file.string() + ": " + error);
}

size_t DesktopGameServices::Unwritten() const {
    std::lock_guard lock(pending_->mutex);
    // A batch being written has left reports, so writing is added to keep its scores in the count.
    return pending_->reports.size() + pending_->writing;
}

void DesktopGameServices::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    log::Line("leaderboards: local player signed in" +
              (pending_->file.empty() ? std::string(" (boards kept in memory)")
                                      : " (boards in " + pending_->file.string() + ")"));
}

void DesktopGameServices::ShowLeaderboards() {
    LeaderboardScreen* screen = scene_.Service<MobileViews>().leaderboards;
    if (!screen) {
        log::Line("leaderboards: the scene has no leaderboard screen");
        return;
    }
    screen->Show(tops_);
}

void DesktopGameServices::ReportScore(std::string_view board, int64_t score) {
    BoardEntry entry{score, clock_()};
    auto& top = tops_[std::string(board)];
    // Finds the first strictly lower score, which places a tie behind the earlier entry: 70
    // reported into 90, 70, 50 lands between 70 and 50.
    auto later = std::find_if(top.begin(), top.end(),
                              [&](const BoardEntry& e) { return e.score < entry.score; });
    top.insert(later, entry);
    // A score too low for a full board is appended and cut off again here, yet it is still queued
    // for the database below.
    if (top.size() > static_cast<size_t>(kTopCount)) top.resize(kTopCount);
    if (!writes_) return;
    {
        std::lock_guard lock(pending_->mutex);
        pending_->reports.push_back({std::string(board), entry});
    }
    QueueWrite();
}

// Writes every score waiting, in one transaction; on failure they stay for the next write.
// NOTE: the scores are taken out under the lock and written without it, so a report made while
// the disk is slow never waits for it; the connection is the worker's alone.
void DesktopGameServices::QueueWrite() {
    // The job shares ownership of Pending and does not capture this; answers is a plain pointer,
    // so the scene must outlive the queued jobs.
    worker_->Queue([pending = pending_, answers = &scene_.answers()] {
        std::vector<ScoreReport> batch;
        {
            std::lock_guard lock(pending->mutex);
            batch.swap(pending->reports);
            pending->writing = batch.size();
        }
        // Each report queues a job, but one job takes all waiting scores: after two quick reports
        // the second job may find nothing.
        if (batch.empty()) return;
        std::string error;
        bool ok = pending->db.IsOpen() || pending->db.Open(pending->file, false, error);
        if (ok) ok = pending->db.Write(batch, error);
        std::lock_guard lock(pending->mutex);
        pending->writing = 0;
        if (ok) {
            // Logs just the change from failing to working, as the branch below logs just the
            // first failure of a row.
            if (pending->failing)
                answers->Post([written = batch.size()] {
                    log::Line("leaderboards: writes work again (" + std::to_string(written) +
                              " scores written)");
                });
            pending->failing = false;
            return;
        }
        pending->db.Close(); // reopened by the next write
        // The failed batch goes back in front of reports that arrived meanwhile, keeping report
        // order: 3 failed and 2 new leave 5 waiting. No retry is queued here; the next report
        // brings it.
        pending->reports.insert(pending->reports.begin(), batch.begin(), batch.end());
        if (!pending->failing) {
            answers->Post([error, kept = pending->reports.size()] {
                log::Line("leaderboards: write failed (" + error + "); " + std::to_string(kept) +
                          " scores kept for the next write");
            });
        }
        pending->failing = true;
    });
}

} // namespace engine
