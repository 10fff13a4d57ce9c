#include "platform/render/renderer.h"

#include <algorithm>
#include <initializer_list>

#include "platform/core/log.h"
#include "platform/render/camera_math.h"
#include "platform/render/gl_api.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/line_strip_builder.h"
#include "platform/render/mesh_batches.h"
#include "platform/render/shader_program.h"
#include "platform/render/shader_sources.h"
#include "platform/render/stream_buffer.h"
#include "platform/render/text_batch.h"
#include "platform/render/window.h"

namespace engine {
namespace {

const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

struct GpuParticle {
    float centerSize[4];
    float color[4];
};

// A vertex array over one stream buffer (plus an index stream when `indexed`).
struct StreamArray {
    GLuint vao = 0;
    StreamBuffer vertices, indices;
};

// One float attribute of a vertex array: `components` floats at `offset` in a `stride`-byte
// vertex.
struct Attribute {
    GLint components;
    std::size_t offset;
};

// A vertex array over a fresh vertex and index stream with the given attributes, numbered in
// order.
void SetUpStreamArray(const GlApi& gl, StreamArray& a, GLsizei stride,
                      std::initializer_list<Attribute> attributes) {
    gl.GenVertexArrays(1, &a.vao);
    gl.BindVertexArray(a.vao);
    a.vertices.Create(gl, GL_ARRAY_BUFFER);
    a.indices.Create(gl, GL_ELEMENT_ARRAY_BUFFER);
    a.vertices.Bind();
    a.indices.Bind();
    GLuint index = 0;
    for (const Attribute& attribute : attributes) {
        gl.EnableVertexAttribArray(index);
        gl.VertexAttribPointer(index++, attribute.components, GL_FLOAT, GL_FALSE, stride,
                               Offset(attribute.offset));
    }
}

// Line ribbons: position and colour per vertex.
void SetUpColorArray(const GlApi& gl, StreamArray& a) {
    SetUpStreamArray(gl, a, sizeof(ColorVertex), {{3, 0}, {4, offsetof(ColorVertex, color)}});
}

// Glyph quads: position, texture coordinate and colour per vertex.
void SetUpTextArray(const GlApi& gl, StreamArray& a) {
    SetUpStreamArray(gl, a, sizeof(TextVertex),
                     {{3, 0}, {2, offsetof(TextVertex, u)}, {4, offsetof(TextVertex, color)}});
}

// Particles: a static unit square, centre, size and colour per instance.
void SetUpParticleArray(const GlApi& gl, StreamArray& a, GLuint& corners) {
    static constexpr float kCorners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gl.GenVertexArrays(1, &a.vao);
    gl.BindVertexArray(a.vao);
    gl.GenBuffers(1, &corners);
    gl.BindBuffer(GL_ARRAY_BUFFER, corners);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
    a.vertices.Create(gl, GL_ARRAY_BUFFER);
    a.vertices.Bind();
    for (GLuint attribute : {1u, 2u}) {
        gl.EnableVertexAttribArray(attribute);
        gl.VertexAttribDivisor(attribute, 1);
        gl.VertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, sizeof(GpuParticle),
                               Offset(attribute == 1 ? 0 : offsetof(GpuParticle, color)));
    }
}

} // namespace

struct Renderer::Impl {
    GlApi gl;
    ShaderProgram meshProgram, skyProgram, colorProgram, particleProgram, textProgram;
    MeshBatches meshes;
    GlyphAtlas atlas;
    TextBatch worldText, uiText, measure;
    LineStripBuilder lineBuilder;
    std::vector<GpuParticle> particleStaging;
    StreamArray lines, particles, text;
    GLuint particleCorners = 0, skyVao = 0;

    ~Impl() {
        if (gl.DeleteVertexArrays == nullptr) return;
        for (GLuint vao : {lines.vao, particles.vao, text.vao, skyVao})
            gl.DeleteVertexArrays(1, &vao);
        gl.DeleteBuffers(1, &particleCorners);
    }
};

Renderer::Renderer(Window& window) : window_(window), impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(Window& window, const Options& options,
                                           std::string& error) {
    std::unique_ptr<Renderer> renderer(new Renderer(window));
    if (!renderer->Init(options, error)) return nullptr;
    return renderer;
}

