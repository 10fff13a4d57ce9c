#pragma once
// A linked GLSL program built from one shared source for desktop OpenGL 3.3 and OpenGL ES 3.0:
// only the first lines (version and precision) differ between the two.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/render/gl_api.h"

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links. On failure returns false and sets `error` to the program's name and
    // the compiler's log. Start() and Finish() in turn.
    bool Build(const GlApi& gl, bool gles, const char* name, const char* vertexBody,
               const char* fragmentBody, std::string& error);

    // Hands both stages and the link to the driver without asking how they went, so a driver
    // that compiles on threads of its own works on every program started while the caller goes
    // on (start them all, do other work, then finish them all).
    void Start(const GlApi& gl, bool gles, const char* name, const char* vertexBody,
               const char* fragmentBody) {
        Start(gl, gles, name, {vertexBody}, {fragmentBody});
    }
    // The same, each stage's body given in up to three parts that follow one another (a shared
    // start first).
    // With `keepBinary` the driver is asked to keep the linked program's binary for Binary().
    void Start(const GlApi& gl, bool gles, const char* name,
               std::initializer_list<const char*> vertexParts,
               std::initializer_list<const char*> fragmentParts, bool keepBinary = false);
    // Hands the driver a binary it gave before (Binary()) in place of the sources; Finish() then
    // says whether it took it (a driver may refuse any binary, and then the program is to be
    // started again from its sources).
    void StartFromBinary(const GlApi& gl, const char* name, GLenum format,
                         const std::vector<std::uint8_t>& bytes);
    // Waits for the link and checks both stages and the link, as Build() does.
    bool Finish(std::string& error);
    // Whether it was started from a binary.
    bool FromBinary() const { return fromBinary_; }
    // The linked program's binary and its format; false when the driver gives none.
    bool Binary(GLenum& format, std::vector<std::uint8_t>& bytes) const;

    void Use() const { gl_->UseProgram(program_); }
    GLuint Id() const { return program_; }
    // -1 for a uniform the program does not have (setting it is then a no-op).
    GLint Uniform(const char* name) const { return gl_->GetUniformLocation(program_, name); }

private:
    GLuint Compile(GLenum stage, std::initializer_list<const char*> parts) const;
    bool Compiled(GLuint shader, std::string& log) const;

    const GlApi* gl_ = nullptr;
    bool gles_ = false;
    const char* name_ = "";
    GLuint program_ = 0, vertex_ = 0, fragment_ = 0;
    bool fromBinary_ = false;
};

} // namespace engine
