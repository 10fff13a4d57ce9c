#include "platform/render/gl_api.h"

#include <SDL2/SDL_video.h>

namespace engine {

bool GlApi::Load(std::string& error) {
#define ENGINE_GL_LOAD(name, type)                                                                 \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                              \
    if (name == nullptr) {                                                                         \
        error = "OpenGL function gl" #name " is missing from the current context";                 \
        return false;                                                                              \
    }
    ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
    return true;
}

} // namespace engine
