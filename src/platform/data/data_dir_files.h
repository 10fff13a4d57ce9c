#pragma once
// Every file the game keeps in the player's data dir, in one list.
//
// The saved-state store and each device service that keeps a file of its own (analytics log,
// leaderboards, pending reminders, shares) names it here, and reads the name from here, so that
// nothing else may write over it: an output path the player gives on the command line that is
// one of these files is refused (see IsDataDirFile in data_dir.h).
#include <array>
#include <string_view>

namespace engine::data_dir_files {

// The saved-state database and its key (see platform/store/store.h).
inline constexpr std::string_view kSavedStateDatabase = "saved_state.db";
inline constexpr std::string_view kSavedStateKey = "saved_state.key";
// The desktop mobile services' own files (see platform/mobile/desktop_services.h).
inline constexpr std::string_view kReminders = "reminders.json";
inline constexpr std::string_view kRating = "rating.json";
inline constexpr std::string_view kLeaderboards = "leaderboards.db";
inline constexpr std::string_view kShares = "shares"; // a folder: every file in it is the game's

// The analytics log: one JSON line per event (see platform/analytics/analytics_log.h).
inline constexpr std::string_view kAnalyticsLog = "analytics.jsonl";
// The window's shader programs as its driver's binaries (see platform/render/program_cache.h).
inline constexpr std::string_view kShaderPrograms = "shader_programs.bin";

struct Entry {
    std::string_view name;
    // True: every file whose name starts with `name` (companions, copies kept aside, a file
    // being written before it is moved into place).
    bool prefix = false;
};

inline constexpr std::array kAll{
    // The database, its -wal and -shm companions, and its key with the key's temporary file.
    Entry{kSavedStateDatabase, true},
    Entry{kSavedStateKey, true},
    // Damaged, keyless or foreign databases kept aside: "saved_state-<why>-<time>.db".
    Entry{"saved_state-", true},
    Entry{kAnalyticsLog},
    // The reminders, the rating's cooling-off and the boards, each with its temporary file or
    // journal; the shares folder.
    Entry{kReminders, true},
    Entry{kRating, true},
    Entry{kLeaderboards, true},
    Entry{kShares, true},
    // The kept shader programs, with the temporary file they are written to.
    Entry{kShaderPrograms, true},
};

} // namespace engine::data_dir_files
