// Where the cross-promotion square goes and when the cross-promotion interstitial is tried.
#include "ads/cross_promo_view.h"
#include "platform/core/scene.h"
#include "platform/view/camera.h"
#include "run/game_controller.h"

namespace game {

namespace {
constexpr float kMainMenuY = 14;
constexpr float kGameOverY = 25;
constexpr float kWidth = 30;
constexpr float kHeight = 40;
constexpr float kRotation = -7;
constexpr float kReferenceAspect = 0.5622189f; // 750 / 1334
constexpr float kAspectLimit = 0.5f;
constexpr float kNarrowFactor = 0.9f;
} // namespace

void GameController::ShowCrossPromoSquare(int pos) {
    CrossPromoView* promo = CrossPromoView::Instance();
    if (!promo || (pos != 1 && pos != 2)) return;
    float y = pos == 2 ? kGameOverY : kMainMenuY;
    const engine::Screen& screen = scene().screen();
    engine::Object* camObject = uiCam.Get();
    engine::Camera* camera =
        camObject ? camObject->Get<engine::Camera>() : engine::Camera::Ui(scene());
    engine::Object* anchor = crossPromoT.Get();
    float px = camera && anchor ? camera->WorldToScreenPoint(anchor->Position()).x : 0;
    if (px < 0) px = 1;
    float x = screen.width > 0 ? px / static_cast<float>(screen.width) * 100 : 0;
    float m = CalculateAspectRatioMultiplier();
    promo->ShowMRec(x, y, kWidth * m, kHeight * m, kRotation);
}

// NOTE: narrower screens get a larger square, reduced by a tenth once the screen is at least
// twice as high as it is wide.
float GameController::CalculateAspectRatioMultiplier() const {
    const engine::Screen& screen = scene().screen();
    if (screen.height <= 0) return 1; // no screen: nothing to correct for
    float a = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    float m = kReferenceAspect / a;
    return a > kAspectLimit ? m : kNarrowFactor * m;
}

engine::Routine GameController::LoadCrossPromo() {
    co_await engine::NextFrame();
    if (CrossPromoView* promo = CrossPromoView::Instance()) promo->LoadAndShowInterstitial();
}

} // namespace game
