#pragma once
// The mobile-services platform: local notifications, the store-rating request, screen capture
// and the share sheet, and the game services' named leaderboards. The game reaches all of it
// through `Mobile(scene)`; which implementation answers (the desktop ones in this folder, a
// phone's later, recording fakes in tests) is decided where the services are installed.
//
// Contract:
// - Every request is one `service` line in the trace, with `what` and its content (nothing
//   these services carry is a secret), written before the implementation acts.
// - Main thread only. An implementation that works off the frame (a disk write) hands its
//   answer back through `Scene::answers()`; none calls the game from another thread.
// - Calls are never refused: a service that cannot do something logs why and carries on.
#include "platform/render/image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Scene;

// What a local notification shows. Fields left empty keep the platform's defaults.
struct NotificationContent {
    std::string title;
    std::string subtitle;
    std::string body;
    std::string categoryId;
};

enum class Repeat : uint8_t { None, Daily };

class Notifications {
public:
    virtual ~Notifications() = default;
    // Whether the player allowed notifications and the service can keep them.
    virtual bool IsInitialized() const = 0;
    // Cancels every pending notification of the app (also when not initialised).
    virtual void CancelAll() = 0;
    // `delaySeconds` of wall-clock time from now, then every `repeat` interval.
    virtual void Schedule(const NotificationContent& content, double delaySeconds,
                          Repeat repeat) = 0;
};

class StoreRating {
public:
    virtual ~StoreRating() = default;
    // Asks for a rating with the platform's own dialog; whether it really shows (cooling-off
    // period and the like) is the platform's decision.
    virtual void RequestReview() = 0;
};

struct ShareContent {
    std::string fileName; // the picture's name, without an extension
    std::string message;
    std::string subject;
};

class ScreenShare {
public:
    virtual ~ScreenShare() = default;
    // The frame drawn so far, or nothing where there is no screen (headless).
    // NOTE: call it from an end-of-frame wait, so the frame is fully drawn.
    virtual std::optional<Image> CaptureScreen() = 0;
    // Opens the share sheet for `picture` (may be null: the message alone).
    virtual void Share(const Image* picture, const ShareContent& content) = 0;
};

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void ShowLeaderboards() = 0;
    // Reports `score` to the leaderboard named `board`; no completion is reported back.
    virtual void ReportScore(std::string_view board, int64_t score) = 0;
};

// The implementations one scene uses, with the trace line of every request.
class MobileServices {
public:
    struct Backends {
        std::unique_ptr<Notifications> notifications;
        std::unique_ptr<StoreRating> rating;
        std::unique_ptr<ScreenShare> share;
        std::unique_ptr<GameServices> games;
    };

    void Install(Scene& scene, Backends backends);
    // Ends the implementations at once: their last writes land (or say that they could not)
    // before this returns. Requests after it are traced and go nowhere.
    void Shutdown();
    bool Installed() const { return scene_ != nullptr; }

    bool NotificationsInitialized() const;
    void CancelAllNotifications();
    void ScheduleNotification(const NotificationContent& content, double delaySeconds,
                              Repeat repeat);
    void RequestStoreRating();
    std::optional<Image> CaptureScreen();
    void Share(const Image* picture, const ShareContent& content);
    bool GameServicesInitialized() const;
    void InitializeGameServices();
    void ShowLeaderboards();
    void ReportScore(std::string_view board, int64_t score);

    const Backends& backends() const { return backends_; }

private:
    Scene* scene_ = nullptr;
    Backends backends_;
};

// The scene's mobile services. Until some are installed, the desktop ones run without a data
// dir (everything kept in memory), so a behaviour never has to ask whether there are any.
MobileServices& Mobile(Scene& scene);

} // namespace engine
