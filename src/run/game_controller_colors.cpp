// Level colour themes: a fixed cycle by level, a random theme per reset in endless mode.
#include "run/game_controller.h"

#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "platform/view/material.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "platform/view/sky.h"
#include "services/scene_access.h"

namespace game {

namespace {
// a * s + b * t, channel by channel, alpha included.
engine::Color Mix(engine::Color a, float s, engine::Color b, float t) {
    return {a.r * s + b.r * t, a.g * s + b.g * t, a.b * s + b.b * t, a.a * s + b.a * t};
}

void Tint(engine::Handle handle, engine::Color color) {
    engine::Object* object = handle.Get();
    if (auto* renderer = object ? object->Get<engine::MeshRenderer>() : nullptr)
        renderer->SetColor(color);
}

void SetMaterialColor(const std::shared_ptr<engine::Material>& material, engine::Color color) {
    if (material) material->SetColor(color);
}
} // namespace

void GameController::GetLevelColors() {
    if (colorPackages.empty()) return; // refused at load; nothing to choose from
    auto count = static_cast<int>(colorPackages.size());
    int index =
        endlessModeEnabled ? random().Draw(count) : ((currentLevel - 1) % count + count) % count;
    activeColorPackage = colorPackages[static_cast<size_t>(index)];
    floorColor = activeColorPackage.floorColor;
    floorShadowColor = activeColorPackage.floorShadowColor;
    obstacleColor = activeColorPackage.obstacleColor;
    camBGColor = activeColorPackage.camColor;
    camBGColor_Top = activeColorPackage.camColor_Top;
}

// The materials are shared, so the track already laid out takes the new colours at once.
void GameController::SetLevelColors() {
    SetMaterialColor(floorMat, floorColor);
    SetMaterialColor(floorShadowMat, floorShadowColor);
    SetMaterialColor(obstacleMat, obstacleColor);
    for (engine::Handle sprite : floorShadowColorSprites)
        Tint(sprite, floorShadowColor);
    for (engine::Handle sprite : menuBtnSprites)
        Tint(sprite, obstacleColor);
    engine::Object* camera = mainCam.Get();
    if (auto* view = camera ? camera->Get<engine::Camera>() : nullptr)
        view->SetBackground(camBGColor);
    if (skyBoxMat) {
        skyBoxMat->SetColor("_Color2", camBGColor_Top);
        skyBoxMat->SetColor("_Color1", camBGColor);
    }
    // The sky the renderer draws follows the sky material's two colours.
    if (auto* sky = camera ? camera->Get<engine::Sky>() : nullptr) {
        sky->bottom = camBGColor;
        sky->top = camBGColor_Top;
    }
    Tint(levelSelectionButtonBG, Mix(floorColor, 0.3f, engine::Color{1, 1, 1, 1}, 0.7f));
    engine::Object* streaks = speedParticles.Get();
    if (auto* effect = streaks ? streaks->Get<engine::ParticleEffect>() : nullptr)
        effect->SetStartColor({floorShadowColor.r, floorShadowColor.g, floorShadowColor.b, 0.7f});
    if (engine::Label* label = LabelOn(encouragingTextLabel)) label->SetColor(obstacleColor);
}

} // namespace game
