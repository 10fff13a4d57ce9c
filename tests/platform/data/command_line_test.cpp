// The flag table parses what it documents and names the flag of every bad command line.
#include "platform/data/command_line.h"
#include "platform/data/usage_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Runs argument lists through CommandLine::Parse and compares either the Options it returns or the
// text of the UsageError it throws. Good input is checked field by field in plain tests, while bad
// input sits in a table whose rows each become one run of NameTheFlag. This helper lets a test
// pass a braced list; the views in it point at string literals, so they stay valid after the call.
// The last test searches the help text for each flag together with the name of its value.
Options Parse(std::vector<std::string_view> args) {
    return CommandLine::Parse(args);
}

TEST(CommandLine, ParsesEveryKindOfValue) {
    // Both ways of giving a value are mixed here: as the next argument (--seed 42) and after an
    // equals sign (--fixed-dt=0.02). --set comes twice, once in each form, to show that its pairs
    // add up instead of the last one winning.
    Options o = Parse({"--headless",
                       "--seed",
                       "42",
                       "--fixed-dt=0.02",
                       "--frames",
                       "600",
                       "--screen",
                       "720x1280",
                       "--dpi",
                       "320",
                       "--input",
                       "taps.txt",
                       "--autoplay",
                       "--autoplay-miss",
                       "0.25",
                       "--start",
                       "--level",
                       "3",
                       "--trace",
                       "out.jsonl",
                       "--data-dir",
                       "/tmp/d",
                       "--assets",
                       "a",
                       "--wipe-saved-state",
                       "--set",
                       "a=1",
                       "--set=b=x=y"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 42u);
    // Exact comparison works because the text 0.02 and the literal 0.02 round to the same nearest
    // double.
    EXPECT_EQ(o.fixedDt, 0.02);
    EXPECT_EQ(o.frames, 600u);
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.dpi, 320.0f);
    EXPECT_EQ(o.inputScript, "taps.txt");
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.autoplayMiss, 0.25);
    EXPECT_TRUE(o.start);
    EXPECT_EQ(o.level, 3);
    EXPECT_FALSE(o.endless);
    // This needs a parse of its own: --level is in the list above, and the two flags together are
    // refused.
    EXPECT_TRUE(Parse({"--endless"}).endless);
    EXPECT_EQ(o.trace, "out.jsonl");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "a");
    EXPECT_TRUE(o.wipeSavedState);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // In --set=b=x=y the first equals sign ends the flag and the next ends the key, so the value
    // keeps the rest: b maps to x=y. The pairs stay in the order given.
    EXPECT_EQ(o.settings, (Pairs{{"a", "1"}, {"b", "x=y"}}));
}

TEST(CommandLine, NothingGivenMeansTheWindowAndDefaults) {
    Options o = Parse({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.frames);
    EXPECT_TRUE(o.screenshot.empty());
}

TEST(CommandLine, TheWindowTakesAScreenshot) {
    Options o = Parse({"--screenshot", "shot.png", "--screenshot-frame", "30"});
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.screenshotFrame, 30u);
}

// One bad command line and the whole text of its error, not just a part of it.
struct BadCase {
    std::vector<std::string_view> args;
    std::string message;
};

class CommandLineErrors : public testing::TestWithParam<BadCase> {};

TEST_P(CommandLineErrors, NameTheFlag) {
    try {
        // Reaching the next line means nothing was thrown, which is a failure. An exception of
        // another type passes the catch by and fails the test too.
        Parse(GetParam().args);
        FAIL() << "parsed";
    } catch (const UsageError& e) {
        // message is a std::string, so this compares the text and not pointers.
        EXPECT_EQ(e.what(), GetParam().message);
    }
}

// Rows for a range sit just outside its ends: level 0 and 10001 for 1 to 10000. A bad --screen
// names only the side at fault, so 540x0 reports "0" and 8193x8192 reports "8193". The nan row
// matters because every ordered comparison with NaN is false, so a check for "too small or too
// large" alone would let it through. Rows with several flags cover pairs that are fine alone but
// not together, such as frame 6 of a 5-frame run.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    testing::Values(
        BadCase{{"--fast"}, "unknown flag --fast"},
        BadCase{{"--seed=1", "-v"}, "unexpected argument \"-v\""},
        BadCase{{"--seed"}, "--seed: needs a value (N)"},
        BadCase{{"--input="}, "--input: needs a value (FILE)"},
        BadCase{{"--seed", "abc"}, "--seed: expected a whole number from 0 up, got \"abc\""},
        BadCase{{"--seed", "-3"}, "--seed: expected a whole number from 0 up, got \"-3\""},
        BadCase{{"--frames", "10.5"}, "--frames: expected a whole number from 0 up, got \"10.5\""},
        BadCase{{"--level", "0"}, "--level: expected a whole number from 1 to 10000, got \"0\""},
        BadCase{{"--level", "10001"},
                "--level: expected a whole number from 1 to 10000, got \"10001\""},
        BadCase{{"--level", "3", "--endless"}, "--level and --endless exclude each other"},
        BadCase{{"--fixed-dt", "0"},
                "--fixed-dt: expected seconds per frame, more than 0 and at most 1, got \"0\""},
        BadCase{{"--fixed-dt", "nan"},
                "--fixed-dt: expected seconds per frame, more than 0 and at most 1, got \"nan\""},
        BadCase{{"--autoplay-miss", "1.5"},
                "--autoplay-miss: expected a chance from 0 to 1, got \"1.5\""},
        BadCase{{"--screen", "540"},
                "--screen: expected WIDTHxHEIGHT in pixels, e.g. 540x960, got \"540\""},
        BadCase{{"--screen", "540x0"},
                "--screen: expected a whole number from 1 to 8192, got \"0\""},
        BadCase{{"--screen", "8193x8192"},
                "--screen: expected a whole number from 1 to 8192, got \"8193\""},
        BadCase{{"--dpi", "x"}, "--dpi: expected dots per inch from 1 to 10000, got \"x\""},
        BadCase{{"--set", "novalue"}, "--set: expected KEY=VALUE, got \"novalue\""},
        BadCase{{"--headless=yes"}, "--headless: takes no value"},
        BadCase{{"--headless", "--screenshot", "a.png"},
                "--screenshot: needs the window, so it cannot go with --headless"},
        BadCase{{"--screenshot-frame", "3"}, "--screenshot-frame: needs --screenshot FILE"},
        BadCase{{"--frames", "5", "--screenshot", "a.png", "--screenshot-frame", "6"},
                "--screenshot-frame: frame 6 comes after the last of --frames 5"},
        BadCase{{"--frames", "0", "--screenshot", "a.png"},
                "--screenshot: --frames 0 only loads, so no frame is drawn to save"}));

TEST(CommandLine, HelpListsEveryFlag) {
    std::string help = CommandLine::Help("game");
    // The list is written out by hand, so a new flag is checked only once it is added here. The
    // value name is part of the search: "--screenshot FILE" cannot be found inside
    // "--screenshot-frame N".
    for (const char* flag : {"--help",
                             "--headless",
                             "--seed N",
                             "--fixed-dt S",
                             "--frames N",
                             "--screen WxH",
                             "--dpi D",
                             "--input FILE",
                             "--autoplay",
                             "--autoplay-miss P",
                             "--start",
                             "--level N",
                             "--endless",
                             "--trace FILE",
                             "--screenshot FILE",
                             "--screenshot-frame N",
                             "--data-dir DIR",
                             "--assets DIR",
                             "--wipe-saved-state",
                             "--reminders",
                             "--set KEY=VALUE"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

} // namespace
} // namespace engine
