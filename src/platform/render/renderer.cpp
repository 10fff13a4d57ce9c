#include "platform/render/renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/camera_math.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_state.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/line_strip_builder.h"
#include "platform/render/mesh_batches.h"
#include "platform/render/program_cache.h"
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

// Glyph quads: position, texture coordinate, colour and outline edge per vertex.
void SetUpTextArray(const GlApi& gl, StreamArray& a) {
    SetUpStreamArray(gl, a, sizeof(TextVertex),
                     {{3, 0},
                      {2, offsetof(TextVertex, u)},
                      {4, offsetof(TextVertex, color)},
                      {1, offsetof(TextVertex, edge)}});
}

// The sky's two bands, bottom to middle and middle to top, across the screen at the far plane in
// clip space, each as two triangles, (0, 0) (1, 0) (0, 1) and (0, 1) (1, 0) (1, 1); every vertex
// with its stop's colour, opaque.
std::array<TextVertex, 12> SkyVertices(const std::array<Color, 3>& stops) {
    std::array<TextVertex, 12> out{};
    for (int i = 0; i < 12; ++i) {
        const int corner = i % 6;
        const bool right = corner == 1 || corner == 4 || corner == 5;
        const bool up = corner == 2 || corner == 3 || corner == 5;
        const int stop = i / 6 + (up ? 1 : 0);
        TextVertex& v = out[static_cast<std::size_t>(i)];
        v.position = {right ? 1.0f : -1.0f, static_cast<float>(stop - 1), 1};
        v.edge = 0;
        v.color = stops[static_cast<std::size_t>(stop)];
        v.color.a = 1;
    }
    return out;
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

void StartProgram(ShaderProgram& program, const GlApi& gl, bool es,
                  const shaders::ProgramSource& source, bool keepBinary) {
    program.Start(gl, es, source.name, {source.vertex[0], source.vertex[1]},
                  {source.fragment[0], source.fragment[1]}, keepBinary);
}

std::uint64_t Fingerprint(const shaders::ProgramSource& source, bool es) {
    return ProgramCache::SourcesFingerprint(
        {source.vertex[0], source.vertex[1], source.fragment[0], source.fragment[1]}, es);
}

// The driver a program binary belongs to.
std::string DriverName(const GlApi& gl, bool es) {
    auto text = [&](GLenum name) {
        const GLubyte* value = gl.GetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    return text(GL_VENDOR) + "\n" + text(GL_RENDERER) + "\n" + text(GL_VERSION) +
           (es ? "\nes" : "\ndesktop");
}

// Uniform locations, looked up once when the programs are built.
// Of either mesh program (the sprite program has no light: -1, and setting it does nothing).
struct MeshUniforms {
    GLint viewProjection, fog, cameraPosition, fogBottom, fogMiddle, fogTop, lightDirection,
        lightColor, ambient;
};

// A mesh program with its uniforms, and the pass they were last set for in this frame.
struct MeshProgram {
    ShaderProgram program;
    MeshUniforms uniforms{};
    int setFor = -1; // a RenderPass, or -1 for none yet this frame

    // Once the program is linked.
    void LookUpUniforms() {
        const ShaderProgram& m = program;
        uniforms = {
            m.Uniform("uViewProjection"), m.Uniform("uFog"),        m.Uniform("uCameraPosition"),
            m.Uniform("uFogBottom"),      m.Uniform("uFogMiddle"),  m.Uniform("uFogTop"),
            m.Uniform("uLightDirection"), m.Uniform("uLightColor"), m.Uniform("uAmbient")};
    }
};
struct ViewUniforms {
    GLint viewProjection, cameraRight = -1, cameraUp = -1, atlas = -1;
};

// A mesh program's uniforms for a pass: the view, and fog only in the world.
void SetMeshUniforms(const GlApi& gl, const DrawList& list, RenderPass pass, const Mat4& vp,
                     Vec2 screen, const MeshUniforms& u) {
    gl.UniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &vp.m[0][0]);
    // Fog fades the world into the sky behind it, so far objects arrive out of the sky instead
    // of popping in at the far plane.
    const CameraView& camera = list.world;
    const bool fog = pass == RenderPass::World && camera.fogEnd > camera.fogStart;
    gl.Uniform3f(u.fog, camera.fogStart, fog ? camera.fogEnd : 0, 1 / std::max(screen.y, 1.0f));
    if (!fog) return; // the rest holds for both passes, or is not used
    gl.Uniform3f(u.cameraPosition, camera.position.x, camera.position.y, camera.position.z);
    Color bottom = list.sky.enabled ? list.sky.bottom : camera.background;
    Color top = list.sky.enabled ? list.sky.top : camera.background;
    Color middle = list.sky.enabled ? list.sky.middle.value_or(Lerp(bottom, top, 0.5f)) : bottom;
    gl.Uniform3f(u.fogBottom, bottom.r, bottom.g, bottom.b);
    gl.Uniform3f(u.fogMiddle, middle.r, middle.g, middle.b);
    gl.Uniform3f(u.fogTop, top.r, top.g, top.b);
}

// Light holds for both passes (UI boxes and spheres are lit as the world's are).
void SetLight(const GlApi& gl, const DirectionalLight& light, const MeshUniforms& u) {
    Vec3 d = Normalized(light.direction);
    gl.Uniform3f(u.lightDirection, d.x, d.y, d.z);
    gl.Uniform3f(u.lightColor, light.color.r, light.color.g, light.color.b);
    gl.Uniform3f(u.ambient, light.ambient.r, light.ambient.g, light.ambient.b);
}

// Frames the driver may hold queued: the CPU never runs more than this ahead of the GPU, so a
// texture upload or a read-back waits for at most this many frames, whichever driver queues.
constexpr int kFramesInFlight = 2;
#if defined(__EMSCRIPTEN__)
// A page cannot wait for the GPU (WebGL's client wait takes no timeout but zero), and the browser
// bounds the frames it queues itself.
constexpr bool kFencedFrames = false;
#else
constexpr bool kFencedFrames = true;
#endif

// Glyphs queued ahead (PrepareGlyphs) rendered per frame: a small, steady share of a frame.
constexpr int kGlyphsAheadPerFrame = 12;

// One item of every kind a frame draws, in every layer and pass, each shrunk to (next to)
// nothing: drawn by WarmUp() into one pixel (a scissor), so it shades next to nothing. For the
// first frame, only what a first frame draws: the menu's and a round's first frames draw shapes
// opaque and translucent, sprites translucent and edged, labels and the sky, and the UI pass
// draws them with the world pass's switches.
void FillWarmUp(DrawList& list, Renderer::WarmUpKinds kinds) {
    const Mat4 nothing = Mat4::Trs({0, 0, 5}, Quat{}, {0, 0, 0});
    const Mat4 tiny = Mat4::Trs({0, 0, 5}, Quat{}, {1e-3f, 1e-3f, 1e-3f});
    list.sky.enabled = true;
    if (kinds == Renderer::WarmUpKinds::FirstFrame) {
        const RenderPass world = RenderPass::World;
        list.meshes.AddSlot() = {MeshKind::Box, world, nothing, Color{1, 1, 1, 1}, {}};
        list.meshes.AddSlot() = {MeshKind::Box, world, nothing, Color{1, 1, 1, 0.5f}, {}};
        list.meshes.AddSlot() = {MeshKind::Sprite, world, nothing, Color{1, 1, 1, 0.5f}, {}};
        list.meshes.AddSlot() = {MeshKind::Sprite, world, nothing, Color{1, 1, 1, 1}, {0.5f, 0, 0}};
        TextItem& text = list.texts.AddSlot();
        text.text = "0";
        text.pass = world;
        text.model = tiny;
        return;
    }
    for (RenderPass pass : {RenderPass::World, RenderPass::Ui}) {
        for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Sprite}) {
            for (float alpha : {1.0f, 0.5f})
                list.meshes.AddSlot() = {kind, pass, nothing, Color{1, 1, 1, alpha}, {}};
        }
        list.meshes.AddSlot() = {MeshKind::Sprite, pass, nothing, Color{1, 1, 1, 1}, {0.5f, 0, 0}};
        // A label and a strip shrunk to nothing would be left out: these are only tiny.
        TextItem& text = list.texts.AddSlot();
        text.text = "0";
        text.pass = pass;
        text.model = tiny;
        text.outline = 0.1f;
    }
    LineStripItem& line = list.lines.AddSlot();
    line.points = {{{0, 0, 5}, 1e-3f, {}}, {{0, 1e-3f, 5}, 1e-3f, {}}};
    list.particles.AddSlot() = {{0, 0, 5}, 0, {}};
}

} // namespace

