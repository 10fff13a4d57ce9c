#include "platform/audio/audio.h"
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Records what the device was asked, in order.
class RecordingDevice final : public AudioDevice {
public:
    std::vector<std::string> calls;
    void PlaySound(std::string_view name) override {
        calls.push_back("sound " + std::string(name));
    }
    void PlayMusic(std::string_view name, double) override {
        calls.push_back("music " + std::string(name));
    }
    void StopMusic(double) override { calls.push_back("stop"); }
    void SetVolume(float) override {}
    void SetPaused(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
};

class RecordingTrace final : public TraceSink {
public:
    std::vector<std::string> lines;
    void Event(std::string_view ev, std::initializer_list<TraceField> fields) override {
        std::string line(ev);
        for (const TraceField& f : fields)
            line += " " + std::string(std::get<std::string_view>(f.value));
        lines.push_back(line);
    }
};

struct AudioFixture : ::testing::Test {
    Scene scene;
    RecordingDevice device;
    RecordingTrace trace;
    Audio& audio = Audio::Of(scene);
    AudioFixture() {
        scene.SetTrace(&trace);
        audio.Attach(&device);
    }
};

TEST_F(AudioFixture, ASoundIsTracedAndPlayedOnlyWhileSoundIsOn) {
    audio.Play("lane");
    audio.SetSoundEnabled(false);
    audio.Play("gem");
    audio.SetSoundEnabled(true);
    audio.Play("crash");
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"sound lane", "sound crash"}));
    EXPECT_EQ(device.calls, (std::vector<std::string>{"sound lane", "sound crash"}));
}

TEST_F(AudioFixture, MusicIsAskedOnceAndRememberedWhileOff) {
    audio.SetMusicEnabled(false); // the saved switch, applied before any loop: nothing to stop
    audio.SetMusicEnabled(true);
    audio.Music("music_menu");
    audio.Music("music_menu"); // the loop already playing: nothing
    audio.SetMusicEnabled(false);
    audio.Music("music_run"); // remembered, not played
    audio.SetMusicEnabled(true);
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"music music_menu", "stop", "music music_run"}));
    EXPECT_EQ(audio.CurrentMusic(), "music_run");
    // Each loop started and the switch-off are traced as music lines, never as sound lines.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"music play music_menu", "music stop",
                                                     "music play music_run"}));
}

TEST_F(AudioFixture, WithNoDeviceEverythingButThePlayingHappens) {
    audio.Attach(nullptr);
    audio.Play("finish");
    audio.SetPaused(true);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"sound finish"}));
    EXPECT_TRUE(device.calls.empty());
}

// A device that arrives late (the window opens its sound after the first frame) starts the loop
// asked for before it came, unless music is off.
TEST_F(AudioFixture, ADeviceAttachedLateStartsTheLoopAskedForMeanwhile) {
    audio.Attach(nullptr);
    audio.Music("music_menu");
    audio.Attach(&device);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"music music_menu"}));
    RecordingDevice later;
    audio.SetMusicEnabled(false);
    audio.Attach(&later);
    EXPECT_TRUE(later.calls.empty());
}

TEST(SteadyClockTest, AResumeForgetsTheTimeAwayForOneNormalFrame) {
    double now = 100;
    SteadyClock clock([&] { return now; });
    EXPECT_EQ(clock.Advance(), 0); // the first sample
    now += 0.02;
    EXPECT_NEAR(clock.Advance(), 0.02, 1e-9);
    now += 10; // away
    clock.Resume();
    EXPECT_NEAR(clock.Advance(), 1.0 / Time::kTargetFrameRate, 1e-12);
    now += 0.03;
    EXPECT_NEAR(clock.Advance(), 0.03, 1e-9); // then real time again
}

} // namespace
} // namespace engine
