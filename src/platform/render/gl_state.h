#pragma once
// The few pieces of GL state a frame switches (blending, depth test and writes, culling, the
// program, the vertex array), remembered so that a call which would change nothing is never
// made: every GL call has a fixed cost in the driver, whatever it does.
#include "platform/render/gl_api.h"

namespace engine {

class GlState {
public:
    void Attach(const GlApi& gl) { gl_ = &gl; }

    // Forgets what is known, so the next call of each kind is made (at the start of a frame, and
    // after code outside this class changed the state).
    void Forget() {
        blend_ = depthTest_ = cull_ = depthWrite_ = -1;
        program_ = vao_ = ~0u;
    }

    void Blend(bool on) { Toggle(GL_BLEND, on, blend_); }
    void DepthTest(bool on) { Toggle(GL_DEPTH_TEST, on, depthTest_); }
    void Cull(bool on) { Toggle(GL_CULL_FACE, on, cull_); }
    void DepthWrite(bool on) {
        if (Known(depthWrite_, on)) return;
        gl_->DepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void Program(GLuint program) {
        if (program_ == program) return;
        program_ = program;
        gl_->UseProgram(program);
    }
    void VertexArray(GLuint vao) {
        if (vao_ == vao) return;
        vao_ = vao;
        gl_->BindVertexArray(vao);
    }

private:
    // True when the state already is `on`; otherwise records it.
    static bool Known(int& state, bool on) {
        if (state == (on ? 1 : 0)) return true;
        state = on ? 1 : 0;
        return false;
    }
    void Toggle(GLenum cap, bool on, int& state) {
        if (Known(state, on)) return;
        if (on) {
            gl_->Enable(cap);
        } else {
            gl_->Disable(cap);
        }
    }

    const GlApi* gl_ = nullptr;
    int blend_ = -1, depthTest_ = -1, cull_ = -1, depthWrite_ = -1; // -1: not known
    GLuint program_ = ~0u, vao_ = ~0u;
};

} // namespace engine