struct Renderer::Impl {
    GlApi gl;
    GlState state;
    MeshProgram solid, sprite; // boxes and spheres; sprites
    ShaderProgram skyProgram, colorProgram, particleProgram, textProgram;
    std::array<Color, 3> skyStops{}; // the sky's colours in its vertices, once uploaded
    bool skyUploaded = false;
    ViewUniforms lineUniforms{}, particleUniforms{}, textUniforms{};
    std::array<GLsync, kFramesInFlight> fences{};
    int frameCount = 0;
    bool textureBound = false; // the atlas on unit 0 since the frame began
    MeshBatches meshes;
    GlyphAtlas atlas;
    TextBatch worldText, uiText, overlayText, measure;
    LineStripBuilder lineBuilder;
    std::vector<GpuParticle> particleStaging;
    StreamArray lines, particles, text, sky;
    GLuint particleCorners = 0;
    // Every program with its sources, as built; the binaries kept for the next launch.
    struct Built {
        ShaderProgram* program;
        const shaders::ProgramSource* source;
    };
    std::array<Built, 6> built{};
    bool binaries = false; // whether this driver keeps program binaries
    ProgramCache programs{""};
    int programsFromCache = 0;

    // The labels of a pass, laid out.
    const TextBatch& TextOf(RenderPass pass) const {
        return pass == RenderPass::World ? worldText
               : pass == RenderPass::Ui  ? uiText
                                         : overlayText;
    }

