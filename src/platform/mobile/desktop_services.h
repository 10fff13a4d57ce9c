#pragma once
// The desktop implementations of the mobile services, each of which really does its job where a
// person can see or check it:
// - notifications: the pending reminders kept in `reminders.json` in the data dir, as a phone's
//   scheduler holds them (content, next time, repeat); `game --reminders` lists them;
// - rating: an in-game rating card (the scene's `RatingCard`), not shown twice within the
//   cooling-off period; when it was last shown is kept in `rating.json`;
// - share: the frame as `shares/<file name>.png` beside `shares/<file name>.txt` with the
//   message, and the message on the clipboard where there is a window;
// - game services: local boards in SQLite (`leaderboards.db`), written on a worker; the scene's
//   `LeaderboardScreen` shows their top tens.
//
// Without a data dir nothing is kept on disk; with `writesNothing` the files are read (earlier
// boards show) and never written.
#include "platform/mobile/mobile_services.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Milliseconds since 1970-01-01 00:00 UTC.
using WallClock = std::function<int64_t()>;
int64_t SystemWallClockMs();

struct DesktopServicesConfig {
    std::filesystem::path dataDir; // empty: nothing on disk
    bool writesNothing = false;
    bool notificationsAllowed = true;  // the player's permission (setting)
    double ratingCoolingOffDays = 122; // setting
    WallClock wallClock = SystemWallClockMs;
};

MobileServices::Backends DesktopServices(Scene& scene, const DesktopServicesConfig& config);

// The files and folders these services keep in the data dir, relative to it.
const std::vector<std::string>& DesktopServiceFiles();

// Where a window can give the share its picture and its clipboard. The window backend fills
// these for the life of the window; headless they stay empty.
struct DesktopScreen {
    std::function<std::optional<Image>()> capture; // the frame drawn so far
    std::function<void(const std::string&)> setClipboard;
};

} // namespace engine
