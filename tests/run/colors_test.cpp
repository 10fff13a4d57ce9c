// Level colour themes: the cycle by level, what each colour paints, the pale button tint.
#include "run_fixture.h"

#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "platform/view/material.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "platform/view/sky.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Color;
using runtest::RunScene;

TEST(Colors, LevelsCycleThroughTheThemesInOrder) {
    RunScene s;
    s.Launch();
    GameController& g = s.gc();
    const auto count = static_cast<int>(g.colorPackages.size());
    // Asserted first because the levels below are chosen around a cycle of ten and the count is
    // used as a divisor.
    ASSERT_EQ(count, 10);
    // Level 10 is the last of the first cycle and 11 wraps to the first theme, (11 - 1) % 10 = 0.
    // Further on, 37 gives index 6 and 100 gives index 9.
    for (int level : {1, 2, 10, 11, 12, 21, 37, 100}) {
        SCOPED_TRACE(level);
        g.currentLevel = level;
        // This only selects the theme into the controller's fields; SetLevelColors, used in the
        // next test, does the painting.
        g.GetLevelColors();
        const ColorPackage& theme = g.colorPackages[static_cast<size_t>((level - 1) % count)];
        EXPECT_EQ(g.activeColorPackage.floorColor, theme.floorColor);
        EXPECT_EQ(g.floorShadowColor, theme.floorShadowColor);
        EXPECT_EQ(g.obstacleColor, theme.obstacleColor);
        EXPECT_EQ(g.camBGColor, theme.camColor);
        EXPECT_EQ(g.camBGColor_Top, theme.camColor_Top);
    }
}

TEST(Colors, AThemePaintsTheSharedMaterialsCameraSkyStreaksAndMessage) {
    RunScene s;
    s.Launch();
    GameController& g = s.gc();
    // The button that takes the pale tint, and a sprite of each tinted list.
    auto sprite = [&s](const char* name) {
        engine::Object& o = s.scene.Create(name);
        o.Add<engine::MeshRenderer>(engine::MeshKind::Sprite, nullptr);
        return o.handle();
    };
    g.levelSelectionButtonBG = sprite("LevelButton");
    g.floorShadowColorSprites = {sprite("Deco")};
    g.menuBtnSprites = {sprite("MenuButton")};
    // The five colours all differ, so a colour applied to the wrong target shows up.
    const ColorPackage theme{{0, 0, 0, 1},
                             {0.2f, 0.4f, 0.6f, 1},
                             {0.9f, 0.1f, 0.1f, 1},
                             {0.5f, 0.5f, 0.9f, 1},
                             {0.1f, 0.2f, 0.3f, 1}};
    // With a single theme every level maps to index 0, so the current level does not matter here.
    g.colorPackages = {theme};
    g.GetLevelColors();
    // Has to follow GetLevelColors, which chooses the colours that this call paints.
    g.SetLevelColors();
    EXPECT_EQ(g.floorMat->GetColor(), theme.floorColor);
    EXPECT_EQ(g.floorShadowMat->GetColor(), theme.floorShadowColor);
    EXPECT_EQ(g.obstacleMat->GetColor(), theme.obstacleColor);
    auto tint = [](engine::Handle h) { return h->Get<engine::MeshRenderer>()->GetColor(); };
    EXPECT_EQ(tint(g.floorShadowColorSprites[0]), theme.floorShadowColor);
    EXPECT_EQ(tint(g.menuBtnSprites[0]), theme.obstacleColor);
    EXPECT_EQ(tint(g.levelSelectionButtonBG), (Color{0.7f, 0.7f, 0.7f, 1}))
        << "a black floor gives the pale grey";
    // The camera colours go to three places that must agree: the camera background, the two sky
    // material properties and the Sky component.
    EXPECT_EQ(engine::Camera::Main(s.scene)->Background(), theme.camColor);
    EXPECT_EQ(g.skyBoxMat->GetColor("_Color1"), theme.camColor);
    EXPECT_EQ(g.skyBoxMat->GetColor("_Color2"), theme.camColor_Top);
    auto* sky = s.camera().Get<engine::Sky>();
    EXPECT_EQ(sky->bottom, theme.camColor);
    EXPECT_EQ(sky->top, theme.camColor_Top);
    // The streaks take the red, green and blue of the theme's second colour, but with an alpha of
    // 0.7 instead of 1.
    EXPECT_EQ(g.speedParticles->Get<engine::ParticleEffect>()->StartColor(),
              (Color{0.2f, 0.4f, 0.6f, 0.7f}));
    EXPECT_EQ(g.encouragingTextLabel->Get<engine::Label>()->GetColor(), theme.obstacleColor);
    // Shared: every obstacle on the track already shows the new colour.
    auto* renderer = g.obstacleList.front()->Get<engine::MeshRenderer>();
    // The obstacle was created before the theme was replaced and is not repainted itself; the new
    // colour reaches it through the shared material.
    EXPECT_EQ(renderer->GetColor(), theme.obstacleColor);
}

} // namespace
} // namespace game
