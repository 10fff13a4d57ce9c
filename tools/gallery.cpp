// The gallery: the game's main screens and the moments of a seeded run, drawn by the real
// renderer (offscreen) from the shipped scene data at several screen shapes, each written as a
// PNG, so anyone can look at the game without playing it.
//
//   gallery OUT_DIR [WxH@DPI ...]     (default: 540x960@160 1080x2340@420 1440x3360@560
//                                       1536x2048@320)
#include "app/game_components.h"
#include "menus/menu_controller.h"
#include "menus/sound_settings.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/store/store.h"
#include "platform/view/drawable.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"
#include "shop/ball_shop.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::GameController;
using game::MenuController;

// Builds a fresh seeded game for each part of the tour, steps it at a fixed frame time to a chosen
// moment, and has a camera draw that moment and save it as a PNG. Each screen shape gets its own
// camera, which serves three games in turn: the menus, a bot's run to the finish, and a run that
// crashes. Moments are reached either by waiting a set time or by polling a condition with a
// limit, and a moment that never comes is skipped without an error. Setup and write failures are
// remembered and decide the exit code.
constexpr double kFrame = 1.0 / 60;

struct Shape {
    int width = 0, height = 0;
    float dpi = 160;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Succeeds only if all three numbers are read and are positive: "1080x2340" without a dpi converts
// two and is refused. On failure `out` may be partly filled, so callers must discard it.
bool ParseShape(const std::string& text, Shape& out) {
    return std::sscanf(text.c_str(), "%dx%d@%f", &out.width, &out.height, &out.dpi) == 3 &&
           out.width > 0 && out.height > 0 && out.dpi > 0;
}

// The shipped scene with a player who has reached level 12 and plays level 3.
struct Game {
    explicit Game(const Shape& shape, uint64_t seed) : scene(seed) {
        scene.screen() = {shape.width, shape.height, shape.dpi};
        auto store = engine::Store::InMemory();
        store->Set(game::keys::CurrentLevel, 3);
        // With the best score below, this gives the shop a mix: level 12 meets the goal of 3 but
        // not 20 or 50, and 1870 points meet 50 and 1000 but not 7500.
        store->Set(game::keys::MaxLevelReached, 12);
        store->Set(game::keys::BestScore, 1870);
        game::InstallSavedState(scene, std::move(store));
        scene.Service<engine::Settings>() =
            engine::Settings::Load(std::filesystem::path(GAME_ASSETS_DIR) / "settings.json");
        engine::ComponentRegistry registry;
        game::RegisterGameComponents(registry);
        // Loading runs the creation steps, so the screen, saved state and settings have to be in
        // place before it.
        engine::SceneLoader(scene, registry).LoadAssets(GAME_ASSETS_DIR);
    }
    // The controllers are found through static pointers, not through this scene, so the games are
    // kept in separate blocks and live one at a time.
    GameController& gc() { return *GameController::gameCInstance; }
    MenuController& menu() { return *MenuController::menuCInstance; }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under 36 still gives 36
        // frames. 0.12 s is 7.2 frames and runs 7.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i)
            scene.RunFrame(clock);
    }
    // Runs frames until `done` holds (at most `limit` seconds); false if it never did.
    bool Until(const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
            // Checked before each frame, so a condition that already holds costs no time and the
            // moment isn't overshot. The check after the loop covers the last frame.
            if (done()) return true;
            scene.RunFrame(clock);
        }
        return done();
    }

    engine::Scene scene;
    engine::FixedClock clock{kFrame};
};

class Camera {
public:
    Camera(const Shape& shape, std::filesystem::path dir) : dir_(std::move(dir)), shape_(shape) {
        engine::Window::Options w;
        w.width = shape.width, w.height = shape.height;
        w.title = "Gallery";
        std::string error;
        window_ = engine::Window::Create(w, error);
        // The renderer needs a live window. Both steps report into the same string, so a missing
        // renderer is enough to tell that either one failed.
        if (window_) renderer_ = engine::Renderer::Create(*window_, {}, error);
        if (!renderer_) error_ = error;
    }
    const std::string& Error() const { return error_; }

    // Draws the scene as it stands, without advancing it. Call it only when Error() is empty,
    // because it uses the renderer unchecked. A failed write sets `failed` for good but leaves the
    // camera usable for later shots.
    void Shoot(Game& g, const std::string& name) {
        engine::CollectDrawList(g.scene, list_);
        renderer_->Draw(list_);
        std::string path = (dir_ / (shape_.Name() + "_" + name + ".png")).string(), error;
        engine::Image image;
        renderer_->ReadPixels(image);
        if (!image.WritePng(path, error)) {
            std::cerr << "gallery: " << error << "\n";
            failed = true;
            return;
        }
        std::cout << path << "\n";
    }
    bool failed = false;

private:
    std::filesystem::path dir_;
    Shape shape_;
    // Declared before the renderer so that it is destroyed after it.
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    engine::DrawList list_;
    std::string error_;
};

// Returns the first live object with the tag, wherever it lies, or null while there is none. The
// caller measures the distance.
engine::Object* FinishAhead(Game& g) {
    for (engine::Object* o : g.scene.Objects()) {
        if (o->IsLive() && o->CompareTag("Finish")) return o;
    }
    return nullptr;
}

