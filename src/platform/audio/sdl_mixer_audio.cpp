#include "platform/audio/sdl_mixer_audio.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

namespace engine {
namespace {

// Two voices a sound: a lane switch on every tap overlaps its own tail at most once.
constexpr int kVoicesPerSound = 2;
// Channels 0 and 1 carry the music loops, so one can fade out while the next fades in.
constexpr int kMusicChannels = 2;
// Each sound plays at this share of full scale, the music lower: a few sounds at their peaks
// over the music stay below clipping.
constexpr float kSoundGain = 0.7f;
constexpr float kMusicGain = 0.45f;

class SdlMixerAudio final : public AudioDevice {
public:
    ~SdlMixerAudio() override {
        if (!opened_) return;
        Mix_HaltChannel(-1);
        for (auto& [name, sound] : sounds_)
            Mix_FreeChunk(sound.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(const std::string& audioDir, float volume) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::Line(std::string("audio: no sound device (") + SDL_GetError() +
                      "); the game plays on silently");
            return false;
        }
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            log::Line(std::string("audio: no sound device (") + Mix_GetError() +
                      "); the game plays on silently");
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        opened_ = true;
        LoadAll(audioDir);
        Mix_AllocateChannels(kMusicChannels + kVoicesPerSound * static_cast<int>(sounds_.size()));
        int group = 0;
        for (auto& [name, sound] : sounds_) {
            sound.group = ++group;
            int first = kMusicChannels + (group - 1) * kVoicesPerSound;
            Mix_GroupChannels(first, first + kVoicesPerSound - 1, sound.group);
        }
        SetVolume(volume);
        return true;
    }

    void PlaySound(std::string_view name) override {
        auto it = sounds_.find(std::string(name));
        if (it == sounds_.end() || it->second.music) return;
        int channel = Mix_GroupAvailable(it->second.group);
        if (channel < 0) {
            channel = Mix_GroupOldest(it->second.group);
            Mix_HaltChannel(channel);
        }
        if (channel >= 0) Mix_PlayChannel(channel, it->second.chunk, 0);
    }

    void PlayMusic(std::string_view name, double fadeSeconds) override {
        auto it = sounds_.find(std::string(name));
        if (it == sounds_.end()) return;
        int ms = static_cast<int>(std::lround(fadeSeconds * 1000));
        if (Mix_Playing(musicChannel_)) Mix_FadeOutChannel(musicChannel_, ms);
        musicChannel_ = 1 - musicChannel_;
        Mix_HaltChannel(musicChannel_);
        Mix_FadeInChannel(musicChannel_, it->second.chunk, -1, ms);
    }

    void StopMusic(double fadeSeconds) override {
        int ms = static_cast<int>(std::lround(fadeSeconds * 1000));
        for (int c = 0; c < kMusicChannels; ++c)
            if (Mix_Playing(c)) Mix_FadeOutChannel(c, ms);
    }

    void SetVolume(float volume) override {
        float v = std::clamp(volume, 0.0f, 1.0f);
        int channels = Mix_AllocateChannels(-1);
        for (int c = 0; c < channels; ++c) {
            float gain = c < kMusicChannels ? kMusicGain : kSoundGain;
            Mix_Volume(c, static_cast<int>(std::lround(v * gain * MIX_MAX_VOLUME)));
        }
    }

    void SetPaused(bool paused) override {
        if (paused) {
            Mix_Pause(-1);
        } else {
            Mix_Resume(-1);
        }
    }

private:
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        int group = 0;
        bool music = false;
    };

    void LoadAll(const std::string& audioDir) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(audioDir, ec)) {
            if (entry.path().extension() != ".wav") continue;
            Mix_Chunk* chunk = Mix_LoadWAV(entry.path().c_str());
            if (!chunk) {
                log::Line("audio: " + entry.path().string() + " does not load (" + Mix_GetError() +
                          "); that sound stays silent");
                continue;
            }
            std::string name = entry.path().stem().string();
            sounds_[name] = Sound{chunk, 0, name.rfind("music_", 0) == 0};
        }
        if (ec) log::Line("audio: no sounds in " + audioDir + " (" + ec.message() + ")");
    }

    std::map<std::string, Sound> sounds_;
    int musicChannel_ = 0;
    bool opened_ = false;
};

} // namespace

std::unique_ptr<AudioDevice> OpenSdlMixerAudio(const std::string& audioDir, float volume) {
    auto audio = std::make_unique<SdlMixerAudio>();
    if (!audio->Open(audioDir, volume)) return nullptr;
    return audio;
}

} // namespace engine
