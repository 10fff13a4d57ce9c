#pragma once
// A GL buffer refilled every frame. It grows to the largest frame seen and never shrinks, so
// steady frames upload without reallocating.
#include <cstddef>

#include "platform/render/gl_api.h"

namespace engine {

class StreamBuffer {
public:
    StreamBuffer() = default;
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void Create(const GlApi& gl, GLenum target);

    // Binds the buffer and replaces its contents with `bytes` bytes of `data`.
    void Upload(const void* data, std::size_t bytes);

    void Bind() const { gl_->BindBuffer(target_, buffer_); }
    GLuint Id() const { return buffer_; }

private:
    const GlApi* gl_ = nullptr;
    GLenum target_ = GL_ARRAY_BUFFER;
    GLuint buffer_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace engine