    ~Impl() {
        if (gl.DeleteVertexArrays == nullptr) return;
        for (GLuint vao : {lines.vao, particles.vao, text.vao, sky.vao})
            gl.DeleteVertexArrays(1, &vao);
        for (GLsync fence : fences) {
            if (fence != nullptr) gl.DeleteSync(fence);
        }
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
    // Every program is handed to the driver first and checked only after the font, the atlas
    // and the shapes are made, so a driver that compiles on its own threads overlaps them. Each
    // comes from the binary this driver kept of it at an earlier launch, when there is one.
    r.built = {{{&r.solid.program, &kSolidProgram},
                {&r.sprite.program, &kSpriteProgram},
                {&r.skyProgram, &kSkyProgram},
                {&r.colorProgram, &kLineProgram},
                {&r.particleProgram, &kParticleProgram},
                {&r.textProgram, &kTextProgram}}};
    r.binaries = !options.programCache.empty() && gl.ProgramBinaries();
    std::string problem;
    r.programs = r.binaries ? ProgramCache::Read(options.programCache, DriverName(gl, es), problem)
                            : ProgramCache(DriverName(gl, es));
    if (!problem.empty()) log::Line(problem + "; the programs are linked from their sources");
    for (const Impl::Built& b : r.built) {
        const ProgramCache::Entry* kept =
            r.programs.Find(b.source->name, Fingerprint(*b.source, es));
        if (r.binaries && kept != nullptr)
            b.program->StartFromBinary(gl, b.source->name, kept->format, kept->bytes);
        else
            StartProgram(*b.program, gl, es, *b.source, r.binaries);
    }
    r.state.Attach(gl);
    if (!r.atlas.Create(gl, options.fontPath, options.glyphAtlasWidth, options.glyphAtlasHeight,
                        error))
        return false;
    r.meshes.Create(gl, options.instanced);
    SetUpColorArray(gl, r.lines);
    SetUpTextArray(gl, r.text);
    SetUpTextArray(gl, r.sky);
    SetUpParticleArray(gl, r.particles, r.particleCorners);
    gl.BindVertexArray(0);
    for (const Impl::Built& b : r.built) {
        if (b.program->Finish(error)) {
            r.programsFromCache += b.program->FromBinary();
            continue;
        }
        if (!b.program->FromBinary()) return false;
        // A kept binary the driver refused (its format may be one it no longer takes, an error
        // of its own): from the sources after all.
        while (gl.GetError() != GL_NO_ERROR) {
        }
        StartProgram(*b.program, gl, es, *b.source, r.binaries);
        if (!b.program->Finish(error)) return false;
    }
    error.clear();
    r.solid.LookUpUniforms();
    r.sprite.LookUpUniforms();
    r.lineUniforms.viewProjection = r.colorProgram.Uniform("uViewProjection");
    r.particleUniforms = {r.particleProgram.Uniform("uViewProjection"),
                          r.particleProgram.Uniform("uCameraRight"),
                          r.particleProgram.Uniform("uCameraUp")};
    r.textUniforms.viewProjection = r.textProgram.Uniform("uViewProjection");
    r.textUniforms.atlas = r.textProgram.Uniform("uAtlas");
    // The sampler never changes: the atlas is always on unit 0.
    r.textProgram.Use();
    gl.Uniform1i(r.textUniforms.atlas, 0);
    // Nor does the sky's view: its vertices are in clip space already.
    r.skyProgram.Use();
    const Mat4 identity = Mat4::Identity();
    gl.UniformMatrix4fv(r.skyProgram.Uniform("uViewProjection"), 1, GL_FALSE, &identity.m[0][0]);
    gl.UseProgram(0);
    if (options.warmUpAtCreate) WarmUp();
    log::Line("renderer ready on " + window_.GlVersion() +
              (window_.Samples() > 1 ? ", " + std::to_string(window_.Samples()) + "x MSAA" : ""));
    return true;
}

int Renderer::ProgramsFromCache() const {
    return impl_->programsFromCache;
}

bool Renderer::KeepPrograms(const std::filesystem::path& path, std::string& error) {
    Impl& r = *impl_;
    if (!r.binaries || r.programsFromCache == static_cast<int>(r.built.size())) return true;
    const bool es = window_.IsGles();
    for (const Impl::Built& b : r.built) {
        ProgramCache::Entry entry{b.source->name, Fingerprint(*b.source, es), 0, {}};
        GLenum format = 0;
        if (!b.program->Binary(format, entry.bytes)) continue;
        entry.format = format;
        r.programs.Put(std::move(entry));
    }
    return r.programs.Write(path, error);
}

Vec2 Renderer::ScreenSize() const {
    return window_.DrawableSize();
}

void Renderer::WarmUp(WarmUpKinds kinds) {
    DrawList warmUp;
    FillWarmUp(warmUp, kinds);
    const GlApi& gl = impl_->gl;
    // No clear here: a clear of part of the buffer is itself a draw the driver builds a routine
    // for, which no frame needs (a frame clears the whole buffer).
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, 1, 1);
    DrawFrame(warmUp, false);
    gl.Disable(GL_SCISSOR_TEST);
    warmedUp_ = warmedUp_ || kinds == WarmUpKinds::Every;
}

