/*
 * Converts pending reminders to and from their JSON text and prints them as a list.
 * `WriteReminders` and `ReadReminders` must agree on the field names, as the reader rejects the
 * whole text when one entry lacks a field or holds a wrong value. `ListReminders` ties the rest
 * together: it reads and parses the file, asks `NextFire` for each reminder's next time and
 * formats that as a UTC time and a wait. A missing file counts as no reminders, not as a failure.
 */
#include "platform/mobile/reminder_file.h"

#include "platform/mobile/read_whole_file.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <stdexcept>

namespace engine {

namespace {
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;
constexpr int64_t kLatestMs = int64_t{1} << 53;

std::string UtcText(int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// Rounds up, so 61,000 ms gives 120,999 / 60,000 = 2 and reads "in 0 h 2 min"; only a wait of 0
// shows 0 minutes.
std::string InText(int64_t ms) {
    int64_t minutes = (ms + 59'999) / 60'000; // a part of a minute counts as one
    return "in " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// A missing key makes `at` throw a JSON exception, which `ReadReminders` rewords; a value of the
// wrong type throws a runtime_error that names the key and passes through unchanged.
std::string Field(const nlohmann::json& entry, const char* key) {
    const auto& value = entry.at(key);
    if (!value.is_string()) throw std::runtime_error(std::string(key) + " is not a text");
    return value.get<std::string>();
}
} // namespace

// NOTE: for times between 1970 and 2^53 ms (what the file may hold and any clock gives).
std::optional<int64_t> PendingReminder::NextFire(int64_t nowMs) const {
    if (fireAtMs >= nowMs) return fireAtMs;
    if (repeat == Repeat::None) return std::nullopt;
    // Whole days rounded up, so the result is never before `nowMs`. With a first time of 0 and now
    // at 25 h (90,000,000 ms), 176,399,999 / 86,400,000 gives 2, so it fires at 48 h; at exactly
    // 24 h it gives 1, which is now itself.
    int64_t days = (nowMs - fireAtMs + kDayMs - 1) / kDayMs;
    return fireAtMs + days * kDayMs;
}

std::string WriteReminders(const std::vector<PendingReminder>& reminders) {
    nlohmann::json list = nlohmann::json::array();
    for (const PendingReminder& r : reminders) {
        list.push_back({{"title", r.content.title},
                        {"subtitle", r.content.subtitle},
                        {"body", r.content.body},
                        {"category", r.content.categoryId},
                        {"fire_at_ms", r.fireAtMs},
                        {"repeat", r.repeat == Repeat::Daily ? "daily" : "none"}});
    }
    return nlohmann::json{{"reminders", list}}.dump(2) + "\n";
}

std::vector<PendingReminder> ReadReminders(std::string_view text) {
    // With exceptions off, broken text comes back as a discarded value, which the next line tests.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error("not JSON");
    if (!doc.is_object() || !doc.contains("reminders") || !doc["reminders"].is_array())
        throw std::runtime_error("no \"reminders\" list");
    std::vector<PendingReminder> out;
    for (const nlohmann::json& entry : doc["reminders"]) {
        try {
            PendingReminder r;
            r.content = {Field(entry, "title"), Field(entry, "subtitle"), Field(entry, "body"),
                         Field(entry, "category")};
            const auto& at = entry.at("fire_at_ms");
            // A number written as 1.5 or 1e3 is parsed as floating point and is refused here.
            if (!at.is_number_integer())
                throw std::runtime_error("fire_at_ms is not a whole number");
            // From 1970 to about the year 287,000: the day arithmetic cannot overflow.
            bool inRange = at.is_number_unsigned()
                               ? at.get<uint64_t>() <= static_cast<uint64_t>(kLatestMs)
                               : at.get<int64_t>() >= 0 && at.get<int64_t>() <= kLatestMs;
            if (!inRange) throw std::runtime_error("fire_at_ms is out of range");
            r.fireAtMs = at.get<int64_t>();
            std::string repeat = Field(entry, "repeat");
            if (repeat != "daily" && repeat != "none")
                throw std::runtime_error("repeat is neither \"daily\" nor \"none\"");
            r.repeat = repeat == "daily" ? Repeat::Daily : Repeat::None;
            out.push_back(std::move(r));
        } catch (const nlohmann::json::exception&) {
            // Catches only the JSON library's exceptions; the runtime_errors thrown above keep
            // their own text.
            throw std::runtime_error("a reminder lacks a field");
        }
    }
    return out;
}

bool ListReminders(const std::filesystem::path& dataDir, int64_t nowMs, std::string& out) {
    std::filesystem::path file = dataDir / kRemindersFile;
    std::string error;
    std::optional<std::string> text = ReadWholeFile(file, error);
    if (!text) {
        if (!error.empty()) {
            out = error + "\n";
            return false;
        }
        out = "No reminders pending (" + file.string() + " does not exist).\n";
        return true;
    }
    std::vector<PendingReminder> reminders;
    try {
        reminders = ReadReminders(*text);
    } catch (const std::exception& e) {
        out = file.string() + ": " + e.what() + "\n";
        return false;
    }
    std::string lines;
    int pending = 0;
    for (const PendingReminder& r : reminders) {
        std::optional<int64_t> next = r.NextFire(nowMs);
        // A one-off already past is neither listed nor counted, so a file with entries can still
        // report none pending.
        if (!next) continue;
        ++pending;
        lines += "  \"" + r.content.title + "\": " + r.content.body + "\n    fires " +
                 UtcText(*next) + " (" + InText(*next - nowMs) + ")" +
                 (r.repeat == Repeat::Daily ? ", then every day\n" : ", once\n");
    }
    if (pending == 0) {
        out = "No reminders pending (" + file.string() + ").\n";
        return true;
    }
    out = std::to_string(pending) + (pending == 1 ? " reminder" : " reminders") + " pending (" +
          file.string() + "):\n" + lines;
    return true;
}

} // namespace engine
