#pragma once
// The cross-promotion bridge: a small behaviour on its own object, "CrossPromoObj", made once by
// `Init` at the end of the ad loading sequence and kept for the life of the application. Its
// first-run step takes the current activity from the host and makes the one implementation,
// `CrossPromoViewAndroid`, over the platform's object bridge.
//
// Until then there is nothing to call: `Instance` is null before `Init`, and between `Init` and
// the first run the four operations drop what they are asked (nothing is queued). An activity
// or a component the host cannot give leaves the implementation null for good, with a log line:
// the operations keep dropping their requests, never a crash.
#include "ads/cross_promo_interface.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

#include <memory>

namespace game {

class CrossPromoView final : public engine::Behaviour {
public:
    ~CrossPromoView() override;

    // Makes the bridge in `scene` once; later calls do nothing.
    static void Init(engine::Scene& scene);
    // The bridge, or null before `Init`. Callers test it and otherwise do nothing.
    static CrossPromoView* Instance() { return _instance; }

    void FirstRun() override;

    void ShowMRec(float xPercentage, float yPercentage, float widthPercentage,
                  float heightPercentage, float rotation);
    void HideMRec();
    void LoadAndShowInterstitial();
    void CancelInterstitialShow();

    bool HasImplementation() const { return _crossPromoImpl != nullptr; }

private:
    static CrossPromoView* _instance;
    std::unique_ptr<CrossPromoInterface> _crossPromoImpl;
};

} // namespace game
