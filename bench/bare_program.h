/*
 * Builds a flat-shaded cube program and draws a draw list's meshes with it, one instance per mesh.
 * Create must succeed once, with its GL context current, before Draw; it builds the program, the
 * cube and a vertex array that fixes the layout of the instance data. Draw packs each mesh's
 * matrix and colour into a staging array, uploads it, issues the draw and limits how many frames
 * wait on the GPU. Presenting is left to the caller.
 */
#pragma once
// A bare SDL2 + OpenGL program's frame, the baseline the game's frame and its memory are held to:
// clear, the boxes in one instanced call with a flat shader, nothing else.
#include <string>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/gl_api.h"

namespace bench {

class BareProgram {
    using GlApi = engine::GlApi;

public:
    // Keeps a pointer to gl, which must therefore outlive this object. On a failed link it fills
    // error and returns false before the vertex array exists.
    bool Create(const GlApi& gl, bool gles, std::string& error) {
        gl_ = &gl;
        // GLSL wants #version ahead of all other code, so this string goes first in both shaders.
        const char* preamble =
            gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
        const char* vertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
})";
        const char* fragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; })";
        GLuint vs = Compile(GL_VERTEX_SHADER, preamble, vertex);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, preamble, fragment);
        program_ = gl.CreateProgram();
        gl.AttachShader(program_, vs);
        gl.AttachShader(program_, fs);
        gl.LinkProgram(program_);
        GLint ok = 0;
        gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
        gl.DeleteShader(vs);
        gl.DeleteShader(fs);
        // Compile reads no status: a shader that failed to compile also makes the link fail, so
        // this one check covers both.
        if (ok != GL_TRUE) {
            error = "the bare program's shaders did not link";
            return false;
        }
        viewProjection_ = gl.GetUniformLocation(program_, "uViewProjection");
        // A unit cube as 12 triangles.
        std::vector<float> cube;
        const int faces[6][4][3] = {
            {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
            {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
            {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
            {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
            {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
            {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        };
        for (const auto& f : faces) {
            // Splits each quad into two triangles: 6 faces of 6 corners give the 36 vertices that
            // Draw asks for.
            for (int corner : {0, 1, 2, 0, 2, 3})
                for (int axis = 0; axis < 3; ++axis)
                    cube.push_back(0.5f * static_cast<float>(f[corner][axis]));
        }
        gl.GenVertexArrays(1, &vao_);
        gl.BindVertexArray(vao_);
        gl.GenBuffers(1, &cube_);
        gl.BindBuffer(GL_ARRAY_BUFFER, cube_);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)),
                      cube.data(), GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        gl.GenBuffers(1, &instances_);
        gl.BindBuffer(GL_ARRAY_BUFFER, instances_);
        // Each instance is 20 floats: attributes 1 to 4 take the matrix, attribute 5 the colour at
        // float 16 (byte 64). VertexAttribPointer records the buffer bound now, so instances_ must
        // be bound before this loop.
        for (GLuint a = 1; a <= 5; ++a) {
            gl.EnableVertexAttribArray(a);
            gl.VertexAttribDivisor(a, 1);
            gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                                   reinterpret_cast<const void*>((a - 1) * 4 * sizeof(float)));
        }
        gl.BindVertexArray(0);
        return true;
    }

    void Draw(const engine::DrawList& list, engine::Vec2 screen,
              const engine::Mat4& viewProjection) {
        const GlApi& gl = *gl_;
        // Clearing keeps the capacity, so later frames allocate only when a list outgrows the
        // earlier ones.
        staging_.clear();
        for (const engine::MeshInstance& m : list.meshes) {
            staging_.insert(staging_.end(), &m.model.m[0][0], &m.model.m[0][0] + 16);
            staging_.insert(staging_.end(), {m.color.r, m.color.g, m.color.b, 1.0f});
        }
        gl.Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
        gl.ClearColor(0.2f, 0.3f, 0.5f, 1);
        gl.Enable(GL_DEPTH_TEST);
        // The depth clear obeys the depth mask, so the mask must be on before Clear, whatever
        // state other drawing in this context left.
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_BLEND);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.UseProgram(program_);
        gl.UniformMatrix4fv(viewProjection_, 1, GL_FALSE, &viewProjection.m[0][0]);
        gl.BindVertexArray(vao_);
        // The array buffer binding is not part of the vertex array, so BufferData needs it set
        // here.
        gl.BindBuffer(GL_ARRAY_BUFFER, instances_);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(float)),
                      staging_.data(), GL_STREAM_DRAW);
        gl.DrawArraysInstanced(GL_TRIANGLES, 0, 36, static_cast<GLsizei>(staging_.size() / 20));
        gl.BindVertexArray(0);
        // The same bound on queued frames as the game's renderer keeps.
        GLsync& fence = fences_[frame_++ % 2];
        // Frame 2 reuses slot 0 and waits for frame 0's fence; the first two frames find null and
        // skip the wait.
        if (fence != nullptr) {
            gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            gl.DeleteSync(fence);
        }
        fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        gl.Flush();
    }

private:
    GLuint Compile(GLenum stage, const char* preamble, const char* body) {
        GLuint shader = gl_->CreateShader(stage);
        const char* parts[] = {preamble, body};
        gl_->ShaderSource(shader, 2, parts, nullptr);
        gl_->CompileShader(shader);
        return shader;
    }

    const GlApi* gl_ = nullptr;
    GLuint program_ = 0, vao_ = 0, cube_ = 0, instances_ = 0;
    GLint viewProjection_ = -1;
    std::vector<float> staging_;
    GLsync fences_[2] = {};
    int frame_ = 0;
};

} // namespace bench
