#include "platform/render/stream_buffer.h"

#include <algorithm>

namespace engine {

StreamBuffer::~StreamBuffer() {
    if (buffer_ != 0) gl_->DeleteBuffers(1, &buffer_);
}

void StreamBuffer::Create(const GlApi& gl, GLenum target) {
    gl_ = &gl;
    target_ = target;
    gl.GenBuffers(1, &buffer_);
}

void StreamBuffer::Upload(const void* data, std::size_t bytes) {
    Bind();
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Re-specifying the store lets the driver hand out fresh memory instead of waiting for the
    // GPU to finish reading last frame's contents.
    gl_->BufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) gl_->BufferSubData(target_, 0, static_cast<GLsizeiptr>(bytes), data);
}

} // namespace engine
