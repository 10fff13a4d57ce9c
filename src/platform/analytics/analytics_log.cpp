#include "platform/analytics/analytics_log.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

std::string WallClockNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
    char withMs[48];
    std::snprintf(withMs, sizeof(withMs), "%s.%03dZ", text, static_cast<int>(ms));
    return withMs;
}

nlohmann::ordered_json ValueJson(std::optional<float> value) {
    if (!value) return nullptr;
    double v = *value;
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return static_cast<int64_t>(v);
    return v;
}

std::string ParamsText(const EventParameters& parameters) {
    std::string text;
    for (const auto& [key, value] : parameters) {
        if (!text.empty()) text += ',';
        text += key + '=' + value;
    }
    return text;
}

} // namespace

AnalyticsLog::AnalyticsLog(Scene& scene, const std::filesystem::path& dataDir) : scene_(scene) {
    if (!dataDir.empty()) file_ = dataDir / kAnalyticsLogFile;
}

// At the first event: a launch that records nothing leaves no file behind.
bool AnalyticsLog::Open() {
    if (fd_ >= 0) return true;
    if (file_.empty() || openFailed_) return false;
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    openFailed_ = true;
    log::Line("Analytics log " + file_.string() + " cannot be opened (" + std::strerror(errno) +
              "); events are not written to it");
    return false;
}

AnalyticsLog::~AnalyticsLog() {
    if (fd_ >= 0) ::close(fd_);
}

void AnalyticsLog::Record(std::string_view service, std::string_view name,
                          std::optional<float> value, const EventParameters* parameters) {
    nlohmann::ordered_json line;
    line["service"] = service;
    line["name"] = name;
    line["value"] = ValueJson(value);
    line["parameters"] = parameters ? nlohmann::ordered_json(*parameters) : nullptr;
    lines_.push_back(line.dump());
    if (Open()) {
        nlohmann::ordered_json timed;
        timed["time"] = WallClockNow();
        timed.update(line);
        Append(timed.dump() + "\n");
    }
    TraceSink* trace = scene_.trace();
    if (!trace) return;
    std::string params = parameters ? ParamsText(*parameters) : std::string();
    if (value && parameters)
        trace->Event("analytics", {{"service", service},
                                   {"name", name},
                                   {"value", static_cast<double>(*value)},
                                   {"params", std::string_view(params)}});
    else if (value)
        trace->Event(
            "analytics",
            {{"service", service}, {"name", name}, {"value", static_cast<double>(*value)}});
    else if (parameters)
        trace->Event("analytics",
                     {{"service", service}, {"name", name}, {"params", std::string_view(params)}});
    else
        trace->Event("analytics", {{"service", service}, {"name", name}});
}

// One write per line on an append-only descriptor: lines never interleave or tear apart, and
// each is in the file (the kernel's) when this returns.
void AnalyticsLog::Append(const std::string& line) {
    size_t written = 0;
    while (written < line.size()) {
        ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!reportedFailure_)
                log::Line("Analytics log " + file_.string() + " write failed (" +
                          std::strerror(errno) + ")");
            reportedFailure_ = true;
            return;
        }
        written += static_cast<size_t>(n);
    }
}

} // namespace engine
