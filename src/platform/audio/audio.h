#pragma once
// Sound: the game starts short sounds and one music loop by name; the device plays them. The
// names are the file names (without ".wav") of the sounds under the assets' audio folder.
//
// `Audio` is the scene's one door to the device: the switches the player set (sound, music) are
// applied here, every sound started writes a "sound" trace line, and with no device (headless,
// or a machine without a sound card) everything still happens except the playing itself, so a
// seeded headless run traces the same sounds as a run in a window.
#include <string>
#include <string_view>

namespace engine {

class Scene;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts a short sound once. A sound already playing as often as its voice limit allows
    // gives up its oldest voice, so rapid repeats never pile up.
    virtual void PlaySound(std::string_view name) = 0;
    // Loops `name` until another loop or Stop; the loop playing fades out while the new one
    // fades in over `fadeSeconds`. Never waits for the fade.
    virtual void PlayMusic(std::string_view name, double fadeSeconds) = 0;
    virtual void StopMusic(double fadeSeconds) = 0;
    // Master volume 0..1 of sounds and music.
    virtual void SetVolume(float volume) = 0;
    // Everything playing holds where it is (the game is in the background), or goes on.
    virtual void SetPaused(bool paused) = 0;
};

// Plays nothing: the headless runs and a machine with no sound device.
class SilentAudio final : public AudioDevice {
public:
    void PlaySound(std::string_view) override {}
    void PlayMusic(std::string_view, double) override {}
    void StopMusic(double) override {}
    void SetVolume(float) override {}
    void SetPaused(bool) override {}
};

class Audio {
public:
    static constexpr double kMusicFadeSeconds = 0.8;

    // The scene's audio (made on first use, silent until a device is attached).
    static Audio& Of(Scene& scene);

    // The device stays owned by the caller and must outlive the scene's use of it. A device
    // attached while a loop is wanted (one asked for before the device was there) starts it.
    void Attach(AudioDevice* device);

    // A sound, if sound is on: writes {"ev":"sound","name":...} to the trace, then plays it.
    void Play(std::string_view name);
    // The loop that should be playing (menus or run). Asking for the one already asked for does
    // nothing; with music off it is remembered and starts when music is switched on. Every loop
    // started writes {"ev":"music","what":"play","name":...}, switching music off
    // {"ev":"music","what":"stop"}.
    void Music(std::string_view name);

    // The game went to the background (true) or came back: everything playing holds or goes on.
    void SetPaused(bool paused) { Device().SetPaused(paused); }

    void SetSoundEnabled(bool enabled) { soundEnabled_ = enabled; }
    void SetMusicEnabled(bool enabled);
    bool SoundEnabled() const { return soundEnabled_; }
    bool MusicEnabled() const { return musicEnabled_; }
    const std::string& CurrentMusic() const { return music_; }

private:
    Scene* scene_ = nullptr;
    AudioDevice* device_ = nullptr;
    SilentAudio silent_;
    bool soundEnabled_ = true;
    bool musicEnabled_ = true;
    std::string music_;

    AudioDevice& Device() { return device_ ? *device_ : silent_; }
    void StartMusic();
};

} // namespace engine
