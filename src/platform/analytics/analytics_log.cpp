#include "platform/analytics/analytics_log.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

// Room made ahead: a line is about 100 bytes; a launch records a few dozen.
constexpr size_t kLineCapacity = 512;
constexpr size_t kRecordedCapacity = 16 * 1024;

// 2026-01-02T03:04:05.678Z
void AppendWallClockNow(std::string& out) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
    char withMs[48];
    int length = std::snprintf(withMs, sizeof(withMs), "%s.%03dZ", text, static_cast<int>(ms));
    out.append(withMs, static_cast<size_t>(length));
}

// The UTF-8 sequence at the start of `text` (not empty, not starting with an ASCII byte): how
// many bytes it takes, and whether it is well formed. One that is not (a stray or missing
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF) takes its lead
// and the continuation bytes that were still right, so a cut sequence counts once.
struct Utf8Sequence {
    size_t bytes;
    bool wellFormed;
};
Utf8Sequence Utf8SequenceAt(std::string_view text) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0) return {1, false};
    // The second byte's range depends on the lead; the rest are plain continuation bytes.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    for (size_t i = 1; i < length; ++i) {
        if (i >= text.size() || at(i) < low || at(i) > high) return {i, false};
        low = 0x80, high = 0xBF;
    }
    return {length, true};
}

// A JSON string as the JSON library writes it: quotes, backslashes and control characters
// escaped (the usual ones by letter), UTF-8 as it stands, and each sequence that is not well
// formed replaced by U+FFFD, so every line stays valid JSON whatever it was given.
void AppendString(std::string& out, std::string_view text) {
    static constexpr std::string_view kByLetter = "\"\\\b\f\n\r\t";
    static constexpr std::string_view kLetters = "\"\\bfnrt";
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const Utf8Sequence sequence = Utf8SequenceAt(text.substr(i));
            out.append(sequence.wellFormed ? text.substr(i, sequence.bytes) : "\xEF\xBF\xBD");
            i += sequence.bytes;
            continue;
        }
        if (size_t k = kByLetter.find(c); k != std::string_view::npos) {
            out += '\\';
            out += kLetters[k];
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
        ++i;
    }
    out += '"';
}

// A whole number as an integer, null when absent.
void AppendValue(std::string& out, std::optional<float> value) {
    if (!value) {
        out += "null";
        return;
    }
    double v = *value;
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, static_cast<int64_t>(v)).ptr);
        return;
    }
    out += nlohmann::ordered_json(v).dump(); // NOTE: allocates; no event of the game has one
}

void AppendParameters(std::string& out, const EventParameters* parameters) {
    if (!parameters) {
        out += "null";
        return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, value] : *parameters) {
        if (!first) out += ',';
        first = false;
        AppendString(out, key);
        out += ':';
        AppendString(out, value);
    }
    out += '}';
}

// level=7,other=x: the trace's form.
void ParamsText(std::string& out, const EventParameters& parameters) {
    out.clear();
    for (const auto& [key, value] : parameters) {
        if (!out.empty()) out += ',';
        out += key;
        out += '=';
        out += value;
    }
}

} // namespace

AnalyticsLog::AnalyticsLog(Scene& scene, const std::filesystem::path& dataDir) : scene_(scene) {
    if (!dataDir.empty()) file_ = dataDir / kAnalyticsLogFile;
    line_.reserve(kLineCapacity);
    fileLine_.reserve(kLineCapacity);
    params_.reserve(kLineCapacity);
    recorded_.reserve(kRecordedCapacity);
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
    line_ = "{\"service\":";
    AppendString(line_, service);
    line_ += ",\"name\":";
    AppendString(line_, name);
    line_ += ",\"value\":";
    AppendValue(line_, value);
    line_ += ",\"parameters\":";
    AppendParameters(line_, parameters);
    line_ += '}';
    recorded_ += line_;
    recorded_ += '\n';
    if (Open()) {
        fileLine_ = "{\"time\":\"";
        AppendWallClockNow(fileLine_);
        fileLine_ += "\",";
        fileLine_.append(line_, 1); // the members after the opening brace
        fileLine_ += '\n';
        Append(fileLine_);
    }
    Trace(service, name, value, parameters);
}

std::vector<std::string> AnalyticsLog::Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < recorded_.size()) {
        size_t end = recorded_.find('\n', start);
        lines.emplace_back(recorded_, start, end - start);
        start = end + 1;
    }
    return lines;
}

void AnalyticsLog::Trace(std::string_view service, std::string_view name,
                         std::optional<float> value, const EventParameters* parameters) {
    TraceSink* trace = scene_.trace();
    if (!trace) return;
    if (parameters) ParamsText(params_, *parameters);
    if (value && parameters)
        trace->Event("analytics", {{"service", service},
                                   {"name", name},
                                   {"value", static_cast<double>(*value)},
                                   {"params", std::string_view(params_)}});
    else if (value)
        trace->Event(
            "analytics",
            {{"service", service}, {"name", name}, {"value", static_cast<double>(*value)}});
    else if (parameters)
        trace->Event("analytics",
                     {{"service", service}, {"name", name}, {"params", std::string_view(params_)}});
    else
        trace->Event("analytics", {{"service", service}, {"name", name}});
}

// One write per line on an append-only descriptor: lines never interleave or tear apart, and
// each is in the file (the kernel's) when this returns.
void AnalyticsLog::Append(std::string_view line) {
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
