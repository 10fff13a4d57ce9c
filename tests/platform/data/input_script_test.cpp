// Input scripts: taps and keys at frames, fed into the frame that sees them; bad lines named by
// number.
#include "platform/data/input_script.h"
#include "platform/data/load_error.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Kind = InputScript::Event::Kind;

TEST(InputScript, ReadsTapsAndKeysSortedByFrame) {
    // Six lines give four events: the comment and the blank line give none. The trailing "# first"
    // is cut off, a tab separates as well as a space, and the \r of a Windows line end must not
    // stick to "space".
    InputScript script = InputScript::Parse("taps.txt", "# a run\n"
                                                        "120 tap 270 800\n"
                                                        "\n"
                                                        "  60 key right   # first\n"
                                                        "120 key space\r\n"
                                                        "130\ttap 10.5 -3\n");
    const auto& e = script.Events();
    ASSERT_EQ(e.size(), 4u);
    // Frame 60 stands after a frame 120 line in the text, so finding it first shows the sort.
    EXPECT_EQ(e[0].frame, 60u);
    EXPECT_EQ(e[0].kind, Kind::Key);
    EXPECT_EQ(e[0].key, Key::RightArrow);
    EXPECT_EQ(e[1].frame, 120u);
    EXPECT_EQ(e[1].kind, Kind::Tap);
    EXPECT_EQ(e[1].position, (Vec2{270, 800}));
    EXPECT_EQ(e[2].key, Key::Space); // same frame: file order kept
    EXPECT_EQ(e[3].position, (Vec2{10.5f, -3}));
    EXPECT_EQ(script.At(120).size(), 2u);
    // Frame 121 lies between events at 120 and 130 and gets neither: At matches the exact frame.
    EXPECT_TRUE(script.At(121).empty());
}

TEST(InputScript, FeedsTheEventsOfOneFrame) {
    InputScript script = InputScript::Parse("taps.txt", "2 tap 5 6\n2 key left\n3 key up\n");
    Input input;
    // Frame 1 has no events, so nothing may leak in from frame 2. Each frame is fed first and
    // latched after, and the queries come after the Latch.
    script.Feed(1, input, nullptr);
    input.Latch();
    EXPECT_FALSE(input.PointerWentDown());
    script.Feed(2, input, nullptr);
    input.Latch();
    EXPECT_TRUE(input.PointerWentDown());
    EXPECT_EQ(input.PointerPosition(), (Vec2{5, 6}));
    EXPECT_TRUE(input.KeyWentDown(Key::LeftArrow));
    // The up key belongs to frame 3, which has not been fed.
    EXPECT_FALSE(input.KeyWentDown(Key::UpArrow));
}

// A whole script and the full error text it must give.
struct BadLine {
    std::string text, message;
};

class InputScriptErrors : public testing::TestWithParam<BadLine> {};

TEST_P(InputScriptErrors, NameTheLine) {
    try {
        // The result is dropped, since only the exception matters; returning normally runs into
        // FAIL.
        InputScript::Parse("taps.txt", GetParam().text);
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptErrors,
    testing::Values(
        BadLine{"1 tap 1 1\n\n5 tapp 1 2\n",
                "taps.txt:3: expected \"<frame> tap <x> <y>\" or \"<frame> key <name>\""},
        BadLine{"1 tap 1\n",
                "taps.txt:1: expected \"<frame> tap <x> <y>\" or \"<frame> key <name>\""},
        BadLine{"0 tap 1 1\n", "taps.txt:1: expected a frame number from 1, got \"0\""},
        BadLine{"x key right\n", "taps.txt:1: expected a frame number from 1, got \"x\""},
        BadLine{"4 tap 1 y\n", "taps.txt:1: expected a screen coordinate in pixels, got \"y\""},
        BadLine{"4 key rigth\n", "taps.txt:1: unknown key \"rigth\" (keys: right, left, up, down, "
                                 "space, enter, escape)"},
        BadLine{"9 tap 1 1\n2 key up\n9 tap 2 2\n",
                "taps.txt:3: a second tap in frame 9 (one tap per frame)"}));

} // namespace
} // namespace engine
