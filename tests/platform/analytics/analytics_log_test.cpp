// The desktop record of analytics: one JSON line per event in analytics.jsonl, in the file as
// soon as the call returns, and a trace line without the wall-clock time.
#include "platform/analytics/analytics_log.h"

#include "platform/analytics/desktop_attribution.h"
#include "platform/analytics/desktop_social.h"
#include "platform/core/scene.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <optional>
#include <regex>

namespace engine {
namespace {

// Flattens each trace event to one string, the event name followed by " name=value" per field, so
// a test can compare whole traces. A field holding neither text nor a double keeps its name with
// nothing after the equals sign. Doubles go through std::to_string, which gives six decimals: 0
// reads as 0.000000.
class Lines final : public TraceSink {
public:
    void Event(std::string_view ev, std::initializer_list<TraceField> fields) override {
        std::string line(ev);
        for (const TraceField& f : fields) {
            line += " " + std::string(f.name) + "=";
            if (const auto* s = std::get_if<std::string_view>(&f.value)) line += *s;
            if (const auto* d = std::get_if<double>(&f.value)) line += std::to_string(*d);
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// A file that does not open gives an empty vector, so callers see the failure as a wrong line
// count.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AnalyticsLog, EachEventIsOneTimedJsonLineInTheFileAtOnce) {
    test::TempDir dir;
    Scene scene;
    Lines trace;
    scene.SetTrace(&trace);
    AnalyticsLog log(scene, dir.Path());
    DesktopSocial desktop(log);
    SocialService& social = desktop;
    // Initialize records the "start" line itself, which is why three logged events give four
    // lines.
    social.Initialize();
    social.LogAppEvent("Played5Minutes", 0.0f);
    EventParameters level{{std::string(social.LevelParameter()), "7"}};
    social.LogAppEvent(social.LevelAchievedEvent(), 0.0f, &level);
    // With no value passed the line holds null, unlike the explicit 0.0f above, which is written
    // as 0.
    social.LogAppEvent("EnabledNotifications");
    // Read while the log is still open: nothing waits in a buffer.
    std::vector<std::string> lines = FileLines(dir.Path() / "analytics.jsonl");
    // This has to stop the test on a mismatch, because the loop below uses the same index into the
    // four entries of rest.
    ASSERT_EQ(lines.size(), 4u);
    // The time differs on every run, so only its shape is checked. Group 1 takes all that follows
    // it, closing brace included, so the expected strings end with a brace but do not open with
    // one.
    const std::regex timed(R"(^\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",(.*)$)");
    const std::string rest[] = {
        R"("service":"social","name":"start","value":null,"parameters":null})",
        R"("service":"social","name":"Played5Minutes","value":0,"parameters":null})",
        R"("service":"social","name":"level_achieved","value":0,"parameters":{"level":"7"}})",
        R"("service":"social","name":"EnabledNotifications","value":null,"parameters":null})"};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, timed)) << lines[i];
        EXPECT_EQ(m[1].str(), rest[i]);
    }
    // Where the file writes null, the trace leaves the field out, and parameters are flattened to
    // key=value text.
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{
                  "analytics service=social name=start",
                  "analytics service=social name=Played5Minutes value=0.000000",
                  "analytics service=social name=level_achieved value=0.000000 params=level=7",
                  "analytics service=social name=EnabledNotifications"}));
}

// The lines are written by hand into kept buffers; they read byte for byte as the JSON library
// writes them, whole numbers as integers, text that is not UTF-8 mended as it mends it.
TEST(AnalyticsLog, LinesAreWhatTheJsonLibraryWritesForAnyTextAndValue) {
    // An absent optional and an empty one are different cases: no parameters must be written as
    // null, an empty EventParameters as {}.
    struct Case {
        std::string name;
        std::optional<float> value;
        std::optional<EventParameters> parameters;
    };
    // The literal before "A" is split because a hex escape takes in every hex digit after it, so
    // \x82A would be read as one escape. 2e15f is whole but beyond the integer limit used below,
    // and 0.1f shows its float error once widened to double: 0.10000000149011612.
    const Case cases[] = {
        {"Played5Minutes", 0.0f, std::nullopt},
        {"quote \" backslash \\ slash /", -3.0f, std::nullopt},
        {std::string("controls \b\f\n\r\t\x01\x1f\x7f nul ") + '\0', std::nullopt,
         EventParameters{{"key \"\t", "value\n\\"}}},
        {"utf-8 \xC3\xA9 \xE2\x82\xAC", 123456.0f, EventParameters{}},
        // Not UTF-8: each sequence that is not well formed becomes U+FFFD.
        {"stray \x80 cut \xC3", std::nullopt, EventParameters{{"k\xFF", "\xE2\x82"}}},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80 past \xF4\x90\x80\x80 end", std::nullopt,
         std::nullopt},
        {"cut before ASCII \xE2\x82"
         "A \xF0\x9F\x98 ok \xF0\x9F\x98\x80",
         std::nullopt, std::nullopt},
        {"level_achieved", 7.0f, EventParameters{{"level", "7"}, {"a", ""}}},
        {"fraction", 0.1f, std::nullopt},
        {"whole but huge", 2e15f, std::nullopt},
        {"largest", 3.4e38f, std::nullopt},
        {"negative zero", -0.0f, std::nullopt},
        {"not a number", std::nanf(""), std::nullopt},
        {"infinite", -INFINITY, std::nullopt},
    };
    test::TempDir dir;
    Scene scene;
    AnalyticsLog log(scene, dir.Path());
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        log.Record("social", c.name, c.value, c.parameters ? &*c.parameters : nullptr);
        // The ordered variant keeps keys as inserted; plain nlohmann::json would sort them and put
        // name before service.
        nlohmann::ordered_json line;
        line["service"] = "social";
        line["name"] = c.name;
        double v = c.value.value_or(0);
        // Finiteness and size are tested before the cast to int64_t, which is undefined for NaN or
        // out-of-range values. So -3.0f becomes -3 and -0.0f becomes 0, while NaN and infinity
        // stay doubles, which the library dumps as null.
        if (!c.value)
            line["value"] = nullptr;
        else if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
            line["value"] = static_cast<int64_t>(v);
        else
            line["value"] = v;
        line["parameters"] = c.parameters ? nlohmann::ordered_json(*c.parameters) : nullptr;
        // An indent of -1 keeps the dump on one line, false leaves UTF-8 bytes unescaped, and the
        // replace handler writes U+FFFD where the default one would throw.
        expected.push_back(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    EXPECT_EQ(log.Lines(), expected);
    std::vector<std::string> file = FileLines(dir.Path() / kAnalyticsLogFile);
    // The count also proves that newlines inside names and values were escaped, since a raw one
    // would split its record in two.
    ASSERT_EQ(file.size(), expected.size());
    const std::regex timed(R"(^\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",(.*)$)");
    for (size_t i = 0; i < file.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(file[i], m, timed)) << file[i];
        // The pattern consumed the opening brace along with the time, so it is put back before
        // comparing.
        EXPECT_EQ("{" + m[1].str(), expected[i]);
    }
}

