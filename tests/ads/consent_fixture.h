#pragma once
// The shipped game scene with the consent screen at hand: taps where a player would press a
// control, the consent screen's parts by name, and the saved flags it writes.
#include "ads/gdpr.h"
#include "menus/menu_controller.h"
#include "platform/core/object.h"
#include "platform/device/desktop_bridge.h"
#include "platform/device/devices.h"
#include "platform/view/mesh_renderer.h"
#include "services/saved_keys.h"
#include "support/game_scene.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace game::consenttest {

struct ConsentGame {
    explicit ConsentGame(std::unique_ptr<engine::Store> store = nullptr,
                         engine::Screen screen = {}) {
        test::GameSceneOptions options;
        options.store = std::move(store);
        options.screen = screen;
        s = std::make_unique<test::GameScene>(std::move(options));
    }
    // Installs the desktop bridge that draws the promotion square and interstitial (before
    // `Launch`, as the app does) and returns it.
    engine::DesktopBridge& InstallDrawingBridge(engine::DesktopBridge::Options options = {}) {
        options.draws = true;
        auto owned = std::make_unique<engine::DesktopBridge>(scene(), options);
        engine::DesktopBridge& bridge = *owned;
        engine::InstallBridge(scene(), std::move(owned));
        return bridge;
    }
    // Loads the shipped scene and runs its first frames.
    ConsentGame& Launch() {
        s->Load();
        s->Frames(2);
        return *this;
    }

    MenuController& menu() const { return *MenuController::menuCInstance; }
    GDPR& gdpr() const { return *GDPR::gdprInstance; }
    engine::Scene& scene() const { return s->scene; }
    engine::Store& store() const { return s->store(); }

    // A tap where a player would press the control (a scene path), then a few frames. False
    // when no tap there would reach it.
    bool Tap(std::string_view path) {
        std::optional<engine::Vec2> at = menu().ScreenPointOf(path);
        if (!at) return false;
        s->scene.input().FeedPointerDown(*at);
        s->Frames(4);
        return true;
    }
    engine::Object* Find(std::string_view path) const { return s->scene.Find(path); }
    bool Open() const {
        engine::Object* popup = Find("GDPRPopup");
        return popup && popup->ActiveSelf();
    }
    // The one page that shows, or -1.
    int PageShown() const {
        int shown = -1;
        for (size_t i = 0; i < gdpr().pages.size(); ++i) {
            engine::Object* page = gdpr().pages[i].Get();
            if (page && page->IsLive()) {
                if (shown != -1) return -2; // two at once
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }
    engine::Vec3 Knob(size_t i) const { return gdpr().consentSwitches[i]->LocalPosition(); }
    engine::Color Track(size_t i) const {
        return gdpr().consentSwitchBGs[i]->Get<engine::MeshRenderer>()->GetColor();
    }
    bool MarkShows() const {
        engine::Object* mark = menu().gdprExclamation.Get();
        return mark && mark->ActiveSelf();
    }
    int Saved(const engine::IntKey& key) const { return s->store().Get(key, -1); }

    std::unique_ptr<test::GameScene> s;
};

inline bool Same(engine::Color a, engine::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace game::consenttest
