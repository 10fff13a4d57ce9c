#include "platform/render/shader_program.h"

#include <array>

namespace engine {
namespace {

constexpr const char* kDesktopPreamble = "#version 330 core\n";
constexpr const char* kGlesPreamble = "#version 300 es\nprecision highp float;\n";

} // namespace

ShaderProgram::~ShaderProgram() {
    if (program_ != 0) gl_->DeleteProgram(program_);
}

GLuint ShaderProgram::Compile(GLenum stage, std::initializer_list<const char*> parts,
                              std::string& log) const {
    GLuint shader = gl_->CreateShader(stage);
    std::array<const char*, 4> all{gles_ ? kGlesPreamble : kDesktopPreamble};
    std::size_t count = 1;
    for (const char* part : parts) {
        if (count < all.size()) all[count++] = part;
    }
    gl_->ShaderSource(shader, static_cast<GLsizei>(count), all.data(), nullptr);
    gl_->CompileShader(shader);
    GLint ok = 0;
    gl_->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char text[2048] = {};
    gl_->GetShaderInfoLog(shader, sizeof text, nullptr, text);
    log = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + text;
    gl_->DeleteShader(shader);
    return 0;
}

bool ShaderProgram::Build(const GlApi& gl, bool gles, const char* name,
                          std::initializer_list<const char*> vertexParts,
                          std::initializer_list<const char*> fragmentParts, std::string& error) {
    gl_ = &gl;
    gles_ = gles;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexParts, log);
    GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, fragmentParts, log) : 0;
    if (fs != 0) {
        program_ = gl.CreateProgram();
        gl.AttachShader(program_, vs);
        gl.AttachShader(program_, fs);
        gl.LinkProgram(program_);
        GLint ok = 0;
        gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char text[2048] = {};
            gl.GetProgramInfoLog(program_, sizeof text, nullptr, text);
            log = std::string("link: ") + text;
            gl.DeleteProgram(program_);
            program_ = 0;
        }
    }
    if (vs != 0) gl.DeleteShader(vs);
    if (fs != 0) gl.DeleteShader(fs);
    if (program_ == 0) error = std::string("shader program '") + name + "' failed: " + log;
    return program_ != 0;
}

} // namespace engine
