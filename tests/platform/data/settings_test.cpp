// Settings: defaults from the file, then the environment, then --set; overrides are checked
// against the defaults.
#include "platform/data/load_error.h"
#include "platform/data/settings.h"
#include "platform/data/usage_error.h"

#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

// One setting of each kind: text, whole number, fraction and boolean. The kind of a default
// decides which overrides are accepted for it.
const char* kDefaults = R"({"time_server_host": "pool.ntp.org", "time_server_port": 123,
                            "ads_test_fill_rate": 0.5, "ads_test_network": true})";

// The lambda captures the map by value, so the returned Environment stays valid after this call.
// std::less<> lets find take the string_view without building a string first.
Environment FakeEnvironment(std::map<std::string, std::string, std::less<>> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(name);
        // An absent variable is reported as nullopt, which keeps it apart from one that is set but
        // empty.
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(Settings, ReadsTheDefaultsWithTheirKinds) {
    Settings s = Settings::Parse("settings.json", kDefaults);
    EXPECT_EQ(s.Get("time_server_host", ""), "pool.ntp.org");
    EXPECT_EQ(s.GetInt("time_server_port", 0), 123);
    EXPECT_EQ(s.GetNumber("ads_test_fill_rate", 0), 0.5);
    EXPECT_TRUE(s.GetBool("ads_test_network", false));
    // Undeclared, or read as another kind: the default at the read site.
    EXPECT_EQ(s.Get("nothing", "fallback"), "fallback");
    EXPECT_EQ(s.GetInt("time_server_host", 7), 7);
    // 0.5 is a number but not a whole one, so GetInt gives the fallback and does not round.
    // Likewise, below, GetBool does not take a non-zero number for true.
    EXPECT_EQ(s.GetInt("ads_test_fill_rate", 7), 7);
    EXPECT_FALSE(s.GetBool("time_server_port", false));
}

TEST(Settings, TheCommandLineWinsOverTheEnvironment) {
    Settings s = Settings::Parse("settings.json", kDefaults);
    s.ApplyEnvironment(FakeEnvironment({{"GAME_SETTING_TIME_SERVER_HOST", "env.example"},
                                        {"GAME_SETTING_TIME_SERVER_PORT", "1123"}}));
    // The third argument says where the value came from and is what an error message would start
    // with. The port is not overridden here, so its value from the environment has to survive.
    s.Override("time_server_host", "cli.example", "--set time_server_host=cli.example");
    EXPECT_EQ(s.Get("time_server_host", ""), "cli.example");
    EXPECT_EQ(s.GetInt("time_server_port", 0), 1123);
}

TEST(Settings, EnvironmentNamesAreUpperCase) {
    EXPECT_EQ(Settings::EnvironmentName("ads_sdk_key"), "GAME_SETTING_ADS_SDK_KEY");
}

// An override that must be refused, with the whole message expected for it.
struct OverrideCase {
    std::string name, value, message;
};

class SettingsOverrideErrors : public testing::TestWithParam<OverrideCase> {};

TEST_P(SettingsOverrideErrors, NameTheOverride) {
    Settings s = Settings::Parse("settings.json", kDefaults);
    const OverrideCase& c = GetParam();
    try {
        // Builds the same label a command line would give, so each expected message starts with
        // it.
        s.Override(c.name, c.value, "--set " + c.name + "=" + c.value);
        FAIL();
    } catch (const UsageError& e) {
        EXPECT_EQ(e.what(), c.message);
    }
}

// One row for an undeclared name and three for values that do not fit the kind of their default.
// "12a" begins like a number but must be refused as a whole, and "inf" is refused although common
// number parsers accept it.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsOverrideErrors,
    testing::Values(OverrideCase{"time_server_hots", "x",
                                 "--set time_server_hots=x: no setting named "
                                 "time_server_hots"},
                    OverrideCase{"time_server_port", "12a",
                                 "--set time_server_port=12a: expected a number"},
                    OverrideCase{"ads_test_fill_rate", "inf",
                                 "--set ads_test_fill_rate=inf: expected a number"},
                    OverrideCase{"ads_test_network", "yes",
                                 "--set ads_test_network=yes: expected true or false"}));

TEST(Settings, AnEnvironmentOverrideIsCheckedToo) {
    Settings s = Settings::Parse("settings.json", kDefaults);
    try {
        // A value of 1 is not taken for true. The message names the variable in its upper-case
        // form, as the user would have typed it.
        s.ApplyEnvironment(FakeEnvironment({{"GAME_SETTING_ADS_TEST_NETWORK", "1"}}));
        FAIL();
    } catch (const UsageError& e) {
        // Both sides are C strings here, so EXPECT_EQ would compare their addresses.
        EXPECT_STREQ(e.what(), "GAME_SETTING_ADS_TEST_NETWORK=1: expected true or false");
    }
}

TEST(Settings, BadDefaultsNameTheFileAndKey) {
    // Returns the error text, or "parsed" when nothing was thrown, so a missing error shows up as
    // a plain mismatch. Both returns build a std::string because the lambda's return type is
    // deduced and has to agree.
    auto message = [](const char* text) {
        try {
            Settings::Parse("settings.json", text);
        } catch (const LoadError& e) {
            return std::string(e.what());
        }
        return std::string("parsed");
    };
    EXPECT_EQ(message(R"({"links": ["a"]})"),
              "settings.json: /links: expected a string, number or boolean, got an array");
    // Only the capital letter is wrong. Lower-case names keep the mapping to upper-case
    // environment variables unambiguous.
    EXPECT_EQ(message(R"({"Links": "a"})"),
              "settings.json: /Links: a setting name is lower-case letters, digits and \"_\"");
    EXPECT_EQ(message("[]"), "settings.json: /: expected an object, got an array");
    // The input is a single character, so the parser meets the end of it at column 2.
    EXPECT_EQ(message("{"), "settings.json: line 1, column 2: syntax error while parsing object "
                            "key - unexpected end of input; expected string literal");
}

} // namespace
} // namespace engine
