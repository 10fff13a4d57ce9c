/*
 * Forwards each cross-promotion operation to a host object by method name. The constructor makes
 * that object through the bridge, and the later calls all go to the handle it returned.
 */
#include "ads/cross_promo_view_android.h"

#include <array>

namespace game {

// The bridge is held by reference and must outlive this object. A failed construction leaves an
// invalid handle, which CrossPromoView tests before keeping the object.
CrossPromoViewAndroid::CrossPromoViewAndroid(engine::ObjectBridge& bridge,
                                             engine::BridgeObject activity)
    : bridge_(bridge) {
    const std::array<engine::BridgeValue, 1> args{activity};
    _ajo = bridge_.Construct(engine::host::kCrossPromoClass, args);
}

void CrossPromoViewAndroid::ShowMRec(float xPercentage, float yPercentage, float widthPercentage,
                                     float heightPercentage, float rotation) {
    const std::array<float, 5> args{xPercentage, yPercentage, widthPercentage, heightPercentage,
                                    rotation};
    bridge_.Call(_ajo, "showCrossPromoMRec", args);
}

void CrossPromoViewAndroid::HideMRec() {
    bridge_.Call(_ajo, "hideCrossPromoMRec", {});
}

void CrossPromoViewAndroid::LoadAndShowInterstitial() {
    bridge_.Call(_ajo, "loadAndShowInterstitialAd", {});
}

void CrossPromoViewAndroid::CancelInterstitialShow() {
    bridge_.Call(_ajo, "cancelInterstitialShow", {});
}

} // namespace game
