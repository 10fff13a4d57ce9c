// A desktop or phone: the shared library, opened when a window first asks for sound.
#include "platform/audio/mixer_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

const MixerApi* LoadMixer(std::string& error) {
    static std::once_flag once;
    static MixerApi api;
    static std::string failure;
    // Runs once even with several threads calling; the others wait for it. A failure is kept too,
    // so later calls report it without trying again.
    std::call_once(once, [] {
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            failure = why ? why : "libSDL2_mixer-2.0.so.0 does not load";
            return;
        }
// For Volume this looks up "Mix_Volume" and stores it in api.Volume. Only the first missing
// function is named in the failure.
#define ENGINE_MIX_LOAD(name)                                                                      \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, "Mix_" #name));                 \
    if (api.name == nullptr && failure.empty()) failure = "SDL2_mixer has no Mix_" #name;
        ENGINE_MIX_FUNCTIONS(ENGINE_MIX_LOAD)
#undef ENGINE_MIX_LOAD
    });
    error = failure;
    return failure.empty() ? &api : nullptr;
}

} // namespace engine