TEST(AnalyticsLog, LinesAppendAcrossLaunches) {
    test::TempDir dir;
    // Each pass destroys its log before the next opens the same directory; if opening truncated
    // the file, one line would remain.
    for (int launch = 0; launch < 2; ++launch) {
        Scene scene;
        AnalyticsLog log(scene, dir.Path());
        DesktopSocial desktop(log);
        static_cast<SocialService&>(desktop).LogAppEvent("D1RetentionEvent", 0.0f);
    }
    EXPECT_EQ(FileLines(dir.Path() / kAnalyticsLogFile).size(), 2u);
}

TEST(AnalyticsLog, AFileThatCannotBeOpenedIsOneLineAndEventsGoOn) {
    test::TempDir dir;
    test::LogCapture capture;
    Scene scene;
    Lines trace;
    scene.SetTrace(&trace);
    // The fresh temporary directory has no such subfolder, so the open fails. Two events must
    // still give just one complaint, while the trace and the lines in memory receive both.
    AnalyticsLog log(scene, dir.Path() / "missing" / "dir");
    DesktopSocial desktop(log);
    SocialService& social = desktop;
    social.LogAppEvent("Played5Minutes", 0.0f);
    social.LogAppEvent("Played30Minutes", 0.0f);
    EXPECT_EQ(capture.Count({"Analytics log", "cannot be opened"}), 1);
    EXPECT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(Attribution, StartsOnceWithItsComponentHostedAndTheTokenMasked) {
    test::TempDir dir;
    test::LogCapture capture;
    Scene scene;
    AnalyticsLog log(scene, dir.Path());
    DesktopAttribution attribution(log);
    AttributionConfig config("abcdef123456", AttributionConfig::Environment::Production, true);
    config.SetSendInBackground(true);
    // Start before AddComponent is refused: it leaves a log message but no analytics line and does
    // not count as started.
    attribution.Start(config);
    EXPECT_FALSE(attribution.Started()) << "no component hosted yet";
    Object& host = scene.Create("AttributionService");
    attribution.AddComponent(host);
    EXPECT_NE(host.Get<AttributionComponent>(), nullptr);
    attribution.Start(config);
    // The repeated start adds the second log message and no second analytics line.
    attribution.Start(config);
    EXPECT_TRUE(attribution.Started());
    std::vector<std::string> lines = FileLines(dir.Path() / kAnalyticsLogFile);
    ASSERT_EQ(lines.size(), 1u);
    nlohmann::json line = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(line["service"], "attribution");
    EXPECT_EQ(line["parameters"]["token"], "ab...");
    EXPECT_EQ(line["parameters"]["environment"], "production");
    EXPECT_EQ(line["parameters"]["send_in_background"], "true");
    // The raw line is searched as a whole, so the full token cannot slip through in another field.
    EXPECT_EQ(lines[0].find("abcdef123456"), std::string::npos);
    EXPECT_EQ(capture.Count({"Attribution"}), 2); // not hosted, already started
}

TEST(Attribution, TokensAreTwelveLettersAndDigits) {
    struct Case {
        const char* token;
        bool valid;
    };
    // The valid length is exactly twelve, with eleven and thirteen on either side. The hyphen and
    // \xC3 cases are twelve bytes long, so they fail on their characters alone.
    const Case cases[] = {{"abcdef123456", true},    {"ABCDEF123456", true},
                          {"abcdef12345", false},    {"abcdef1234567", false},
                          {"abcdef-23456", false},   {"", false},
                          {"abcdef12345\xC3", false}};
    for (const Case& c : cases)
        EXPECT_EQ(AttributionConfig::ValidToken(c.token), c.valid) << c.token;
}

} // namespace
} // namespace engine
