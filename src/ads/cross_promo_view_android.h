#pragma once
// The cross-promotion component on the host's side of the object bridge: constructed from the
// current activity, it receives the four operations as method calls by name:
//   ShowMRec                 "showCrossPromoMRec"        (x, y, width, height, rotation)
//   HideMRec                 "hideCrossPromoMRec"        ()
//   LoadAndShowInterstitial  "loadAndShowInterstitialAd" ()
//   CancelInterstitialShow   "cancelInterstitialShow"    ()
// The one implementation of `CrossPromoInterface`, on every platform: on the desktop the
// bridge itself serves the component.
#include "ads/cross_promo_interface.h"
#include "platform/device/object_bridge.h"

namespace game {

class CrossPromoViewAndroid final : public CrossPromoInterface {
public:
    // Constructs the component with `activity` as its one argument. The handle is invalid
    // when that fails (no activity, a class that cannot be made): `IsValid` tells.
    CrossPromoViewAndroid(engine::ObjectBridge& bridge, engine::BridgeObject activity);

    bool IsValid() const { return _ajo.IsValid(); }

    void ShowMRec(float xPercentage, float yPercentage, float widthPercentage,
                  float heightPercentage, float rotation) override;
    void HideMRec() override;
    void LoadAndShowInterstitial() override;
    void CancelInterstitialShow() override;

private:
    engine::ObjectBridge& bridge_;
    engine::BridgeObject _ajo; // the component that receives the calls
};

} // namespace game
