#pragma once
// The four operations of the cross-promotion component: the tilted promotion square and the
// full-screen cross-promotion interstitial. `CrossPromoView` holds one implementation.
namespace game {

class CrossPromoInterface {
public:
    virtual ~CrossPromoInterface() = default;

    // Places and shows the square: its place and size in percent of the screen, its rotation in
    // degrees (see the component for how it reads them).
    virtual void ShowMRec(float xPercentage, float yPercentage, float widthPercentage,
                          float heightPercentage, float rotation) = 0;
    virtual void HideMRec() = 0;
    virtual void LoadAndShowInterstitial() = 0;
    // Drops the interstitial, whether it shows or is still loading.
    virtual void CancelInterstitialShow() = 0;
};

} // namespace game
