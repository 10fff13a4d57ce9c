#pragma once
// Draws one DrawList per frame into the window's back buffer with OpenGL 3.3 core or OpenGL ES
// 3.0: the world pass (opaque lit boxes and spheres and sprites, then the sky behind them, then
// blended sprites, line strips, particles, world-space labels), then the UI pass over it
// (sprites, meshes and labels through the UI camera), then, when it holds anything, the overlay
// pass over both (the same, with a depth of its own). State is only set where it changes, and
// the CPU runs at most two frames ahead of the GPU on every driver (a fence per frame). Meshes are
// drawn instanced, one call per shape and pass; all line strips, all particles and each pass's
// labels take one call each, so a frame costs a handful of calls whatever it holds. Main thread
// only, with the window's context current.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/frame_stats.h"
#include "platform/render/image.h"
#include "platform/render/mesh_batches.h"

namespace engine {

class Window;

class Renderer {
public:
    struct Options {
        // The game's display face (bold, rounded), shipped with its licence in assets/fonts/.
        std::string fontPath = GAME_ASSETS_DIR "/fonts/Comfortaa-Bold.ttf";
        // Texels across and down the glyph texture (one byte each): room for every glyph a
        // round shows and what the menus' texts need, rendered ahead at the first frames.
        int glyphAtlasWidth = 2048, glyphAtlasHeight = 2048;
        bool instanced = true; // false draws every mesh with its own call (a baseline)
        // Create() ends with WarmUp(). False leaves it to the caller: a first frame drawn
        // straight away then builds only what it draws (see WarmUp).
        bool warmUpAtCreate = true;
        // Where the linked programs are kept between launches (see ProgramCache and
        // KeepPrograms()): each comes from its kept binary when that is this driver's and of
        // these sources. Empty: every program is linked from its sources.
        std::filesystem::path programCache;
    };

    // Builds shaders, shapes and the glyph atlas on `window`'s context; `window` must outlive
    // the renderer. On failure returns null and sets `error` to one line naming what failed.
    static std::unique_ptr<Renderer> Create(Window& window, const Options& options,
                                            std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws `list` into the back buffer, sized to the window's drawable. Window::Present()
    // then shows it. A steady frame (same kinds and numbers of items) allocates nothing.
    void Draw(const DrawList& list);

    // Queues, to be rendered into the glyph atlas ahead of use, what the labels of `labels`
    // (texts and where they show, through its cameras) and the UTF-8 `characters` at those
    // labels' sizes need (see TextBatch::Prepare), so that frames showing them later upload
    // nothing. Each Draw() renders a few of them, after its own labels'. Returns the number
    // queued.
    int PrepareGlyphs(const DrawList& labels, std::string_view characters);

    // Which kinds WarmUp() draws: every kind, or only those the game's first frames draw (shapes
    // opaque and translucent, sprites translucent and edged, labels, the sky), for a caller that
    // has a moment before its first frame while the scene is being made.
    enum class WarmUpKinds { Every, FirstFrame };

    // Draws one item of each kind `kinds` names (every kind: in every layer and pass) into one
    // pixel of the back buffer, so that whatever the driver builds at a kind's first use (software
    // drivers compile a routine per program and state) is built now rather than in a later frame.
    // Clears nothing; the next Draw() clears that pixel. Cheap once done: each kind is built
    // once.
    void WarmUp(WarmUpKinds kinds = WarmUpKinds::Every);
    // Whether WarmUp() of every kind has run on this renderer.
    bool WarmedUp() const { return warmedUp_; }

    // How many programs came from the kept binaries (Options::programCache).
    int ProgramsFromCache() const;
    // Writes the programs into the cache at `path` for the next launch when any was linked from
    // its sources at this one (the first launch, a new driver, changed sources). True with
    // nothing to do (or a driver that keeps no binaries); false with `error` set to one line.
    bool KeepPrograms(const std::filesystem::path& path, std::string& error);

    // What the last Draw() cost.
    const FrameStats& LastFrame() const { return stats_; }

    // The drawable size frames are drawn at, for the camera math helpers.
    Vec2 ScreenSize() const;

    // Size of a label's text in label units (see TextItem), for layout.
    Vec2 MeasureText(std::string_view text, float size);

    // Copies the drawn frame into `image` (rows top to bottom, alpha 255).
    // NOTE: valid between Draw() and Window::Present(); after the swap the back buffer's
    // contents are undefined.
    void ReadPixels(Image& image);

    // ReadPixels() written as a PNG at `path`. On failure returns false and sets `error`.
    bool Screenshot(const std::string& path, std::string& error);

    // Blocks until the GPU has finished every call made so far (for timing and captures).
    void WaitForGpu();

private:
    struct Impl;
    explicit Renderer(Window& window);
    bool Init(const Options& options, std::string& error);
    void DrawFrame(const DrawList& list, bool clear);
    void BeginFrame(const DrawList& list, Vec2 screen, bool clear);
    void PrepareText(const DrawList& list, const Mat4& worldVp, const Mat4& uiVp, Vec2 screen);
    void WaitForFrame(int slot);
    void DrawSky(const SkyGradient& sky);
    void DrawMeshes(const DrawList& list, RenderPass pass, MeshLayer layer, const Mat4& vp);
    void DrawLines(const DrawList& list, const Mat4& vp);
    void DrawParticles(const DrawList& list, const Mat4& vp);
    void DrawText(RenderPass pass, const Mat4& vp);
    void SetBlending(bool on);

    Window& window_;
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
    bool warmedUp_ = false;
};

} // namespace engine