void Screens(const Shape& shape, Camera& camera) {
    {
        Game g(shape, 7);
        g.Seconds(1.2);
        camera.Shoot(g, "01_main_menu");
        g.menu().ToggleSettings();
        g.Seconds(0.6);
        camera.Shoot(g, "02_settings_open");
        // The column at its fullest: the privacy button shown (where consent rules apply) and
        // both sound switches off.
        g.menu().menuBtns[3]->SetActive(true);
        auto* sound = g.scene.Find("SoundSettings")->Get<game::SoundSettings>();
        sound->ToggleSound();
        sound->ToggleMusic();
        g.Seconds(0.1);
        camera.Shoot(g, "02_settings_open_full");
        // A second pair of toggles puts both switches back before the menu moves on.
        sound->ToggleSound();
        sound->ToggleMusic();
        g.menu().ToggleSettings();
        g.Seconds(0.4);
        g.menu().ToggleLevelSelection();
        g.Seconds(1);
        camera.Shoot(g, "03_level_selection");
        g.menu().ToggleLevelSelection();
        g.Seconds(0.5);
        g.menu().BallShopBtnPressed();
        g.Seconds(1);
        camera.Shoot(g, "04_ball_shop");
        // A locked ball's requirement, popped up to its full size.
        if (game::BallShop* shop = game::BallShop::ballShopInstance) {
            // Item 7 asks for a best score of 7500 and the stored one is 1870, so it is still
            // locked.
            shop->ShopItemPressed(7);
            g.Seconds(0.6);
            camera.Shoot(g, "04_ball_shop_popup");
        }
    }
    {
        // A perfect bot plays level 3 to its end.
        Game g(shape, 7);
        game::RunOptions run;
        run.start = run.autoplay = true;
        run.seed = 7;
        // An empty string means success. On an error the crash scene is skipped too, but main
        // still goes on to the next shape.
        if (std::string e = game::ConfigureRun(g.scene, run); !e.empty()) {
            std::cerr << "gallery: " << e << "\n";
            camera.failed = true;
            return;
        }
        g.Seconds(3);
        camera.Shoot(g, "05_run");
        // A handle is tested on every poll, since the object may go away while the frames run.
        engine::Handle message = g.gc().encouragingTextLabel;
        if (g.Until([&] { return message && message->ActiveSelf(); }, 90)) {
            g.Seconds(0.4);
            camera.Shoot(g, "06_half_way_message");
        }
        bool near = g.Until(
            [&] {
                // Both objects are looked up again each frame, as neither is sure to exist
                // throughout. With the finish at z 200, the shot is taken once the ball is past
                // 170.
                engine::Object* finish = FinishAhead(g);
                engine::Object* ball = g.gc().playerBall.Get();
                return finish && ball && finish->Position().z - ball->Position().z < 30;
            },
            120);
        if (near) camera.Shoot(g, "07_finish_line_ahead");
        if (g.Until([&] { return g.gc().didFinish; }, 30)) {
            g.Seconds(0.3);
            camera.Shoot(g, "08_finish_confetti");
            g.Seconds(1.6);
            camera.Shoot(g, "09_finish_banner");
        }
    }
    {
        // No taps: the ball runs into the first obstacle in its lane.
        Game g(shape, 7);
        g.Seconds(1);
        g.gc().StartNewGame();
        if (g.Until([&] { return g.gc().gameOver; }, 30)) {
            g.Seconds(0.12);
            camera.Shoot(g, "10_crash");
            // The screen's slides run on the level's game clock, slower than real time at the
            // first levels: wait for the new-game control to arrive.
            engine::Handle newGame = g.menu().gameOver_newGame;
            // The result is ignored: after 10 seconds the picture is taken wherever the control
            // is.
            g.Until([&] { return newGame && newGame->LocalPosition().y > -2.9f; }, 10);
            g.Seconds(0.3);
            camera.Shoot(g, "11_game_over");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: gallery OUT_DIR [WxH@DPI ...]\n";
        return argc < 2 ? 2 : 0;
    }
    std::filesystem::path out = argv[1];
    std::vector<Shape> shapes;
    for (int i = 2; i < argc; ++i) {
        Shape s;
        // All shapes are parsed before anything is created or drawn, so one bad argument stops the
        // run with nothing written.
        if (!ParseShape(argv[i], s)) {
            std::cerr << "gallery: not a screen shape (WxH@DPI): " << argv[i] << "\n";
            return 2;
        }
        shapes.push_back(s);
    }
    if (shapes.empty())
        shapes = {{540, 960, 160}, {1080, 2340, 420}, {1440, 3360, 560}, {1536, 2048, 320}};
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::cerr << "gallery: cannot make " << out << ": " << error.message() << "\n";
        return 1;
    }
    // The final 0 keeps a driver already set in the environment. It must come before the first
    // camera opens its window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::log::SetEchoToStderr(false);
    bool failed = false;
    for (const Shape& shape : shapes) {
        Camera camera(shape, out);
        // Without a window nothing can be drawn, so the run ends here. Pictures of earlier shapes
        // stay on disk.
        if (!camera.Error().empty()) {
            std::cerr << "gallery: no window: " << camera.Error() << "\n";
            return 1;
        }
        Screens(shape, camera);
        failed = failed || camera.failed;
    }
    return failed ? 1 : 0;
}
