#pragma once
// The desktop record of everything handed to the analytics services: one JSON line per app
// event or service start, appended to `kAnalyticsLogFile` in the data dir and flushed at once,
// and an `analytics` line in the scene's trace.
//
// A file line: {"time":"2026-01-02T03:04:05.678Z","service":"social","name":"D1RetentionEvent",
// "value":0,"parameters":null} (value and parameters null when absent). The trace line carries
// the same without the wall-clock time, so a replay writes the same trace:
// {"ev":"analytics","service":"social","name":"level_achieved","value":0,"params":"level=7"}.
// Without a data dir (tests, a scene made in code) the lines are kept in memory only.
//
// An event of whole-number value (every one the game logs) allocates nothing while the lines
// fit the buffers made at construction: it is written there by hand, byte for byte as the JSON
// library would (a value with a fraction is left to the library).
#include "platform/analytics/social_service.h"
#include "platform/data/data_dir_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

// The analytics log's file name in the player's data dir.
inline constexpr std::string_view kAnalyticsLogFile = data_dir_files::kAnalyticsLog;

class AnalyticsLog {
public:
    // `dataDir` empty: memory only. The file is opened at the first event; one that cannot be
    // opened is one log line, and the events are then still traced and kept in memory.
    AnalyticsLog(Scene& scene, const std::filesystem::path& dataDir);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    void Record(std::string_view service, std::string_view name, std::optional<float> value,
                const EventParameters* parameters);
    // Every line recorded in this launch, without the "time" member, in order.
    std::vector<std::string> Lines() const;

private:
    bool Open();
    void Append(std::string_view line);
    void Trace(std::string_view service, std::string_view name, std::optional<float> value,
               const EventParameters* parameters);

    Scene& scene_;
    std::filesystem::path file_;
    int fd_ = -1;
    bool openFailed_ = false;
    bool reportedFailure_ = false;
    std::string line_;     // the line being recorded
    std::string fileLine_; // the same with the time in front, as the file gets it
    std::string params_;   // the parameters as the trace gets them
    std::string recorded_; // every line recorded, each ended by '\n'
};

} // namespace engine
