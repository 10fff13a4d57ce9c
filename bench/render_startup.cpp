// Time to the first presented frame: opens the window, builds the renderer, draws the track
// frame once and presents it, then prints wall-clock stamps (microseconds since the epoch) so
// bench/render_startup.sh can measure from before the process was started.
//
//   render_startup [--baseline | --bare | --bare-boxes]
//       --baseline stops at the top of main (process start floor); --bare is a bare SDL2 + OpenGL
//       program: the window, one clear, present, and exit (what the game's start-up is held to);
//       --bare-boxes is that program drawing the track frame's 300 boxes with one flat shader
//       program in one call (what a program that draws anything at all pays the driver)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bare_program.h"
#include "platform/render/camera_math.h"
#include "platform/render/gl_api.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "render_scene.h"

namespace {

long long NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv) {
    const long long atMain = NowMicros();
    if (argc > 1 && std::strcmp(argv[1], "--baseline") == 0) {
        std::printf("main %lld\n", atMain);
        return 0;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    auto window = engine::Window::Create(engine::Window::Options{}, error);
    const long long atWindow = NowMicros();
    const bool boxes = argc > 1 && std::strcmp(argv[1], "--bare-boxes") == 0;
    if (boxes || (argc > 1 && std::strcmp(argv[1], "--bare") == 0)) {
        engine::GlApi gl;
        bench::BareProgram bare;
        if (!window || !gl.Load(error) || (boxes && !bare.Create(gl, window->IsGles(), error))) {
            std::fprintf(stderr, "render_startup: %s\n", error.c_str());
            return 1;
        }
        if (boxes) {
            engine::DrawList list;
            const engine::Vec2 screen = window->DrawableSize();
            bench::FillTrackFrame(list, screen, 0);
            bare.Draw(list, screen, engine::ViewProjectionMatrix(list.world, screen));
        } else {
            gl.ClearColor(0.2f, 0.3f, 0.5f, 1);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        window->Present();
        gl.Finish();
        std::printf("main %lld window %lld presented %lld\n", atMain, atWindow, NowMicros());
        return 0;
    }
    auto renderer = window ? engine::Renderer::Create(*window, {}, error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "render_startup: %s\n", error.c_str());
        return 1;
    }
    const long long atRenderer = NowMicros();
    engine::DrawList list;
    bench::FillTrackFrame(list, window->DrawableSize(), 0);
    renderer->Draw(list);
    window->Present();
    renderer->WaitForGpu();
    const long long atFrame = NowMicros();
    std::printf("main %lld window %lld renderer %lld presented %lld\n", atMain, atWindow,
                atRenderer, atFrame);
    return 0;
}
