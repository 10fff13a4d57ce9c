#pragma once
// The few pieces of GL state a frame switches (blending, depth test and writes, culling, the
// program, the vertex array), remembered so that a call which would change nothing is never
// made: every GL call has a fixed cost in the driver, whatever it does.
#include "platform/render/gl_api.h"

#include <algorithm>
#include <vector>

namespace engine {

class GlState {
public:
    void Attach(const GlApi& gl) {
        gl_ = &gl;
        drawn_.reserve(64); // more than every program and switch a frame uses
    }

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

    // Notes a draw made with the state as it stands. True the first time a draw is made with
    // this program and these switches: a software driver builds a routine for each such set at
    // its first draw, which is what a warm-up is for.
    bool NoteDraw() {
        const Drawn now{program_, blend_, depthTest_, cull_, depthWrite_};
        if (std::find(drawn_.begin(), drawn_.end(), now) != drawn_.end()) return false;
        drawn_.push_back(now);
        return true;
    }

private:
    struct Drawn {
        GLuint program;
        int blend, depthTest, cull, depthWrite;
        bool operator==(const Drawn&) const = default;
    };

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
    std::vector<Drawn> drawn_; // every set drawn with, kept across frames
};

} // namespace engine
