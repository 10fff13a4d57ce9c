#pragma once
// The device services of a scene that the game reaches through the platform: the object bridge
// and the web-address opener. The application installs the ones of its backend before the
// scene loads (a window's draw and open; headless ones trace); until one is installed a scene
// gets the headless kind, so a behaviour never has to ask whether there is one.
#include "platform/core/scene.h"
#include "platform/device/desktop_bridge.h"
#include "platform/device/object_bridge.h"
#include "platform/device/url_opener.h"

#include <memory>

namespace engine {

struct DeviceSlot {
    std::unique_ptr<ObjectBridge> bridge;
    std::unique_ptr<UrlOpener> urls;
};

inline ObjectBridge& Bridge(Scene& scene) {
    auto& slot = scene.Service<DeviceSlot>();
    if (!slot.bridge)
        slot.bridge = std::make_unique<DesktopBridge>(scene, DesktopBridge::Options{});
    return *slot.bridge;
}

inline UrlOpener& Urls(Scene& scene) {
    auto& slot = scene.Service<DeviceSlot>();
    if (!slot.urls) slot.urls = MakeHeadlessUrlOpener(scene, GAME_ASSETS_DIR);
    return *slot.urls;
}

inline void InstallBridge(Scene& scene, std::unique_ptr<ObjectBridge> bridge) {
    scene.Service<DeviceSlot>().bridge = std::move(bridge);
}

inline void InstallUrlOpener(Scene& scene, std::unique_ptr<UrlOpener> urls) {
    scene.Service<DeviceSlot>().urls = std::move(urls);
}

} // namespace engine
