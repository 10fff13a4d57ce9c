// A web page: the library is linked into the page (built with it by tools/web).
#include "platform/audio/mixer_library.h"

namespace engine {

const MixerApi* LoadMixer(std::string& error) {
    static const MixerApi api = [] {
        MixerApi linked;
#define ENGINE_MIX_LINK(name) linked.name = &::Mix_##name;
        ENGINE_MIX_FUNCTIONS(ENGINE_MIX_LINK)
#undef ENGINE_MIX_LINK
        return linked;
    }();
    error.clear();
    return &api;
}

} // namespace engine
