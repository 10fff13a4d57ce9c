#pragma once
// A headless scene of the shipped scene data (the run, the shop and the menus, as the game loads
// them, without the ad layer), driven frame by frame with an exact frame time, a saved state of the
// test's choosing, and helpers to tap objects where a player would.
#include "menus/menu_controller.h"
#include "platform/core/log.h"
#include "platform/core/physics.h"
#include "platform/core/scene.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/store/store.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "run/game_controller.h"
#include "services/game_components.h"
#include "services/saved_state.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game::menutest {

// 1/64 s frames: exact in binary, so waits and tweens end on known frames.
constexpr double kFrame = 1.0 / 64;

struct MenuScene {
    // `store` null: a fresh in-memory saved state.
    explicit MenuScene(std::unique_ptr<engine::Store> store = nullptr, engine::Screen screen = {}) {
        engine::log::SetEchoToStderr(false);
        scene.screen() = screen;
        InstallSavedState(scene, store ? std::move(store) : engine::Store::InMemory());
        scene.Service<engine::Settings>() =
            engine::Settings::Load(std::filesystem::path(GAME_ASSETS_DIR) / "settings.json");
        engine::ComponentRegistry registry;
        RegisterGameComponents(registry);
        // Without the ad layer: the menus' tests see no advert (the ads' tests install one).
        std::vector<engine::SceneSource> files;
        for (engine::SceneSource& f : test::GameScene::ShippedFiles(GAME_ASSETS_DIR)) {
            if (!f.name.ends_with("ads.json")) files.push_back(std::move(f));
        }
        engine::SceneLoader(scene, registry).Load(files);
    }

    GameController& gc() const { return *GameController::gameCInstance; }
    MenuController& menu() const { return *MenuController::menuCInstance; }
    engine::Store& saved() { return SavedState(scene); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            scene.RunFrame(clock);
    }
    // Real seconds, as frames.
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
    // Seconds of game time (what waits and tweens count), whatever the time scale.
    void GameSeconds(double seconds) {
        double target = scene.time().ScaledTime() + seconds;
        while (scene.time().ScaledTime() + 0.5 * kFrame * scene.time().TimeScale() < target)
            Frames(1);
    }

    engine::Object& Find(std::string_view path) const {
        engine::Object* o = scene.Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    std::string TextOf(engine::Handle handle) const {
        engine::Object* o = handle.Get();
        auto* label = o ? o->Get<engine::Label>() : nullptr;
        return label ? label->Text() : "<no label>";
    }
    static bool Active(engine::Handle handle) {
        engine::Object* o = handle.Get();
        return o && o->ActiveSelf();
    }

    // The screen point of a world point through the UI camera.
    engine::Vec2 ScreenOf(engine::Vec3 world) {
        engine::Vec3 p = engine::Camera::Ui(scene)->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // A tap at the object's place, taken by the next frame, which then runs. Only a place on
    // the screen can be tapped.
    void TapAt(engine::Vec3 world) {
        engine::Vec2 p = ScreenOf(world);
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < scene.screen().width &&
                    p.y < scene.screen().height)
            << "a tap off the screen at " << p.x << ", " << p.y;
        scene.input().FeedPointerDown(p);
        Frames(1);
    }
    void Tap(std::string_view path) { TapAt(Find(path).Position()); }

    engine::Scene scene;
    engine::FixedClock clock{kFrame};
};

} // namespace game::menutest
