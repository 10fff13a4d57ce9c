/*
 * Turns GLSL text or a kept driver binary into a linked program, in two steps around one set of GL
 * handles. Start() or StartFromBinary() fills the handles and asks for no status; Finish() reads
 * the link status, gathers a log on failure and drops the stage objects. Binary() is of use only
 * after a successful Finish(), since a failed one leaves the program id at 0.
 */
#include "platform/render/shader_program.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// GLSL wants #version ahead of all other code, so the preamble is the first string of each stage
// and the bodies carry none.
constexpr const char* kDesktopPreamble = "#version 330 core\n";
constexpr const char* kGlesPreamble = "#version 300 es\nprecision highp float;\n";

} // namespace

ShaderProgram::~ShaderProgram() {
    // A program that was never started has no GL table to call through, and owns nothing.
    if (gl_ == nullptr) return;
    for (GLuint shader : {vertex_, fragment_}) {
        // Finish() zeroes the stages, so these are non-zero only when a started program was never
        // finished.
        if (shader != 0) gl_->DeleteShader(shader);
    }
    if (program_ != 0) gl_->DeleteProgram(program_);
}

GLuint ShaderProgram::Compile(GLenum stage, std::initializer_list<const char*> parts) const {
    GLuint shader = gl_->CreateShader(stage);
    // Slot 0 is the preamble, leaving three for the parts; with two parts, count ends at 3. A
    // fourth part would be left out without an error.
    std::array<const char*, 4> all{gles_ ? kGlesPreamble : kDesktopPreamble};
    std::size_t count = 1;
    for (const char* part : parts) {
        if (count < all.size()) all[count++] = part;
    }
    gl_->ShaderSource(shader, static_cast<GLsizei>(count), all.data(), nullptr);
    gl_->CompileShader(shader);
    return shader;
}

bool ShaderProgram::Compiled(GLuint shader, std::string& log) const {
    GLint ok = 0;
    gl_->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char text[2048] = {};
    gl_->GetShaderInfoLog(shader, sizeof text, nullptr, text);
    // The stage is told by comparing with vertex_, so this has to run before Finish() zeroes the
    // ids.
    log = std::string(shader == vertex_ ? "vertex" : "fragment") + " shader: " + text;
    return false;
}

void ShaderProgram::Start(const GlApi& gl, bool gles, const char* name,
                          std::initializer_list<const char*> vertexParts,
                          std::initializer_list<const char*> fragmentParts, bool keepBinary) {
    gl_ = &gl;
    gles_ = gles;
    name_ = name;
    fromBinary_ = false;
    vertex_ = Compile(GL_VERTEX_SHADER, vertexParts);
    fragment_ = Compile(GL_FRAGMENT_SHADER, fragmentParts);
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vertex_);
    gl.AttachShader(program_, fragment_);
    // The hint takes effect at the next link, so it has to precede LinkProgram.
    if (keepBinary) gl.ProgramParameteri(program_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    // A stage that failed to compile fails the link too; Finish() names the stage.
    gl.LinkProgram(program_);
}

void ShaderProgram::StartFromBinary(const GlApi& gl, const char* name, GLenum format,
                                    const std::vector<std::uint8_t>& bytes) {
    gl_ = &gl;
    name_ = name;
    fromBinary_ = true;
    program_ = gl.CreateProgram();
    gl.ProgramBinary(program_, format, bytes.data(), static_cast<GLsizei>(bytes.size()));
}

bool ShaderProgram::Binary(GLenum& format, std::vector<std::uint8_t>& bytes) const {
    if (gl_->GetProgramBinary == nullptr || program_ == 0) return false;
    GLint length = 0;
    gl_->GetProgramiv(program_, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return false;
    bytes.resize(static_cast<std::size_t>(length));
    GLsizei written = 0;
    gl_->GetProgramBinary(program_, length, &written, &format, bytes.data());
    // The driver may write less than the length it announced.
    bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
    return written > 0;
}

bool ShaderProgram::Finish(std::string& error) {
    const GlApi& gl = *gl_;
    std::string log;
    GLint ok = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE && fromBinary_) {
        log = "the driver refused its kept binary";
    } else if (ok != GL_TRUE && Compiled(vertex_, log) && Compiled(fragment_, log)) {
        char text[2048] = {};
        gl.GetProgramInfoLog(program_, sizeof text, nullptr, text);
        log = std::string("link: ") + text;
    }
    // A linked program keeps what it needs; the stages go either way.
    for (GLuint* shader : {&vertex_, &fragment_}) {
        if (*shader != 0) gl.DeleteShader(*shader);
        *shader = 0;
    }
    if (ok == GL_TRUE) return true;
    gl.DeleteProgram(program_);
    // With the id at 0 the destructor does not delete it again, and Binary() returns false.
    program_ = 0;
    error = std::string("shader program '") + name_ + "' failed: " + log;
    return false;
}

bool ShaderProgram::Build(const GlApi& gl, bool gles, const char* name, const char* vertexBody,
                          const char* fragmentBody, std::string& error) {
    Start(gl, gles, name, vertexBody, fragmentBody);
    return Finish(error);
}

} // namespace engine
