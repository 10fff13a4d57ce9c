#pragma once
// SDL2_mixer's entry points the sound device uses, found where the platform keeps the library.
#include <SDL_mixer.h>

#include <string>

namespace engine {

// Natively SDL2_mixer is opened when a window first asks for sound, not linked (a web page links
// it, mixer_library_web.cpp): a launch that plays no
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
#define ENGINE_MIX_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    ENGINE_MIX_FUNCTIONS(ENGINE_MIX_MEMBER)
#undef ENGINE_MIX_MEMBER
};

// The library's entry points, loaded once (and kept loaded); null with `error` set when the
// library or one of its functions is missing. Any thread.
const MixerApi* LoadMixer(std::string& error);

} // namespace engine
