#pragma once
// The shipped game scene (support/game_scene.h), loaded at once over a saved state of the test's
// choosing, driven frame by frame with an exact frame time, with helpers to tap objects where a
// player would.
#include "app/game_components.h"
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

struct MenuScene : test::GameScene {
    // `store` null: a fresh in-memory saved state. `override`: laid over the shipped data.
    explicit MenuScene(std::unique_ptr<engine::Store> store = nullptr, engine::Screen screen = {},
                       std::string_view override = {})
        : GameScene(Options(std::move(store), screen)) {
        engine::log::SetEchoToStderr(false);
        if (!override.empty()) Override(override);
        Load();
    }
    static test::GameSceneOptions Options(std::unique_ptr<engine::Store> store,
                                          engine::Screen screen) {
        test::GameSceneOptions options;
        options.store = std::move(store);
        options.screen = screen;
        options.frameSeconds = kFrame;
        return options;
    }

    GameController& gc() const { return *GameController::gameCInstance; }
    MenuController& menu() const { return *MenuController::menuCInstance; }
    engine::Store& saved() { return SavedState(scene); }

    // Seconds of game time (what waits and tweens count), whatever the time scale.
    // Fails (and returns) after ten minutes of frames, should game time stand still.
    void GameSeconds(double seconds) {
        double target = scene.time().ScaledTime() + seconds;
        for (int frames = 0;
             scene.time().ScaledTime() + 0.5 * kFrame * scene.time().TimeScale() < target;
             ++frames) {
            if (frames == 64 * 600) {
                ADD_FAILURE() << "game time stood still for ten minutes of frames";
                return;
            }
            Frames(1);
        }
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
};

} // namespace game::menutest
