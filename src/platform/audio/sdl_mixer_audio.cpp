/*
 * Plays the game's sounds and music through SDL2_mixer, from WAV files loaded whole into memory.
 * Open brings up the library, SDL's audio, the device, the files and then the channels with their
 * volumes, each step resting on those before it. Music loops alternate between the first two
 * channels, and each loaded file gets a group of two channels after them. The playing methods need
 * an Open that succeeded, so the factory functions at the end hand out a device only in that case.
 */
#include "platform/audio/sdl_mixer_audio.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// SDL2_mixer is opened when a window first asks for sound, not linked: a launch that plays no
// sound (headless, the tests, a window until its first frame is shown) never loads it, nor the
// dozens of codec and sound-server libraries behind it (their start-up time and memory).
#define ENGINE_MIX_FUNCTIONS(MIX)                                                                  \
    MIX(AllocateChannels)                                                                          \
    MIX(CloseAudio)                                                                                \
    MIX(FadeInChannelTimed)                                                                        \
    MIX(FadeOutChannel)                                                                            \
    MIX(FreeChunk)                                                                                 \
    MIX(GroupAvailable)                                                                            \
    MIX(GroupChannels)                                                                             \
    MIX(GroupOldest)                                                                               \
    MIX(HaltChannel)                                                                               \
    MIX(LoadWAV_RW)                                                                                \
    MIX(OpenAudio)                                                                                 \
    MIX(Pause)                                                                                     \
    MIX(PlayChannelTimed)                                                                          \
    MIX(Playing)                                                                                   \
    MIX(Resume)                                                                                    \
    MIX(Volume)

struct MixerApi {
// decltype takes the signature from the header without calling or linking the function.
#define ENGINE_MIX_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    ENGINE_MIX_FUNCTIONS(ENGINE_MIX_MEMBER)
#undef ENGINE_MIX_MEMBER
};

