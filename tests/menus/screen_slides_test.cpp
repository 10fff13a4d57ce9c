// The screens that slide in beside the world (the ball shop, level selection): the camera and
// the screen's root end where the last open or close sends them, however quickly the taps
// follow each other; a closed screen waits at its own place for the next opening.
#include "menus/menu_controller.h"
#include "platform/core/log.h"
#include "run/game_controller.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <functional>

namespace game {
namespace {

struct Screen {
    const char* name;
    engine::Handle MenuController::*root;
    void (MenuController::*toggle)();
    float cameraAside; // the camera's local x while the screen shows
};

const Screen kScreens[] = {
    {"shop", &MenuController::ballShopGO, &MenuController::BallShopBtnPressed, -25},
    {"level selection", &MenuController::levelSelectionGO, &MenuController::ToggleLevelSelection,
     25},
};

// Seconds between the taps of each sequence, and whether the screen shows at its end.
struct Taps {
    const char* name;
    std::vector<double> waits; // before the second, third ... tap
    bool showsAtEnd;
};

const Taps kTaps[] = {
    {"open, wait, close", {1.0}, false},
    {"open, close at once", {0.1}, false},
    {"open, close within the opening slide", {0.3}, false},
    {"open, close, open again at once", {0.1, 0.1}, true},
};

TEST(ScreenSlides, CameraAndScreenEndWhereTheLastTapSendsThem) {
    for (const Screen& screen : kScreens) {
        for (const Taps& taps : kTaps) {
            SCOPED_TRACE(std::string(screen.name) + ": " + taps.name);
            engine::log::SetEchoToStderr(false);
            test::GameScene s;
            s.Load();
            s.Seconds(1); // the menu is up
            MenuController& m = *MenuController::menuCInstance;
            engine::Object& camera = *m.mainCam.Get();
            engine::Object& root = *(m.*screen.root).Get();
            const engine::Vec3 rootPlace = root.LocalPosition();
            ASSERT_NE(rootPlace.x, 0) << "a closed screen waits beside the world";
            (m.*screen.toggle)();
            for (double wait : taps.waits) {
                s.Seconds(wait);
                (m.*screen.toggle)();
            }
            s.Seconds(1.5); // every slide has ended
            EXPECT_EQ(root.ActiveSelf(), taps.showsAtEnd);
            if (taps.showsAtEnd) {
                EXPECT_FLOAT_EQ(camera.LocalPosition().x, screen.cameraAside);
                EXPECT_FLOAT_EQ(root.LocalPosition().x, 0);
            } else {
                EXPECT_FLOAT_EQ(camera.LocalPosition().x, 0) << "the world is centred";
                EXPECT_FLOAT_EQ(root.LocalPosition().x, rootPlace.x) << "back at its place";
                EXPECT_TRUE(MenuController::menuCInstance->startMenu.Get()->ActiveSelf());
            }
        }
    }
}

} // namespace
} // namespace game
