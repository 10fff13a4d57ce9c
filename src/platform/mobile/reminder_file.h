#pragma once
// The pending reminders as the desktop notification service keeps them in the data dir
// (`reminders.json`), and their listing for `game --reminders`.
//
//     {"reminders": [{"title": "...", "subtitle": "", "body": "...", "category": "",
//                     "fire_at_ms": 1798244066000, "repeat": "daily"}]}
//
// `fire_at_ms` is the first time it fires, in milliseconds since 1970-01-01 00:00 UTC; a daily
// reminder then fires every 24 hours after it.
#include "platform/mobile/mobile_services.h"

#include "platform/data/data_dir_files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PendingReminder {
    NotificationContent content;
    int64_t fireAtMs = 0;
    Repeat repeat = Repeat::None;

    // The first time at or after `nowMs` it fires; nothing for a one-off already past.
    std::optional<int64_t> NextFire(int64_t nowMs) const;
};

inline constexpr std::string_view kRemindersFile = data_dir_files::kReminders;

std::string WriteReminders(const std::vector<PendingReminder>& reminders);
// Throws std::runtime_error saying what is wrong with the text.
std::vector<PendingReminder> ReadReminders(std::string_view text);

// What `game --reminders` prints for the data dir `dataDir` at `nowMs`. Only reads: it may run
// beside a game that is playing. Returns false (and `out` holds the one error line) when the
// file is there but broken or unreadable.
bool ListReminders(const std::filesystem::path& dataDir, int64_t nowMs, std::string& out);

} // namespace engine