void Renderer::Draw(const DrawList& list) {
    DrawFrame(list, true);
}

void Renderer::DrawFrame(const DrawList& list, bool clear) {
    Impl& r = *impl_;
    stats_ = FrameStats{};
    // Before anything of this frame reaches the driver (the glyph uploads included), the frame
    // before last must be done.
    WaitForFrame(r.frameCount % kFramesInFlight);
    const Vec2 screen = ScreenSize();
    const Mat4 worldVp = ViewProjectionMatrix(list.world, screen);
    const Mat4 uiVp = ViewProjectionMatrix(list.ui, screen);
    const bool atlasShort = !r.atlas.AtFullHeight();
    r.atlas.BeginFrame();
    PrepareText(list, worldVp, uiVp, screen);
    // Glyphs wanted later, after this frame's own (already in the atlas now).
    stats_.glyphsAhead = r.atlas.RenderQueued(kGlyphsAheadPerFrame);
    stats_.atlasGrown = atlasShort && r.atlas.AtFullHeight();
    r.meshes.Gather(list.meshes, ViewMatrix(list.world), ViewMatrix(list.ui));
    stats_.meshInstances = r.meshes.InstanceCount();
    BeginFrame(list, screen, clear);

    // World: opaque shapes write depth; the sky then fills only what they left at the far
    // plane, so no pixel is shaded twice; then everything blended, which only tests depth.
    DrawMeshes(list, RenderPass::World, MeshLayer::Opaque, worldVp);
    if (list.sky.enabled) DrawSky(list.sky);
    DrawMeshes(list, RenderPass::World, MeshLayer::Edged, worldVp);
    DrawLines(list, worldVp);
    DrawParticles(list, worldVp);
    DrawMeshes(list, RenderPass::World, MeshLayer::Translucent, worldVp);
    DrawText(RenderPass::World, worldVp);

    // UI over the world, then the overlay over the UI, each with a depth buffer of its own. A
    // frame with nothing in the overlay makes no call for it, not even the depth clear.
    for (RenderPass pass : {RenderPass::Ui, RenderPass::Overlay}) {
        if (pass == RenderPass::Overlay && !r.meshes.Has(pass) && r.overlayText.Indices().empty())
            continue;
        r.state.DepthWrite(true);
        // Not in a warm-up: a clear of the scissored pixel is a draw of its own to a software
        // driver, which would build a routine for it that no frame uses.
        if (clear) r.gl.Clear(GL_DEPTH_BUFFER_BIT);
        for (MeshLayer layer : {MeshLayer::Opaque, MeshLayer::Edged, MeshLayer::Translucent})
            DrawMeshes(list, pass, layer, uiVp);
        DrawText(pass, uiVp);
    }

    r.state.VertexArray(0);
    stats_.glError = r.gl.GetError();
    if (stats_.glError != GL_NO_ERROR)
        log::Line("OpenGL error " + std::to_string(stats_.glError) + " while drawing a frame");
    // The frame is handed to the driver now rather than whenever a swap or a full queue makes it.
    if (kFencedFrames)
        r.fences[r.frameCount % kFramesInFlight] = r.gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    r.gl.Flush();
    ++r.frameCount;
}

