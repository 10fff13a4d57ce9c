#include "ads/cross_promo_view.h"

#include "ads/cross_promo_view_android.h"
#include "platform/core/log.h"
#include "platform/device/devices.h"

namespace game {

CrossPromoView* CrossPromoView::_instance = nullptr;

CrossPromoView::~CrossPromoView() {
    if (_instance == this) _instance = nullptr;
}

// NOTE: the engine keeps one scene for the life of the application; an object made here is
// never taken away by a change of scenes, so it needs no mark to survive one.
void CrossPromoView::Init(engine::Scene& scene) {
    if (_instance) return;
    engine::Object& object = scene.Create("CrossPromoObj");
    _instance = &object.Add<CrossPromoView>();
}

void CrossPromoView::FirstRun() {
    engine::ObjectBridge& bridge = engine::Bridge(scene());
    engine::BridgeObject activity =
        bridge.GetStatic(engine::host::kPlayerClass, engine::host::kCurrentActivity);
    auto impl = std::make_unique<CrossPromoViewAndroid>(bridge, activity);
    if (!impl->IsValid()) {
        engine::log::Line("cross-promotion: the host gave no component; promotions are off");
        return;
    }
    _crossPromoImpl = std::move(impl);
}

void CrossPromoView::ShowMRec(float xPercentage, float yPercentage, float widthPercentage,
                              float heightPercentage, float rotation) {
    if (_crossPromoImpl)
        _crossPromoImpl->ShowMRec(xPercentage, yPercentage, widthPercentage, heightPercentage,
                                  rotation);
}

void CrossPromoView::HideMRec() {
    if (_crossPromoImpl) _crossPromoImpl->HideMRec();
}

void CrossPromoView::LoadAndShowInterstitial() {
    if (_crossPromoImpl) _crossPromoImpl->LoadAndShowInterstitial();
}

void CrossPromoView::CancelInterstitialShow() {
    if (_crossPromoImpl) _crossPromoImpl->CancelInterstitialShow();
}

} // namespace game
