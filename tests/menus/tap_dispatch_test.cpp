// The tap dispatch: between runs a tap on a "Button" object calls its bound handlers with their
// constant arguments; during a run, on another tag, or on nothing, it calls nothing.
#include "menu_fixture.h"
#include "menus/custom_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace game::menutest {
namespace {

using engine::Argument;

// Records every call of its handlers "Record" and "Other", with the argument.
class Recorder final : public engine::Behaviour {
public:
    Recorder() {
        Expose("Record", [this](const Argument& a) { calls.push_back("Record" + Describe(a)); });
        Expose("Other", [this](const Argument& a) { calls.push_back("Other" + Describe(a)); });
    }
    static std::string Describe(const Argument& a) {
        if (const int* i = std::get_if<int>(&a)) return "(int " + std::to_string(*i) + ")";
        if (const bool* b = std::get_if<bool>(&a)) return *b ? "(true)" : "(false)";
        if (const float* f = std::get_if<float>(&a)) return "(float " + std::to_string(*f) + ")";
        if (const std::string* s = std::get_if<std::string>(&a)) return "(" + *s + ")";
        return "()";
    }
    std::vector<std::string> calls;
};

engine::ButtonBinding ToRecorder(std::string handler, Argument arg = {}) {
    return {engine::ObjectRef(engine::ObjectRef::Base::Scene, "Recorder"), std::move(handler),
            std::move(arg)};
}

struct TapCase {
    const char* what;
    std::string tag;
    std::vector<engine::ButtonBinding> actions;
    bool duringRun;
    bool onNothing;
    std::vector<std::string> expected;
};

class TapDispatch : public ::testing::TestWithParam<int> {};

std::vector<TapCase> Cases() {
    return {
        {"int argument", "Button", {ToRecorder("Record", 7)}, false, false, {"Record(int 7)"}},
        {"bool argument", "Button", {ToRecorder("Record", false)}, false, false, {"Record(false)"}},
        {"no argument", "Button", {ToRecorder("Record")}, false, false, {"Record()"}},
        {"string argument",
         "Button",
         {ToRecorder("Record", std::string("x"))},
         false,
         false,
         {"Record(x)"}},
        {"actions in binding order",
         "Button",
         {ToRecorder("Other", 2), ToRecorder("Record", 1)},
         false,
         false,
         {"Other(int 2)", "Record(int 1)"}},
        {"during a run", "Button", {ToRecorder("Record", 7)}, true, false, {}},
        {"another tag", "Obstacle", {ToRecorder("Record", 7)}, false, false, {}},
        {"a tap on nothing", "Button", {ToRecorder("Record", 7)}, false, true, {}},
    };
}

TEST_P(TapDispatch, CallsBoundHandlersOnlyOnButtonsBetweenRuns) {
    const TapCase c = Cases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    MenuScene s;
    auto& recorder = s.scene.Create("Recorder").Add<Recorder>();
    engine::Object& target = s.scene.Create("Target");
    // Nearer the UI camera than every menu object, at the top of the screen.
    target.SetPosition({0, 4.6f, -8});
    target.SetTag(c.tag);
    engine::Collider::AddBox(target, {}, {0.6f, 0.6f, 0.2f});
    target.Add<CustomButton>().myTapEvent = c.actions;
    s.Frames(1);
    if (c.duringRun) s.gc().StartNewGame();
    // Bottom centre, below the menu's buttons: nothing there.
    s.TapAt(c.onNothing ? engine::Vec3{0, -4.75f, 0} : target.Position());
    EXPECT_EQ(recorder.calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TapDispatch, ::testing::Range(0, static_cast<int>(Cases().size())));

TEST(TapDispatchInScene, StartAreaStartsARoundAndThatTapIsNoLaneSwitch) {
    MenuScene s;
    s.Frames(1);
    s.Seconds(0.5);
    ASSERT_TRUE(s.gc().gameOver);
    bool wasLeft = s.gc().playerIsLeft;
    s.Tap("StartGameCollider");
    EXPECT_FALSE(s.gc().gameOver) << "the tap started a round";
    s.Frames(3);
    EXPECT_EQ(s.gc().playerIsLeft, wasLeft) << "the start tap also switched lanes";
    EXPECT_EQ(s.gc().score, 0);
}

TEST(TapDispatchInScene, NearerButtonWinsOverTheStartArea) {
    MenuScene s;
    s.Frames(1);
    s.Seconds(0.5);
    s.Tap("StartMenu/SettingsColumn/SettingsBtn");
    EXPECT_TRUE(s.menu().showingSettings);
    EXPECT_TRUE(s.gc().gameOver) << "a tap on a button must not start a round";
}

// The bot's tap point presses the button it names, and names nothing for a hidden button.
TEST(TapDispatchInScene, ScreenPointOfPressesTheNamedButton) {
    MenuScene s;
    s.Frames(1);
    s.Seconds(0.5);
    EXPECT_FALSE(s.menu().ScreenPointOf("NewGameBtn")) << "the game-over screen is hidden";
    EXPECT_FALSE(s.menu().ScreenPointOf("NoSuchButton"));
    EXPECT_TRUE(s.menu().ScreenPointOf("StartMenu/SettingsColumn/SettingsBtn")) << "by path";
    EXPECT_FALSE(s.menu().ScreenPointOf("StartMenu/SettingsColumn/PrivacyBtn")) << "hidden";
    auto point = s.menu().ScreenPointOf("StartGameCollider");
    ASSERT_TRUE(point);
    s.scene.input().FeedPointerDown(*point);
    s.Frames(1);
    EXPECT_FALSE(s.gc().gameOver);
}

} // namespace
} // namespace game::menutest

namespace game::menutest {
namespace {

// A pressed button's face dips below its size and springs back; the button itself (its
// collider, its place) does not move.
TEST(ButtonPress, TheFaceDipsAndComesBack) {
    MenuScene s;
    s.Frames(1);
    s.Seconds(1);
    engine::Object& button = s.Find("StartMenu/SettingsColumn/SettingsBtn");
    engine::Object& face = s.Find("StartMenu/SettingsColumn/SettingsBtn/Frame");
    const engine::Vec3 rest = face.LocalScale(), place = button.Position();
    s.Tap("StartMenu/SettingsColumn/SettingsBtn");
    s.Frames(2);
    EXPECT_LT(face.LocalScale().x, rest.x * 0.97f) << "dipped";
    EXPECT_GE(face.LocalScale().x, rest.x * 0.9f - 1e-4f);
    EXPECT_EQ(button.LocalScale(), (engine::Vec3{1, 1, 1}));
    s.Seconds(0.5);
    EXPECT_NEAR(face.LocalScale().x, rest.x, 1e-4f);
    EXPECT_NEAR(face.LocalScale().y, rest.y, 1e-4f);
    EXPECT_EQ(button.Position(), place);
}

} // namespace
} // namespace game::menutest
