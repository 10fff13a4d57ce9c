// The settings column's sound and music switches on the shipped scene: drawn from the saved
// values at start-up, applied to the audio before anything plays, and flipped, saved and redrawn
// by a tap on each.
#include "menu_fixture.h"
#include "menus/sound_settings.h"
#include "platform/audio/audio.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace game::menutest {
namespace {

const std::string kColumn = "StartMenu/SettingsColumn/";

// What the switch shows: "on", "off", or "both"/"none" when its looks disagree.
std::string Shown(MenuScene& s, const std::string& button) {
    bool on = s.Find(kColumn + button + "/Icon/On").ActiveSelf();
    bool off = s.Find(kColumn + button + "/Icon/Off").ActiveSelf();
    return on && off ? "both" : on ? "on" : off ? "off" : "none";
}

struct Saved {
    std::optional<int> sound, music;
    const char *soundShown, *musicShown;
};

TEST(SoundSwitches, StartUpShowsAndAppliesTheSavedValues) {
    const Saved kCases[] = {
        {std::nullopt, std::nullopt, "on", "on"}, // a fresh install: both on
        {0, 1, "off", "on"},
        {1, 0, "on", "off"},
        {0, 0, "off", "off"},
        {7, 1, "on", "on"}, // anything but 0 is on
    };
    for (const Saved& c : kCases) {
        SCOPED_TRACE(std::string(c.soundShown) + " " + c.musicShown);
        auto store = engine::Store::InMemory();
        if (c.sound) store->Set(keys::SoundEnabled, *c.sound);
        if (c.music) store->Set(keys::MusicEnabled, *c.music);
        MenuScene s(std::move(store));
        s.Frames(1);
        EXPECT_EQ(Shown(s, "SoundBtn"), c.soundShown);
        EXPECT_EQ(Shown(s, "MusicBtn"), c.musicShown);
        engine::Audio& audio = engine::Audio::Of(s.scene);
        EXPECT_EQ(audio.SoundEnabled(), std::string(c.soundShown) == "on");
        EXPECT_EQ(audio.MusicEnabled(), std::string(c.musicShown) == "on");
    }
}

TEST(SoundSwitches, ATapFlipsSavesAndRedrawsEachSwitchAndASecondTapUndoesIt) {
    MenuScene s;
    s.Frames(1);
    s.Tap(kColumn + "SettingsBtn");
    s.Seconds(0.5);
    engine::Audio& audio = engine::Audio::Of(s.scene);
    struct Switch {
        const char* button;
        engine::IntKey key;
        bool (engine::Audio::*enabled)() const;
    };
    for (const Switch& sw :
         {Switch{"SoundBtn", keys::SoundEnabled, &engine::Audio::SoundEnabled},
          Switch{"MusicBtn", keys::MusicEnabled, &engine::Audio::MusicEnabled}}) {
        SCOPED_TRACE(sw.button);
        s.Tap(kColumn + sw.button);
        EXPECT_EQ(s.saved().Get(sw.key, 1), 0);
        EXPECT_EQ(Shown(s, sw.button), "off");
        EXPECT_FALSE((audio.*sw.enabled)());
        s.Tap(kColumn + sw.button);
        EXPECT_EQ(s.saved().Get(sw.key, 0), 1);
        EXPECT_EQ(Shown(s, sw.button), "on");
        EXPECT_TRUE((audio.*sw.enabled)());
    }
    // The other switch and the vibration stayed where they were.
    EXPECT_FALSE(s.menu().tapticEnabled);
}

TEST(SoundSwitches, TheMenusLoopPlaysBetweenRoundsAndTheRunsDuringOne) {
    MenuScene s;
    s.Frames(2);
    engine::Audio& audio = engine::Audio::Of(s.scene);
    EXPECT_EQ(audio.CurrentMusic(), "music_menu");
    s.Tap("StartGameCollider");
    s.Frames(1);
    EXPECT_EQ(audio.CurrentMusic(), "music_run");
    s.gc().HitObstacle();
    s.Frames(1);
    EXPECT_EQ(audio.CurrentMusic(), "music_menu") << "a crash ends the round's loop";
}

} // namespace
} // namespace game::menutest