bool Renderer::Init(const Options& options, std::string& error) {
    Impl& r = *impl_;
    if (!r.gl.Load(error)) return false;
    const bool es = window_.IsGles();
    const GlApi& gl = r.gl;
    using namespace shaders;
    if (!r.meshProgram.Build(gl, es, "mesh", kMeshVertex, kMeshFragment, error) ||
        !r.skyProgram.Build(gl, es, "sky", kSkyVertex, kSkyFragment, error) ||
        !r.colorProgram.Build(gl, es, "line", kColorVertex, kColorFragment, error) ||
        !r.particleProgram.Build(gl, es, "particle", kParticleVertex, kParticleFragment, error) ||
        !r.textProgram.Build(gl, es, "text", kTextVertex, kTextFragment, error))
        return false;
    if (!r.atlas.Create(gl, options.fontPath, options.glyphAtlasSize, error)) return false;
    r.meshes.Create(gl, options.instanced);
    gl.GenVertexArrays(1, &r.skyVao);

    SetUpColorArray(gl, r.lines);
    SetUpTextArray(gl, r.text);
    SetUpParticleArray(gl, r.particles, r.particleCorners);
    gl.BindVertexArray(0);
    log::Line("renderer ready on " + window_.GlVersion() +
              (window_.Samples() > 1 ? ", " + std::to_string(window_.Samples()) + "x MSAA" : ""));
    return true;
}

Vec2 Renderer::ScreenSize() const {
    return window_.DrawableSize();
}

void Renderer::Draw(const DrawList& list) {
    Impl& r = *impl_;
    stats_ = FrameStats{};
    const Vec2 screen = ScreenSize();
    const Mat4 worldVp = ViewProjectionMatrix(list.world, screen);
    const Mat4 uiVp = ViewProjectionMatrix(list.ui, screen);
    PrepareText(list, worldVp, uiVp, screen);
    r.meshes.Gather(list.meshes, ViewMatrix(list.world), ViewMatrix(list.ui));
    stats_.meshInstances = r.meshes.InstanceCount();
    BeginFrame(list, screen);
    if (list.sky.enabled) DrawSky(list.sky);

    // World: opaque shapes write depth; then everything blended, which only tests it.
    DrawMeshes(list, RenderPass::World, MeshLayer::Opaque, worldVp);
    DrawMeshes(list, RenderPass::World, MeshLayer::Edged, worldVp);
    DrawLines(list, worldVp);
    DrawParticles(list, worldVp);
    DrawMeshes(list, RenderPass::World, MeshLayer::Translucent, worldVp);
    DrawText(RenderPass::World, worldVp);

    // UI over the world, with a depth buffer of its own.
    r.gl.DepthMask(GL_TRUE);
    r.gl.Clear(GL_DEPTH_BUFFER_BIT);
    DrawMeshes(list, RenderPass::Ui, MeshLayer::Opaque, uiVp);
    DrawMeshes(list, RenderPass::Ui, MeshLayer::Edged, uiVp);
    DrawMeshes(list, RenderPass::Ui, MeshLayer::Translucent, uiVp);
    DrawText(RenderPass::Ui, uiVp);

    r.gl.BindVertexArray(0);
    stats_.glError = r.gl.GetError();
    if (stats_.glError != GL_NO_ERROR)
        log::Line("OpenGL error " + std::to_string(stats_.glError) + " while drawing a frame");
}

// Lays out both passes' labels before drawing: should the glyph atlas fill up midway, every
// label is laid out again against the fresh atlas so no quad points at evicted glyphs.
void Renderer::PrepareText(const DrawList& list, const Mat4& worldVp, const Mat4& uiVp,
                           Vec2 screen) {
    Impl& r = *impl_;
    const int rasterizedBefore = r.atlas.Rasterized(), resetsBefore = r.atlas.Resets();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int resets = r.atlas.Resets();
        r.worldText.Build(list.texts, RenderPass::World, worldVp, screen, r.atlas);
        r.uiText.Build(list.texts, RenderPass::Ui, uiVp, screen, r.atlas);
        if (r.atlas.Resets() == resets) break;
    }
    stats_.glyphsRasterized = r.atlas.Rasterized() - rasterizedBefore;
    stats_.atlasResets = r.atlas.Resets() - resetsBefore;
    stats_.glyphsDrawn = r.worldText.GlyphCount() + r.uiText.GlyphCount();
}

