// The menu controller's life and its tap dispatch: creation, first run, the after-frame tap on
// scene buttons, and where the autoplay bot taps to press a button.
#include "menus/menu_controller.h"

#include "menus/custom_button.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "platform/view/camera.h"
#include "run/game_controller.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"

#include <array>

namespace game {

MenuController* MenuController::menuCInstance = nullptr;

MenuController::MenuController() {
    ExposeHandlers();
}

MenuController::~MenuController() {
    if (menuCInstance == this) menuCInstance = nullptr;
}

// Exposed in the constructor, so the scene loader can check every button binding against them.
void MenuController::ExposeHandlers() {
    auto flag = [](const engine::Argument& argument, bool fallback) {
        const bool* value = std::get_if<bool>(&argument);
        return value ? *value : fallback;
    };
    Expose("ToggleMainMenu",
           [this, flag](const engine::Argument& a) { ToggleMainMenu(flag(a, true)); });
    Expose("ToggleFinishScreen",
           [this, flag](const engine::Argument& a) { ToggleFinishScreen(flag(a, true)); });
    Expose("ToggleGameOverScreen",
           [this, flag](const engine::Argument& a) { ToggleGameOverScreen(flag(a, true)); });
    Expose("ToggleSettings", [this] { ToggleSettings(); });
    Expose("ToggleTapticEnabled", [this] { ToggleTapticEnabled(); });
    Expose("ToggleGameMode", [this] { ToggleGameMode(); });
    Expose("BallShopBtnPressed", [this] { BallShopBtnPressed(); });
    Expose("DisableComingSoon", [this] { DisableComingSoon(); });
    Expose("SetTapTextInActive", [this] { SetTapTextInActive(); });
    Expose("ReviveButtonPressed", [this] { ReviveButtonPressed(); });
    Expose("ToggleLevelSelection", [this] { ToggleLevelSelection(); });
    Expose("SelectLevel", [this](const engine::Argument& a) {
        const int* levelNo = std::get_if<int>(&a);
        SelectLevel(levelNo ? *levelNo : 0);
    });
    Expose("LevelChangeBtnPressed",
           [this, flag](const engine::Argument& a) { LevelChangeBtnPressed(flag(a, true)); });
    Expose("RateBtnPressed",
           [this, flag](const engine::Argument& a) { RateBtnPressed(flag(a, true)); });
    Expose("ShareBtnPressed", [this] { ShareBtnPressed(); });
    Expose("ShowLeaderboards", [this] { ShowLeaderboards(); });
}

void MenuController::Created() {
    menuCInstance = this;
    if (engine::Camera* camera = engine::Camera::Main(scene())) mainCam = camera->object().handle();
    engine::Store& store = SavedState(scene());
    didSendNotificationsEvent = store.Get(keys::NotificationsEnabledEventSent, 0) == 1;
    didSendD1RetentionEvent = store.Get(keys::DidSendD1RetentionEvent, 0) == 1;
    didSendD3RetentionEvent = store.Get(keys::DidSendD3RetentionEvent, 0) == 1;
    didSendD7RetentionEvent = store.Get(keys::DidSendD7RetentionEvent, 0) == 1;
    // The store-page link is a setting; the scene's value stands where none is set.
    iTunesLink = scene().Service<engine::Settings>().Get("store_link", iTunesLink);
}

// A saved 1 switches vibration on by toggling once; with the switch starting off (as the scene
// sets it) the saved choice comes back exactly as it was left.
void MenuController::FirstRun() {
    StartRoutine(WaitAndScheduleNotification());
    if (SavedState(scene()).Get(keys::TapticEnabled, 0) == 1) ToggleTapticEnabled();
    ShowVibrateIcon(tapticEnabled ? 1 : 0);
    StartRoutine(DelayedCheckInternetTime());
    StartRoutine(CountPlayTime());
}

const engine::Camera* MenuController::TapCamera() const {
    engine::Object* object = uiCam.Get();
    if (engine::Camera* camera = object ? object->Get<engine::Camera>() : nullptr) return camera;
    return engine::Camera::Ui(scene());
}

// Taps reach buttons only while no run is in progress; during a run they belong to the run loop.
// NOTE: `hit` names its object only for the frame of the tap.
void MenuController::AfterFrame() {
    GameController* gc = GameController::gameCInstance;
    if (!input().PointerWentDown() || !gc || !gc->gameOver) return;
    const engine::Camera* camera = TapCamera();
    if (!camera) return;
    ray = camera->ScreenPointToRay(input().PointerPosition());
    hit = scene().physics().Raycast(ray.origin, ray.direction, kTapRayLength);
    if (!hit || !hit->object->CompareTag("Button")) return;
    if (CustomButton* button = hit->object->Get<CustomButton>()) button->Action();
}

namespace {

bool OnScreen(const engine::Screen& screen, engine::Vec3 point) {
    return point.z > 0 && point.x >= 0 && point.y >= 0 && point.x < screen.width &&
           point.y < screen.height;
}

// By path when the name has a "/", else the first live button of that name in scene order.
engine::Object* LiveButton(const engine::Scene& scene, std::string_view name) {
    if (name.find('/') != std::string_view::npos) {
        engine::Object* object = scene.Find(name);
        return object && object->IsLive() && object->CompareTag("Button") ? object : nullptr;
    }
    for (engine::Object* object : scene.Objects()) {
        if (object->Name() == name && object->IsLive() && object->CompareTag("Button"))
            return object;
    }
    return nullptr;
}

} // namespace

std::optional<engine::Vec2> MenuController::ScreenPointOf(std::string_view buttonName) const {
    engine::Object* button = LiveButton(scene(), buttonName);
    const engine::Camera* camera = TapCamera();
    auto* collider = button ? button->Get<engine::Collider>() : nullptr;
    if (!camera || !collider || !collider->IsEnabled()) return std::nullopt;
    // The centre first; then points inside the collider, for a button partly covered.
    engine::Vec3 center = collider->WorldCenter();
    engine::Vec3 half = collider->WorldHalfExtents();
    if (collider->shape() == engine::Collider::Shape::Sphere)
        half = {half.x * 0.7f, half.x * 0.7f, 0};
    constexpr std::array<float, 3> kSteps{0, -0.6f, 0.6f};
    for (float sy : kSteps) {
        for (float sx : kSteps) {
            engine::Vec3 world = center + engine::Vec3{half.x * sx, half.y * sy, 0};
            engine::Vec3 point = camera->WorldToScreenPoint(world);
            if (!OnScreen(scene().screen(), point)) continue;
            engine::Ray probe = camera->ScreenPointToRay({point.x, point.y});
            auto reached = scene().physics().Raycast(probe.origin, probe.direction, kTapRayLength);
            if (reached && reached->object == button) return engine::Vec2{point.x, point.y};
        }
    }
    return std::nullopt;
}

} // namespace game
