#pragma once
// The window's sound: SDL2_mixer playing the WAV files of the assets' audio folder.
#include "platform/audio/audio.h"

#include <memory>
#include <string>

namespace engine {

// Opens the default sound device and loads every "<name>.wav" of `audioDir`. With no sound
// device (or no audio folder) it returns nullptr after one log line: the game then plays on
// silently, which is an ordinary case, not an error.
std::unique_ptr<AudioDevice> OpenSdlMixerAudio(const std::string& audioDir, float volume);

// OpenSdlMixerAudio on a worker thread SDL did not start and that calls SDL no more: what SDL
// keeps per thread (its error text) is let go before it returns, as SDL does for its own threads.
std::unique_ptr<AudioDevice> OpenSdlMixerAudioOnWorker(const std::string& audioDir, float volume);

} // namespace engine