void Renderer::BeginFrame(const DrawList& list, Vec2 screen) {
    const GlApi& gl = impl_->gl;
    gl.Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    const Color& bg = list.world.background;
    gl.ClearColor(bg.r, bg.g, bg.b, 1);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.DepthFunc(GL_LEQUAL);
    // Cameras look down their +z with x to the right, a mirror of OpenGL's view space, so
    // outward faces wind clockwise on screen.
    gl.FrontFace(GL_CW);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_CULL_FACE);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetBlending(false);
}

void Renderer::SetBlending(bool on) {
    const GlApi& gl = impl_->gl;
    if (on) {
        gl.Enable(GL_BLEND);
    } else {
        gl.Disable(GL_BLEND);
    }
    gl.DepthMask(on ? GL_FALSE : GL_TRUE);
}

void Renderer::DrawSky(const SkyGradient& sky) {
    Impl& r = *impl_;
    r.gl.Disable(GL_DEPTH_TEST);
    r.skyProgram.Use();
    Color middle = sky.middle.value_or(Lerp(sky.bottom, sky.top, 0.5f));
    r.gl.Uniform4f(r.skyProgram.Uniform("uBottom"), sky.bottom.r, sky.bottom.g, sky.bottom.b, 1);
    r.gl.Uniform4f(r.skyProgram.Uniform("uMiddle"), middle.r, middle.g, middle.b, 1);
    r.gl.Uniform4f(r.skyProgram.Uniform("uTop"), sky.top.r, sky.top.g, sky.top.b, 1);
    r.gl.Uniform1f(r.skyProgram.Uniform("uHasMiddle"), sky.middle ? 1.0f : 0.0f);
    r.gl.BindVertexArray(r.skyVao);
    r.gl.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

void Renderer::DrawMeshes(const DrawList& list, RenderPass pass, MeshLayer layer, const Mat4& vp) {
    Impl& r = *impl_;
    const ShaderProgram& p = r.meshProgram;
    const DirectionalLight& light = list.light;
    p.Use();
    r.gl.Enable(GL_DEPTH_TEST);
    SetBlending(layer != MeshLayer::Opaque);
    if (layer == MeshLayer::Edged) r.gl.DepthMask(GL_TRUE);
    r.gl.UniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, &vp.m[0][0]);
    // Fog fades the world into the sky behind it, so far objects arrive out of the sky instead
    // of popping in at the far plane.
    const CameraView& camera = list.world;
    const bool fog = pass == RenderPass::World && camera.fogEnd > camera.fogStart;
    r.gl.Uniform3f(p.Uniform("uFog"), camera.fogStart, fog ? camera.fogEnd : 0, ScreenSize().y);
    r.gl.Uniform3f(p.Uniform("uCameraPosition"), camera.position.x, camera.position.y,
                   camera.position.z);
    Color bottom = list.sky.enabled ? list.sky.bottom : camera.background;
    Color top = list.sky.enabled ? list.sky.top : camera.background;
    Color middle = list.sky.enabled ? list.sky.middle.value_or(Lerp(bottom, top, 0.5f)) : bottom;
    r.gl.Uniform3f(p.Uniform("uFogBottom"), bottom.r, bottom.g, bottom.b);
    r.gl.Uniform3f(p.Uniform("uFogMiddle"), middle.r, middle.g, middle.b);
    r.gl.Uniform3f(p.Uniform("uFogTop"), top.r, top.g, top.b);
    Vec3 d = Normalized(light.direction);
    r.gl.Uniform3f(p.Uniform("uLightDirection"), d.x, d.y, d.z);
    r.gl.Uniform3f(p.Uniform("uLightColor"), light.color.r, light.color.g, light.color.b);
    r.gl.Uniform3f(p.Uniform("uAmbient"), light.ambient.r, light.ambient.g, light.ambient.b);
    stats_.drawCalls += r.meshes.Draw(pass, layer, p.Uniform("uLit"));
}