int Renderer::PrepareGlyphs(const DrawList& labels, std::string_view characters) {
    Impl& r = *impl_;
    const Vec2 screen = ScreenSize();
    const Mat4 worldVp = ViewProjectionMatrix(labels.world, screen);
    const Mat4 uiVp = ViewProjectionMatrix(labels.ui, screen);
    auto viewOf = [&](const TextItem& item) -> const Mat4& {
        return ThroughUiCamera(item.pass) ? uiVp : worldVp;
    };
    // Smaller labels first: the atlas stops rendering ahead once three quarters full, so the
    // many small glyphs (the score's, the captions') come before a few huge ones (a countdown).
    std::vector<std::pair<float, const TextItem*>> order;
    for (const TextItem& item : labels.texts)
        order.emplace_back(TextBatch::ShownPixels(item, viewOf(item), screen), &item);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int queued = 0;
    // Digits first: the score and the counters change while a round runs; then what the labels
    // say, then the characters a text set later may hold; a label's own text over the sizes it
    // pops through last, as the least likely to be shown.
    for (auto stage : {TextBatch::PrepareStage::Digits, TextBatch::PrepareStage::Texts,
                       TextBatch::PrepareStage::Characters, TextBatch::PrepareStage::Popping}) {
        const std::size_t stageStart = r.atlas.QueuedSoFar();
        for (const auto& [pixels, item] : order)
            queued += r.measure.Prepare(*item, characters, viewOf(*item), screen, r.atlas, stage);
        r.atlas.SortQueuedFrom(stageStart);
    }
    return queued;
}

