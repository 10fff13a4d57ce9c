#pragma once
// Local notifications on the desktop: the pending reminders are kept in `reminders.json` in the
// data dir, replaced whole on every change (on the disk worker), as a phone's scheduler would
// hold them; `game --reminders` lists them. Nothing pops up on the desktop: the file and the
// listing are what a person checks.
#include "platform/mobile/desktop_services.h"
#include "platform/mobile/disk_worker.h"
#include "platform/mobile/reminder_file.h"

#include <memory>
#include <vector>

namespace engine {

class ServiceAnswers;

class DesktopNotifications final : public Notifications {
public:
    // `dataDir` empty: kept in memory only. `writesNothing`: read at start, never written.
    DesktopNotifications(const DesktopServicesConfig& config, std::shared_ptr<DiskWorker> worker,
                         ServiceAnswers& answers);

    bool IsInitialized() const override { return allowed_; }
    void CancelAll() override;
    void Schedule(const NotificationContent& content, double delaySeconds, Repeat repeat) override;

    const std::vector<PendingReminder>& Pending() const { return pending_; }

private:
    void Keep();

    std::filesystem::path file_;
    bool writes_;
    bool allowed_;
    WallClock clock_;
    std::shared_ptr<DiskWorker> worker_;
    ServiceAnswers& answers_;
    std::vector<PendingReminder> pending_;
};

} // namespace engine
