/*
 * Defines the table of GL function pointers that rendering calls go through. One macro list holds
 * the name and type of each required function and is expanded twice: here into members that start
 * as null, and in GlApi::Load into the lookups that fill them, so the two cannot drift apart. Load
 * must succeed before a listed member is called. The prototype switch must stand before the GLES3
 * include: it leaves the header's types and constants but hides its function declarations, so a
 * direct call such as glClear does not compile by way of this header and calls go through the
 * table.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded at run time from the current context.
//
// The declarations come from the OpenGL ES 3.0 header, so the renderer can only reach calls that
// exist in both OpenGL ES 3.0 and desktop OpenGL 3.3 core: one code path serves phones and
// desktops alike.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace engine {

// Each GL_FUNCTION(Name, Type) entry becomes a member `Type Name`, loaded from "gl" + Name.
#define ENGINE_GL_FUNCTIONS(GL_FUNCTION)                                                           \
    GL_FUNCTION(ActiveTexture, PFNGLACTIVETEXTUREPROC)                                             \
    GL_FUNCTION(AttachShader, PFNGLATTACHSHADERPROC)                                               \
    GL_FUNCTION(BindBuffer, PFNGLBINDBUFFERPROC)                                                   \
    GL_FUNCTION(BindTexture, PFNGLBINDTEXTUREPROC)                                                 \
    GL_FUNCTION(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                                         \
    GL_FUNCTION(BlendFunc, PFNGLBLENDFUNCPROC)                                                     \
    GL_FUNCTION(BufferData, PFNGLBUFFERDATAPROC)                                                   \
    GL_FUNCTION(BufferSubData, PFNGLBUFFERSUBDATAPROC)                                             \
    GL_FUNCTION(Clear, PFNGLCLEARPROC)                                                             \
    GL_FUNCTION(ClearColor, PFNGLCLEARCOLORPROC)                                                   \
    GL_FUNCTION(CompileShader, PFNGLCOMPILESHADERPROC)                                             \
    GL_FUNCTION(CreateProgram, PFNGLCREATEPROGRAMPROC)                                             \
    GL_FUNCTION(CreateShader, PFNGLCREATESHADERPROC)                                               \
    GL_FUNCTION(ClientWaitSync, PFNGLCLIENTWAITSYNCPROC)                                           \
    GL_FUNCTION(CullFace, PFNGLCULLFACEPROC)                                                       \
    GL_FUNCTION(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                                             \
    GL_FUNCTION(DeleteProgram, PFNGLDELETEPROGRAMPROC)                                             \
    GL_FUNCTION(DeleteShader, PFNGLDELETESHADERPROC)                                               \
    GL_FUNCTION(DeleteSync, PFNGLDELETESYNCPROC)                                                   \
    GL_FUNCTION(DeleteTextures, PFNGLDELETETEXTURESPROC)                                           \
    GL_FUNCTION(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)                                   \
    GL_FUNCTION(DepthFunc, PFNGLDEPTHFUNCPROC)                                                     \
    GL_FUNCTION(DepthMask, PFNGLDEPTHMASKPROC)                                                     \
    GL_FUNCTION(Disable, PFNGLDISABLEPROC)                                                         \
    GL_FUNCTION(DisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)                       \
    GL_FUNCTION(DrawArrays, PFNGLDRAWARRAYSPROC)                                                   \
    GL_FUNCTION(DrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC)                                 \
    GL_FUNCTION(DrawElements, PFNGLDRAWELEMENTSPROC)                                               \
    GL_FUNCTION(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)                             \
    GL_FUNCTION(Enable, PFNGLENABLEPROC)                                                           \
    GL_FUNCTION(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)                         \
    GL_FUNCTION(FenceSync, PFNGLFENCESYNCPROC)                                                     \
    GL_FUNCTION(Finish, PFNGLFINISHPROC)                                                           \
    GL_FUNCTION(Flush, PFNGLFLUSHPROC)                                                             \
    GL_FUNCTION(FrontFace, PFNGLFRONTFACEPROC)                                                     \
    GL_FUNCTION(GenBuffers, PFNGLGENBUFFERSPROC)                                                   \
    GL_FUNCTION(GenTextures, PFNGLGENTEXTURESPROC)                                                 \
    GL_FUNCTION(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                                         \
    GL_FUNCTION(GetError, PFNGLGETERRORPROC)                                                       \
    GL_FUNCTION(GetIntegerv, PFNGLGETINTEGERVPROC)                                                 \
    GL_FUNCTION(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                                     \
    GL_FUNCTION(GetProgramiv, PFNGLGETPROGRAMIVPROC)                                               \
    GL_FUNCTION(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                                       \
    GL_FUNCTION(GetShaderiv, PFNGLGETSHADERIVPROC)                                                 \
    GL_FUNCTION(GetString, PFNGLGETSTRINGPROC)                                                     \
    GL_FUNCTION(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                                   \
    GL_FUNCTION(LinkProgram, PFNGLLINKPROGRAMPROC)                                                 \
    GL_FUNCTION(PixelStorei, PFNGLPIXELSTOREIPROC)                                                 \
    GL_FUNCTION(ReadPixels, PFNGLREADPIXELSPROC)                                                   \
    GL_FUNCTION(Scissor, PFNGLSCISSORPROC)                                                         \
    GL_FUNCTION(ShaderSource, PFNGLSHADERSOURCEPROC)                                               \
    GL_FUNCTION(TexImage2D, PFNGLTEXIMAGE2DPROC)                                                   \
    GL_FUNCTION(TexParameteri, PFNGLTEXPARAMETERIPROC)                                             \
    GL_FUNCTION(TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                             \
    GL_FUNCTION(Uniform1f, PFNGLUNIFORM1FPROC)                                                     \
    GL_FUNCTION(Uniform1i, PFNGLUNIFORM1IPROC)                                                     \
    GL_FUNCTION(Uniform3f, PFNGLUNIFORM3FPROC)                                                     \
    GL_FUNCTION(Uniform4f, PFNGLUNIFORM4FPROC)                                                     \
    GL_FUNCTION(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                                       \
    GL_FUNCTION(UseProgram, PFNGLUSEPROGRAMPROC)                                                   \
    GL_FUNCTION(VertexAttrib4fv, PFNGLVERTEXATTRIB4FVPROC)                                         \
    GL_FUNCTION(VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)                                 \
    GL_FUNCTION(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                                 \
    GL_FUNCTION(Viewport, PFNGLVIEWPORTPROC)

// A table of GL entry points. Call Load() with a context current; every call afterwards must be
// made with that context (or one sharing its functions) current.
struct GlApi {
// Turns an entry such as Clear with PFNGLCLEARPROC into a pointer member named Clear that starts
// as null. The member name carries no gl prefix, because Load adds it when it builds the name to
// look up. The name in the list must therefore match the GL spelling after the prefix exactly,
// capitals included: a misspelt entry still compiles here, since only the type is checked, and
// then shows up at run time as a missing function. The macro is needed for one expansion only and
// is undefined right after it.
#define ENGINE_GL_MEMBER(name, type) type name = nullptr;
    // Adding an entry to the list makes that function a requirement, since Load returns false when
    // one is missing; a function that some contexts lack belongs with the separate pointers below.
    // Load fills the members in list order and stops at the first gap. If BindBuffer were missing,
    // ActiveTexture and AttachShader would already be set and the later members of a fresh table
    // would still be null. After a failed Load the table is only partly filled and must not be
    // used for drawing.
    ENGINE_GL_FUNCTIONS(ENGINE_GL_MEMBER)
#undef ENGINE_GL_MEMBER

    // Program binaries (OpenGL ES 3.0, desktop OpenGL 4.1): loaded when the context has them,
    // else null. ProgramBinaries() says whether the driver takes any.
    PFNGLGETPROGRAMBINARYPROC GetProgramBinary = nullptr;
    // Gives a stored binary back to a program object, in the format that was reported when it was
    // fetched. A driver may refuse a binary it once produced, for example after a driver update,
    // and the program's link status then shows the failure, so a caller still needs a way to build
    // the program from source. Call it only when ProgramBinaries() returns true.
    PFNGLPROGRAMBINARYPROC ProgramBinary = nullptr;
    // In OpenGL the hint that a program's binary will be fetched later is set through this call,
    // and it has to be set before the program is linked. ProgramBinaries() wants all three
    // pointers, so a context offering only some of them counts as having none. Load reaches the
    // three only after the whole list has loaded; on a fresh table, or one whose first Load
    // failed, they are null and ProgramBinaries() returns false without making a GL call.
    PFNGLPROGRAMPARAMETERIPROC ProgramParameteri = nullptr;

    // Loads every entry point. On failure returns false and names the first missing function.
    bool Load(std::string& error);
    // Whether programs can be kept as binaries and given back (a browser's cannot).
    bool ProgramBinaries() const;
};

} // namespace engine