void Renderer::WaitForFrame(int slot) {
    Impl& r = *impl_;
    GLsync& fence = r.fences[slot];
    if (fence == nullptr) return;
    const auto start = std::chrono::steady_clock::now();
    r.gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    r.gl.DeleteSync(fence);
    fence = nullptr;
    stats_.gpuWaitMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Lays out every pass's labels before drawing: should the glyph atlas fill up or grow midway,
// every label is laid out again against it so no quad points at evicted or moved glyphs.
void Renderer::PrepareText(const DrawList& list, const Mat4& worldVp, const Mat4& uiVp,
                           Vec2 screen) {
    Impl& r = *impl_;
    const int rasterizedBefore = r.atlas.Rasterized(), resetsBefore = r.atlas.Resets();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int layouts = r.atlas.Layouts();
        r.worldText.Build(list.texts, RenderPass::World, worldVp, screen, r.atlas);
        r.uiText.Build(list.texts, RenderPass::Ui, uiVp, screen, r.atlas);
        r.overlayText.Build(list.texts, RenderPass::Overlay, uiVp, screen, r.atlas);
        if (r.atlas.Layouts() == layouts) break;
    }
    stats_.glyphsRasterized = r.atlas.Rasterized() - rasterizedBefore;
    stats_.atlasResets = r.atlas.Resets() - resetsBefore;
    stats_.glyphsDrawn =
        r.worldText.GlyphCount() + r.uiText.GlyphCount() + r.overlayText.GlyphCount();
}

