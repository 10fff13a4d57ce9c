/*
 * Builds the four desktop backends around one disk worker and names what they keep in the data
 * dir. The backends own the worker jointly, so it lives as long as one of them does, and their
 * writes share a single queue.
 */
#include "platform/mobile/desktop_services.h"

#include "platform/core/scene.h"
#include "platform/mobile/desktop_game_services.h"
#include "platform/mobile/desktop_notifications.h"
#include "platform/mobile/desktop_rating.h"
#include "platform/mobile/desktop_share.h"

#include <chrono>

namespace engine {

int64_t SystemWallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

MobileServices::Backends DesktopServices(Scene& scene, const DesktopServicesConfig& config) {
    auto worker = std::make_shared<DiskWorker>();
    MobileServices::Backends b;
    b.notifications = std::make_unique<DesktopNotifications>(config, worker, scene.answers());
    b.rating = std::make_unique<DesktopRating>(scene, config, worker);
    b.share = std::make_unique<DesktopShare>(scene, config, worker);
    b.games = std::make_unique<DesktopGameServices>(scene, config, worker);
    return b;
}

const std::vector<std::string>& DesktopServiceFiles() {
    // Built once, at the first call, and kept for the whole run, so callers may hold on to the
    // returned reference.
    static const std::vector<std::string> kFiles{
        std::string(kRemindersFile), std::string(kRatingFile), std::string(kLeaderboardsFile),
        std::string(kSharesFolder)};
    return kFiles;
}

} // namespace engine
