/*
 * Fills the table of GL pointers from the current context through SDL and tells whether program
 * binaries can be used. A missing entry from the shared list fails the load, while the three
 * binary calls may stay null.
 */
#include "platform/render/gl_api.h"

#include <SDL2/SDL_video.h>

namespace engine {

bool GlApi::Load(std::string& error) {
// The name is turned into text and joined to the prefix, so Clear looks up glClear.
#define ENGINE_GL_LOAD(name, type)                                                                 \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                              \
    if (name == nullptr) {                                                                         \
        error = "OpenGL function gl" #name " is missing from the current context";                 \
        return false;                                                                              \
    }
    ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
    GetProgramBinary =
        reinterpret_cast<PFNGLGETPROGRAMBINARYPROC>(SDL_GL_GetProcAddress("glGetProgramBinary"));
    ProgramBinary =
        reinterpret_cast<PFNGLPROGRAMBINARYPROC>(SDL_GL_GetProcAddress("glProgramBinary"));
    ProgramParameteri =
        reinterpret_cast<PFNGLPROGRAMPARAMETERIPROC>(SDL_GL_GetProcAddress("glProgramParameteri"));
    return true;
}

bool GlApi::ProgramBinaries() const {
    if (GetProgramBinary == nullptr || ProgramBinary == nullptr || ProgramParameteri == nullptr)
        return false;
    // A driver may offer the calls yet support no binary format, so the count decides.
    GLint formats = 0;
    GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

} // namespace engine
