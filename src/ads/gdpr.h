#pragma once
// The consent screen: a popup of pages that asks for two separate consents, analytics and
// adverts, each an on/off switch, and links to the privacy policies of the game's partners.
//
// The behaviour sits on the screen's root object, which the menus activate as `gdprPopup` and
// then open a page of through `gdprInstance`: the pointer is set by the creation step, which
// runs within that first activation, so it is there for the call that follows it.
//
// The two consents live in memory only and start on at every launch. Closing the screen hands
// the adverts decision to the ad layer, saves "GDPR" (0 both granted, 1 otherwise), refreshes
// the menu's reminder mark and saves "DidShowGDPR" = 1, which lets the first ad loads go ahead.
//
// Handlers reachable by name (scene buttons): "OpenPage" (int page), "ToggleAnalyticsConsent",
// "ToggleAdvertsConsent", "AcceptBtnPressed", "AwesomeButtonPressed", "CloseGDPR",
// "ClickedPrivacyLink" (int row, 0..14). A binding of "OpenPage" to a page the screen does not
// have is refused when the scene loads.
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <string>
#include <vector>

namespace game {

class GDPR final : public engine::Behaviour {
public:
    static constexpr int kPrivacyLinks = 15;
    static constexpr engine::Vec3 kKnobOn{0.32f, 0, -0.01f};
    static constexpr engine::Vec3 kKnobOff{-0.32f, 0, -0.01f};

    // The single instance; set by the creation step, cleared when it is destroyed.
    static GDPR* gdprInstance;

    GDPR();
    ~GDPR() override;

    // --- fields, in declaration order ---------------------------------------------------
    std::vector<engine::Handle> pages; // scene: indexed from 0
    bool analyticsConsent = true;
    bool advertsConsent = true;
    std::vector<engine::Handle> consentSwitchBGs; // scene, sprite renderers: 0 analytics, 1 adverts
    std::vector<engine::Handle> consentSwitches;  // scene: the knobs, 0 analytics, 1 adverts
    std::vector<engine::Color> consentSwitchBGColors; // scene: 0 off, 1 on

    void Created() override;

    void ClosePages();
    // Shows page `number` alone; a number outside the pages does nothing.
    void OpenPage(int number);
    void ToggleAnalyticsConsent();
    void ToggleAdvertsConsent();
    void AcceptBtnPressed();
    void AwesomeButtonPressed();
    void CloseGDPR();
    // Opens the privacy policy of row `number` (0..14); any other number does nothing.
    void ClickedPrivacyLink(int number);

    // For the autoplay bot: the scene path of the control on the open page that goes towards
    // accepting (accept, the one-tap grant, or the way back to the settings page); "" when the
    // screen is closed or its page has none.
    std::string AcceptControl() const;

    // The address of row `number` (settings "privacy_link_<n>", else the game's own notice,
    // "privacy_link"); "" outside the table.
    std::string PrivacyLink(int number) const;

private:
    // Puts switch `index` where its consent says: knob and background colour.
    void DrawSwitch(size_t index, bool on);
};

} // namespace game
