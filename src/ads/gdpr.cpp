/*
 * Runs the consent popup: scene buttons call its handlers by name to change page, flip the two
 * consents or finish. The consents are held as two flags, and the switches are redrawn from them
 * after each change. Both ways of accepting end in CloseGDPR, which passes on and saves the
 * outcome; the ad controller's start-up routine polls the flag saved there. A separate read-only
 * search finds the control that leads towards accepting.
 */
#include "ads/gdpr.h"

#include "ads/ad_controller.h"
#include "menus/custom_button.h"
#include "menus/menu_controller.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "platform/device/devices.h"
#include "platform/view/mesh_renderer.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"

#include <algorithm>

namespace game {

GDPR* GDPR::gdprInstance = nullptr;

GDPR::GDPR() {
    Expose("OpenPage", [this](const engine::Argument& a) {
        const int* number = std::get_if<int>(&a);
        // An argument that is not an int becomes -1, which OpenPage ignores.
        OpenPage(number ? *number : -1);
    });
    // An empty string means the binding is accepted. The page count is read when the check runs,
    // since pages is still empty in this constructor; with 4 pages, 4 is refused as outside 0 to
    // 3.
    ExposeArgumentCheck("OpenPage", [this](const engine::Argument& a) -> std::string {
        const int* number = std::get_if<int>(&a);
        if (!number) return "\"OpenPage\" needs a page number";
        if (*number < 0 || *number >= static_cast<int>(pages.size()))
            return "page " + std::to_string(*number) + " is not one of the consent screen's " +
                   std::to_string(pages.size()) + " pages (0 to " +
                   std::to_string(static_cast<int>(pages.size()) - 1) + ")";
        return "";
    });
    Expose("ToggleAnalyticsConsent", [this] { ToggleAnalyticsConsent(); });
    Expose("ToggleAdvertsConsent", [this] { ToggleAdvertsConsent(); });
    Expose("AcceptBtnPressed", [this] { AcceptBtnPressed(); });
    Expose("AwesomeButtonPressed", [this] { AwesomeButtonPressed(); });
    Expose("CloseGDPR", [this] { CloseGDPR(); });
    Expose("ClickedPrivacyLink", [this](const engine::Argument& a) {
        const int* number = std::get_if<int>(&a);
        ClickedPrivacyLink(number ? *number : -1);
    });
    ExposeArgumentCheck("ClickedPrivacyLink", [](const engine::Argument& a) -> std::string {
        const int* number = std::get_if<int>(&a);
        // The limit comes from kPrivacyLinks but the message spells out 14, so the two must change
        // together.
        if (!number || *number < 0 || *number >= kPrivacyLinks)
            return "\"ClickedPrivacyLink\" needs a row from 0 to 14";
        return "";
    });
}

GDPR::~GDPR() {
    if (gdprInstance == this) gdprInstance = nullptr;
}

void GDPR::Created() {
    gdprInstance = this;
}

void GDPR::ClosePages() {
    for (engine::Handle page : pages) {
        engine::Object* object = page.Get();
        // A page whose handle no longer resolves is skipped.
        if (object && object->ActiveInHierarchy()) object->SetActive(false);
    }
}

void GDPR::OpenPage(int number) {
    // Tested before the pages are closed, so a bad number leaves the current page showing instead
    // of a blank popup.
    if (number < 0 || number >= static_cast<int>(pages.size())) return;
    ClosePages();
    if (engine::Object* page = pages[static_cast<size_t>(number)].Get()) page->SetActive(true);
}

// NOTE: each switch is drawn from its consent after the flip, so a switch always shows what its
// consent is, also after the one-tap grant set both on without a tap on the switches.
void GDPR::ToggleAnalyticsConsent() {
    analyticsConsent = !analyticsConsent;
    DrawSwitch(0, analyticsConsent);
}

void GDPR::ToggleAdvertsConsent() {
    advertsConsent = !advertsConsent;
    DrawSwitch(1, advertsConsent);
}

// Index 0 is analytics and 1 is adverts. Lists the scene left short are tolerated: the missing
// knob or background is simply not drawn, while the consent keeps its value.
void GDPR::DrawSwitch(size_t index, bool on) {
    if (index < consentSwitches.size()) {
        if (engine::Object* knob = consentSwitches[index].Get())
            knob->SetLocalPosition(on ? kKnobOn : kKnobOff);
    }
    if (index < consentSwitchBGs.size() && consentSwitchBGColors.size() >= 2) {
        engine::Object* bg = consentSwitchBGs[index].Get();
        auto* sprite = bg ? bg->Get<engine::MeshRenderer>() : nullptr;
        if (sprite) sprite->SetColor(consentSwitchBGColors[on ? 1 : 0]);
    }
}

void GDPR::AcceptBtnPressed() {
    if (advertsConsent && analyticsConsent) {
        CloseGDPR();
    } else {
        // With either consent off, the screen stays open and moves to page 3; nothing is saved
        // yet.
        OpenPage(3);
    }
}

void GDPR::AwesomeButtonPressed() {
    // Assigned and not toggled, since a toggle would turn off a consent that is already on.
    analyticsConsent = true;
    advertsConsent = true;
    DrawSwitch(0, true);
    DrawSwitch(1, true);
    CloseGDPR();
}

void GDPR::CloseGDPR() {
    // Handed over before DidShowGDPR is saved, so the loads waiting on that flag start with the
    // player's decision already set.
    if (AdController* ads = AdController::adControllerInstance) ads->GDPRConsent(advertsConsent);
    engine::Store& store = SavedState(scene());
    store.Set(keys::GDPR, advertsConsent && analyticsConsent ? 0 : 1);
    // Comes after the GDPR value is stored, so the menu's check can see the new one.
    if (MenuController* menu = MenuController::menuCInstance) menu->CheckGDPRExclamation();
    store.Set(keys::DidShowGDPR, 1);
    object().SetActive(false);
}

namespace {

// Walks up the parents and puts each name in front, giving for example "Popup/Page/Accept".
std::string PathOf(const engine::Object& object) {
    std::string path = object.Name();
    for (const engine::Object* o = object.Parent(); o; o = o->Parent())
        path = o->Name() + "/" + path;
    return path;
}

// The rank of a control's bound action on the way to accepting: 0 none, higher first.
int AcceptRank(const engine::Object& object) {
    auto* button = object.Get<CustomButton>();
    // Only a live object tagged "Button" with a CustomButton can rank.
    if (!object.IsLive() || !object.CompareTag("Button") || !button) return 0;
    int rank = 0;
    for (const engine::ButtonBinding& b : button->myTapEvent) {
        const int* page = std::get_if<int>(&b.argument);
        if (b.handler == "AcceptBtnPressed" || b.handler == "AwesomeButtonPressed") rank = 3;
        // Going to page 1 counts less than accepting; the max keeps a 3 already found in an
        // earlier binding of the same button.
        if (b.handler == "OpenPage" && page && *page == 1) rank = std::max(rank, 2);
    }
    return rank;
}

void FindBest(const engine::Object& object, const engine::Object*& best, int& bestRank) {
    int rank = AcceptRank(object);
    // Strictly greater, so among equal ranks the first one met wins, parents before children, and
    // a control of rank 0 is never chosen.
    if (rank > bestRank) {
        best = &object;
        bestRank = rank;
    }
    for (const engine::Object* child : object.Children())
        FindBest(*child, best, bestRank);
}

} // namespace

std::string GDPR::AcceptControl() const {
    if (!object().IsLive()) return "";
    const engine::Object* best = nullptr;
    int bestRank = 0;
    for (engine::Handle page : pages) {
        // Hidden pages are skipped, so the result is a control on a page that is live now.
        if (engine::Object* o = page.Get(); o && o->IsLive()) FindBest(*o, best, bestRank);
    }
    return best ? PathOf(*best) : "";
}

std::string GDPR::PrivacyLink(int number) const {
    if (number < 0 || number >= kPrivacyLinks) return "";
    const engine::Settings& settings = scene().Service<engine::Settings>();
    std::string own = settings.Get("privacy_link", "");
    std::string row = settings.Get("privacy_link_" + std::to_string(number), "");
    // The row's own address wins: row 3 uses "privacy_link_3" if it is set and falls back to
    // "privacy_link" if not.
    return row.empty() ? own : row;
}

void GDPR::ClickedPrivacyLink(int number) {
    if (number < 0 || number >= kPrivacyLinks) return;
    std::string address = PrivacyLink(number);
    // With neither setting filled in, the tap does nothing.
    if (!address.empty()) engine::Urls(scene()).Open(address);
}

} // namespace game
