/*
 * Holds the pending reminders in memory and rewrites their file whole after each change. The
 * constructor reads the earlier list on the calling thread; later changes go through Keep, which
 * turns the list into text and queues the write. Jobs run in queue order, so the newest list is
 * written last.
 */
#include "platform/mobile/desktop_notifications.h"

#include "platform/core/log.h"
#include "platform/core/service_answers.h"
#include "platform/mobile/read_whole_file.h"

#include <cmath>

namespace engine {

DesktopNotifications::DesktopNotifications(const DesktopServicesConfig& config,
                                           std::shared_ptr<DiskWorker> worker,
                                           ServiceAnswers& answers)
    : writes_(!config.dataDir.empty() && !config.writesNothing),
      allowed_(config.notificationsAllowed), clock_(config.wallClock), worker_(std::move(worker)),
      answers_(answers) {
    if (config.dataDir.empty()) return;
    file_ = config.dataDir / kRemindersFile;
    std::string error;
    std::optional<std::string> text = ReadWholeFile(file_, error);
    // Without text, an empty error means a silent start with no reminders; otherwise the error is
    // logged first.
    if (!text) {
        if (!error.empty()) log::Line("notifications: " + error);
        return;
    }
    try {
        pending_ = ReadReminders(*text);
    } catch (const std::exception& e) {
        // The next schedule replaces it; until then the listing reports it broken.
        log::Line("notifications: " + file_.string() + ": " + e.what() +
                  " (replaced at the next change)");
    }
}

void DesktopNotifications::CancelAll() {
    if (!pending_.empty()) log::Line("notifications: every pending reminder cancelled");
    pending_.clear();
    Keep();
}

void DesktopNotifications::Schedule(const NotificationContent& content, double delaySeconds,
                                    Repeat repeat) {
    // Without permission the request is dropped, not held for later.
    if (!allowed_) return;
    // The due time is absolute, so it still holds after a restart: a delay of 90.5 s adds 90500 ms
    // to the wall clock.
    int64_t at = clock_() + static_cast<int64_t>(std::llround(delaySeconds * 1000));
    pending_.push_back({content, at, repeat});
    log::Line("notifications: \"" + content.title + "\" in " +
              std::to_string(static_cast<int64_t>(delaySeconds) / 60) + " min" +
              (repeat == Repeat::Daily ? ", then every day" : ""));
    Keep();
}

// The whole list goes to the worker as text; the worker only writes it.
void DesktopNotifications::Keep() {
    if (!writes_) return;
    std::string text = WriteReminders(pending_);
    // The job owns its path and text, so later changes to the list cannot reach it. The answers
    // object is only pointed to and must outlive the queued jobs.
    worker_->Queue([file = file_, text = std::move(text), answers = &answers_] {
        std::string error;
        if (ReplaceFile(file, text, error)) return;
        answers->Post([error] { log::Line("notifications: " + error); });
    });
}

} // namespace engine