void Renderer::DrawLines(const DrawList& list, const Mat4& vp) {
    Impl& r = *impl_;
    r.lineBuilder.Build(list.lines, list.world);
    const auto& indices = r.lineBuilder.Indices();
    if (indices.empty()) return;
    r.gl.BindVertexArray(r.lines.vao);
    r.lines.vertices.Upload(r.lineBuilder.Vertices().data(),
                            r.lineBuilder.Vertices().size() * sizeof(ColorVertex));
    r.lines.indices.Upload(indices.data(), indices.size() * sizeof(std::uint32_t));
    r.colorProgram.Use();
    r.gl.UniformMatrix4fv(r.colorProgram.Uniform("uViewProjection"), 1, GL_FALSE, &vp.m[0][0]);
    SetBlending(true);
    r.gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

void Renderer::DrawParticles(const DrawList& list, const Mat4& vp) {
    Impl& r = *impl_;
    if (list.particles.empty()) return;
    r.particleStaging.clear();
    for (const ParticleItem& p : list.particles) {
        r.particleStaging.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                                     {p.color.r, p.color.g, p.color.b, p.color.a}});
    }
    r.gl.BindVertexArray(r.particles.vao);
    r.particles.vertices.Upload(r.particleStaging.data(),
                                r.particleStaging.size() * sizeof(GpuParticle));
    const ShaderProgram& p = r.particleProgram;
    p.Use();
    r.gl.UniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, &vp.m[0][0]);
    Vec3 right = list.world.rotation * Vec3{1, 0, 0}, up = list.world.rotation * Vec3{0, 1, 0};
    r.gl.Uniform3f(p.Uniform("uCameraRight"), right.x, right.y, right.z);
    r.gl.Uniform3f(p.Uniform("uCameraUp"), up.x, up.y, up.z);
    SetBlending(true);
    r.gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4,
                             static_cast<GLsizei>(r.particleStaging.size()));
    ++stats_.drawCalls;
}

void Renderer::DrawText(RenderPass pass, const Mat4& vp) {
    Impl& r = *impl_;
    const TextBatch& batch = pass == RenderPass::World ? r.worldText : r.uiText;
    if (batch.Indices().empty()) return;
    r.gl.BindVertexArray(r.text.vao);
    r.text.vertices.Upload(batch.Vertices().data(), batch.Vertices().size() * sizeof(TextVertex));
    r.text.indices.Upload(batch.Indices().data(), batch.Indices().size() * sizeof(std::uint32_t));
    r.textProgram.Use();
    r.gl.UniformMatrix4fv(r.textProgram.Uniform("uViewProjection"), 1, GL_FALSE, &vp.m[0][0]);
    r.gl.ActiveTexture(GL_TEXTURE0);
    r.gl.BindTexture(GL_TEXTURE_2D, r.atlas.Texture());
    r.gl.Uniform1i(r.textProgram.Uniform("uAtlas"), 0);
    r.gl.Enable(GL_DEPTH_TEST);
    SetBlending(true);
    r.gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.Indices().size()), GL_UNSIGNED_INT,
                      nullptr);
    ++stats_.drawCalls;
}

Vec2 Renderer::MeasureText(std::string_view text, float size) {
    return impl_->measure.Measure(text, size, impl_->atlas);
}

void Renderer::ReadPixels(Image& image) {
    const Vec2 screen = ScreenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    image.Resize(w, h);
    const GlApi& gl = impl_->gl;
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.Data());
    // OpenGL's rows run bottom to top; images run top to bottom.
    std::uint8_t* data = image.Data();
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h / 2; ++y) {
        std::swap_ranges(data + y * stride, data + (y + 1) * stride, data + (h - 1 - y) * stride);
    }
    for (std::size_t i = 3; i < stride * static_cast<std::size_t>(h); i += 4)
        data[i] = 255;
}

bool Renderer::Screenshot(const std::string& path, std::string& error) {
    Image image;
    ReadPixels(image);
    return image.WritePng(path, error);
}

void Renderer::WaitForGpu() {
    impl_->gl.Finish();
}

} // namespace engine