void Renderer::BeginFrame(const DrawList& list, Vec2 screen, bool clear) {
    Impl& r = *impl_;
    const GlApi& gl = r.gl;
    r.state.Forget();
    r.textureBound = false;
    r.solid.setFor = r.sprite.setFor = -1;
    gl.Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    if (clear) {
        const Color& bg = list.world.background;
        gl.ClearColor(bg.r, bg.g, bg.b, 1);
        r.state.DepthWrite(true);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (r.frameCount == 0) {
        gl.DepthFunc(GL_LEQUAL);
        // Cameras look down their +z with x to the right, a mirror of OpenGL's view space, so
        // outward faces wind clockwise on screen.
        gl.FrontFace(GL_CW);
        gl.CullFace(GL_BACK);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void Renderer::SetBlending(bool on) {
    impl_->state.Blend(on);
    impl_->state.DepthWrite(!on);
}

// Drawn at the far plane with depth tested, after the opaque meshes: it shades only the pixels
// they left uncovered.
void Renderer::DrawSky(const SkyGradient& sky) {
    Impl& r = *impl_;
    r.state.Program(r.skyProgram.Id());
    r.state.DepthTest(true);
    r.state.Cull(false);
    SetBlending(false);
    r.state.DepthWrite(false);
    const std::array<Color, 3> stops{sky.bottom,
                                     sky.middle.value_or(Lerp(sky.bottom, sky.top, 0.5f)), sky.top};
    r.state.VertexArray(r.sky.vao);
    // The vertices change only with the colours: most frames upload nothing.
    if (!r.skyUploaded || !SameBits(stops, r.skyStops)) {
        const std::array<TextVertex, 12> vertices = SkyVertices(stops);
        r.sky.vertices.Upload(vertices.data(), sizeof(vertices));
        r.skyStops = stops;
        r.skyUploaded = true;
    }
    r.gl.DrawArrays(GL_TRIANGLES, 0, 12); // two bands of two triangles
    ++stats_.drawCalls;
    stats_.newDrawStates += r.state.NoteDraw();
}

void Renderer::DrawMeshes(const DrawList& list, RenderPass pass, MeshLayer layer, const Mat4& vp) {
    Impl& r = *impl_;
    if (!r.meshes.Has(pass, layer)) return;
    r.state.DepthTest(true);
    SetBlending(layer != MeshLayer::Opaque);
    if (layer == MeshLayer::Edged) r.state.DepthWrite(true);
    for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Sprite}) {
        if (!r.meshes.Has(pass, layer, kind)) continue;
        MeshProgram& p = kind == MeshKind::Sprite ? r.sprite : r.solid;
        r.state.Program(p.program.Id());
        if (p.setFor != static_cast<int>(pass)) {
            p.setFor = static_cast<int>(pass);
            SetMeshUniforms(r.gl, list, pass, vp, ScreenSize(), p.uniforms);
            if (kind != MeshKind::Sprite) SetLight(r.gl, list.light, p.uniforms);
        }
        stats_.drawCalls += r.meshes.Draw(pass, layer, kind, r.state);
        stats_.newDrawStates += r.state.NoteDraw();
    }
}

void Renderer::DrawLines(const DrawList& list, const Mat4& vp) {
    Impl& r = *impl_;
    r.lineBuilder.Build(list.lines, list.world);
    const auto& indices = r.lineBuilder.Indices();
    if (indices.empty()) return;
    r.state.VertexArray(r.lines.vao);
    r.lines.vertices.Upload(r.lineBuilder.Vertices().data(),
                            r.lineBuilder.Vertices().size() * sizeof(ColorVertex));
    r.lines.indices.Upload(indices.data(), indices.size() * sizeof(std::uint32_t));
    r.state.Program(r.colorProgram.Id());
    r.gl.UniformMatrix4fv(r.lineUniforms.viewProjection, 1, GL_FALSE, &vp.m[0][0]);
    r.state.Cull(false);
    SetBlending(true);
    r.gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.newDrawStates += r.state.NoteDraw();
}

void Renderer::DrawParticles(const DrawList& list, const Mat4& vp) {
    Impl& r = *impl_;
    if (list.particles.empty()) return;
    r.particleStaging.clear();
    for (const ParticleItem& p : list.particles) {
        r.particleStaging.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                                     {p.color.r, p.color.g, p.color.b, p.color.a}});
    }
    r.state.VertexArray(r.particles.vao);
    r.particles.vertices.Upload(r.particleStaging.data(),
                                r.particleStaging.size() * sizeof(GpuParticle));
    r.state.Program(r.particleProgram.Id());
    r.gl.UniformMatrix4fv(r.particleUniforms.viewProjection, 1, GL_FALSE, &vp.m[0][0]);
    Vec3 right = list.world.rotation * Vec3{1, 0, 0}, up = list.world.rotation * Vec3{0, 1, 0};
    r.gl.Uniform3f(r.particleUniforms.cameraRight, right.x, right.y, right.z);
    r.gl.Uniform3f(r.particleUniforms.cameraUp, up.x, up.y, up.z);
    r.state.Cull(false);
    SetBlending(true);
    r.gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4,
                             static_cast<GLsizei>(r.particleStaging.size()));
    ++stats_.drawCalls;
    stats_.newDrawStates += r.state.NoteDraw();
}

void Renderer::DrawText(RenderPass pass, const Mat4& vp) {
    Impl& r = *impl_;
    const TextBatch& batch = r.TextOf(pass);
    if (batch.Indices().empty()) return;
    r.state.VertexArray(r.text.vao);
    r.text.vertices.Upload(batch.Vertices().data(), batch.Vertices().size() * sizeof(TextVertex));
    r.text.indices.Upload(batch.Indices().data(), batch.Indices().size() * sizeof(std::uint32_t));
    r.state.Program(r.textProgram.Id());
    r.gl.UniformMatrix4fv(r.textUniforms.viewProjection, 1, GL_FALSE, &vp.m[0][0]);
    if (!r.textureBound) {
        r.gl.ActiveTexture(GL_TEXTURE0);
        r.gl.BindTexture(GL_TEXTURE_2D, r.atlas.Texture());
        r.textureBound = true;
    }
    r.state.DepthTest(true);
    r.state.Cull(false);
    SetBlending(true);
    r.gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.Indices().size()), GL_UNSIGNED_INT,
                      nullptr);
    ++stats_.drawCalls;
    stats_.newDrawStates += r.state.NoteDraw();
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