// The library's entry points, loaded once (and kept loaded); null with `error` set when the
// library or one of its functions is missing.
const MixerApi* LoadMixer(std::string& error) {
    static std::once_flag once;
    static MixerApi api;
    static std::string failure;
    std::call_once(once, [] {
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            failure = why ? why : "libSDL2_mixer-2.0.so.0 does not load";
            // Leaves the table's pointers null; the failure text, never empty here, keeps the
            // table from being handed out.
            return;
        }
#define ENGINE_MIX_LOAD(name)                                                                      \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, "Mix_" #name));                 \
    if (api.name == nullptr && failure.empty()) failure = "SDL2_mixer has no Mix_" #name;
        ENGINE_MIX_FUNCTIONS(ENGINE_MIX_LOAD)
#undef ENGINE_MIX_LOAD
    });
    // Assigned on success as well, which clears whatever text the caller passed in.
    error = failure;
    return failure.empty() ? &api : nullptr;
}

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
        // Without a finished Open there is nothing to undo, and mix_ may still be null.
        if (!opened_) return;
        // Playing channels read from the chunks, so all are stopped before any chunk is freed.
        mix_->HaltChannel(-1);
        for (auto& [name, sound] : sounds_)
            mix_->FreeChunk(sound.chunk);
        mix_->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(const std::string& audioDir, float volume) {
        std::string error;
        mix_ = LoadMixer(error);
        if (mix_ == nullptr) {
            log::Line("audio: no sound (" + error + "); the game plays on silently");
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::Line(std::string("audio: no sound device (") + SDL_GetError() +
                      "); the game plays on silently");
            return false;
        }
        // 44100 frames a second, 16-bit stereo, in buffers of 1024 frames, which is about 23 ms of
        // sound each.
        if (mix_->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            log::Line(std::string("audio: no sound device (") + SDL_GetError() +
                      "); the game plays on silently");
            // Undone here because the destructor does nothing while opened_ is false.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        opened_ = true;
        // Needs the open device, as the mixer converts each file to the device's format while
        // loading. It must also come before the channels, whose number follows from the files
        // found: 10 files give 2 + 2 * 10 = 22.
        LoadAll(audioDir);
        mix_->AllocateChannels(kMusicChannels + kVoicesPerSound * static_cast<int>(sounds_.size()));
        int group = 0;
        for (auto& [name, sound] : sounds_) {
            sound.group = ++group;
            // Group 1 gets channels 2 and 3, group 3 gets 6 and 7. Music files get a group too,
            // though PlaySound never uses it.
            int first = kMusicChannels + (group - 1) * kVoicesPerSound;
            mix_->GroupChannels(first, first + kVoicesPerSound - 1, sound.group);
        }
        // Only after the channels exist, since it sets each one; a new channel starts at the
        // mixer's full volume.
        SetVolume(volume);
        return true;
    }

    void PlaySound(std::string_view name) override {
        auto it = sounds_.find(std::string(name));
        // An unknown name, such as a file that did not load, is ignored, and so is a music loop.
        if (it == sounds_.end() || it->second.music) return;
        int channel = mix_->GroupAvailable(it->second.group);
        // Both voices are busy, so the one started first is cut to make room.
        if (channel < 0) {
            channel = mix_->GroupOldest(it->second.group);
            mix_->HaltChannel(channel);
        }
        // 0 repeats plays it once; -1 sets no time limit.
        if (channel >= 0) mix_->PlayChannelTimed(channel, it->second.chunk, 0, -1);
    }

    void PlayMusic(std::string_view name, double fadeSeconds) override {
        auto it = sounds_.find(std::string(name));
        if (it == sounds_.end()) return;
        int ms = static_cast<int>(std::lround(fadeSeconds * 1000));
        // musicChannel_ still names the loop started last; it has to begin fading before the
        // switch to the other channel.
        if (mix_->Playing(musicChannel_)) mix_->FadeOutChannel(musicChannel_, ms);
        musicChannel_ = 1 - musicChannel_;
        // The other channel may still be fading out an earlier loop when music changes quickly;
        // that loop is cut so the new one can have the channel.
        mix_->HaltChannel(musicChannel_);
        // The first -1 loops without end, the last sets no time limit.
        mix_->FadeInChannelTimed(musicChannel_, it->second.chunk, -1, ms, -1);
    }

    void StopMusic(double fadeSeconds) override {
        int ms = static_cast<int>(std::lround(fadeSeconds * 1000));
        // Both channels, since a change of loop may be halfway through its fade.
        for (int c = 0; c < kMusicChannels; ++c)
            if (mix_->Playing(c)) mix_->FadeOutChannel(c, ms);
    }

    void SetVolume(float volume) override {
        float v = std::clamp(volume, 0.0f, 1.0f);
        // -1 changes nothing and returns the number of channels.
        int channels = mix_->AllocateChannels(-1);
        for (int c = 0; c < channels; ++c) {
            float gain = c < kMusicChannels ? kMusicGain : kSoundGain;
            // With MIX_MAX_VOLUME at 128, full volume gives music 57.6, rounded to 58, and sounds
            // 89.6, rounded to 90.
            mix_->Volume(c, static_cast<int>(std::lround(v * gain * MIX_MAX_VOLUME)));
        }
    }

    void SetPaused(bool paused) override {
        if (paused) {
            mix_->Pause(-1);
        } else {
            mix_->Resume(-1);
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
            // The 1 lets the mixer close the stream itself. A file that cannot be opened gives a
            // null stream, and so a null chunk.
            Mix_Chunk* chunk = mix_->LoadWAV_RW(SDL_RWFromFile(entry.path().c_str(), "rb"), 1);
            if (!chunk) {
                log::Line("audio: " + entry.path().string() + " does not load (" + SDL_GetError() +
                          "); that sound stays silent");
                continue;
            }
            std::string name = entry.path().stem().string();
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. The group stays 0 until Open numbers it.
            sounds_[name] = Sound{chunk, 0, name.rfind("music_", 0) == 0};
        }
        // With a folder that cannot be opened the loop above runs zero times; Open still succeeds,
        // with no sounds to play.
        if (ec) log::Line("audio: no sounds in " + audioDir + " (" + ec.message() + ")");
    }

    const MixerApi* mix_ = nullptr;
    std::map<std::string, Sound> sounds_;
    // 0 or 1, the channel of the loop started last; the first loop therefore goes to channel 1.
    int musicChannel_ = 0;
    bool opened_ = false;
};

} // namespace

std::unique_ptr<AudioDevice> OpenSdlMixerAudio(const std::string& audioDir, float volume) {
    auto audio = std::make_unique<SdlMixerAudio>();
    if (!audio->Open(audioDir, volume)) return nullptr;
    return audio;
}

std::unique_ptr<AudioDevice> OpenSdlMixerAudioOnWorker(const std::string& audioDir, float volume) {
    std::unique_ptr<AudioDevice> audio = OpenSdlMixerAudio(audioDir, volume);
    // Frees what SDL keeps for this thread, such as its error text, which SDL does by itself only
    // for threads it created. It comes last because later SDL calls here could allocate it again.
    SDL_TLSCleanup();
    return audio;
}

} // namespace engine
