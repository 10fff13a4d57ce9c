/*
 * Shows the level on a label, floats it away with tweens and then removes the object. FirstRun
 * must set the colour before StartFade, which captures the colour it fades from; the other way
 * round, the fade would overwrite the run's colour with the template's. The moves and the fade
 * share kDuration. A missing label skips only the text and the fade, so the object still rises and
 * is destroyed.
 */
#include "effects/plus_one.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/tweens.h"
#include "platform/view/label.h"
#include "run/game_controller.h"

#include <string>
#include <utility>

namespace game {

namespace {
constexpr float kDuration = 1.2f;
constexpr float kRise = 3;
constexpr float kSideways = 2;
} // namespace

PlusOne::PlusOne() {
    Expose("DestroyMe", [this] { DestroyMe(); });
}

void PlusOne::Created() {
    if (!textL) textL = object().Get<engine::Label>();
    if (!textL) {
        engine::log::Line("PlusOne on \"" + object().Name() +
                          "\": no Label on the object, nothing is shown");
    }
}

void PlusOne::FirstRun() {
    ShowLevel();
    StartRise();
    StartFade();
}

// NOTE: without a run controller (a label shown on its own) the template's text and colour stay.
void PlusOne::ShowLevel() {
    const GameController* run = GameController::gameCInstance;
    if (!textL || !run) return;
    textL->SetColor(run->floorShadowColor);
    std::string text = "+";
    text += std::to_string(run->currentLevel);
    textL->SetText(std::move(text));
}

float PlusOne::SidewaysOffset() const {
    const GameController* run = GameController::gameCInstance;
    const engine::Object* camera = run ? run->mainCam.Get() : nullptr;
    // Without a camera the object's own x stands in; the comparison below is then false and the
    // drift is +2. With the camera at x 3 and the object at 1 it is -2.
    const float cameraX = camera ? camera->Position().x : object().Position().x;
    return cameraX > object().Position().x ? -kSideways : kSideways;
}

void PlusOne::StartRise() {
    // The side is chosen from world positions, but the offset is added to the local ones, so the
    // drift follows the parent's axes.
    const engine::Vec3 from = object().LocalPosition();
    tweens()
        .MoveLocalX(object(), from.x + SidewaysOffset(), kDuration)
        .SetEase(engine::Ease::OutQuint);
    tweens()
        .MoveLocalY(object(), from.y + kRise, kDuration)
        .SetEase(engine::Ease::OutQuint)
        .OnComplete([this] { DestroyMe(); });
}

void PlusOne::StartFade() {
    if (!textL) return;
    const engine::Color from = textL->GetColor();
    // Keeps the same red, green and blue, so only the opacity changes: from 1 it is 0.5 at half
    // time.
    const engine::Color to{from.r, from.g, from.b, 0};
    engine::Label* label = textL;
    tweens()
        .Value(object(), 0, 1, kDuration,
               [label, from, to](float t) { label->SetColor(engine::Lerp(from, to, t)); })
        .SetEase(engine::Ease::Linear);
}

void PlusOne::DestroyMe() {
    scene().Destroy(object());
}

} // namespace game
