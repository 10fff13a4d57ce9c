/*
 * Passes the game's requests for notifications, rating, sharing and leaderboards to whichever
 * backends are installed. A request is traced first and then forwarded; with no backend it does
 * nothing or returns an empty answer, so callers need no checks of their own. Mobile is the way in
 * and installs desktop backends if none are there.
 */
#include "platform/mobile/mobile_services.h"

#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/mobile/desktop_services.h"

namespace engine {

void MobileServices::Install(Scene& scene, Backends backends) {
    // Only the address is kept, so the scene must outlive its use here. Backends from an earlier
    // Install are replaced.
    scene_ = &scene;
    backends_ = std::move(backends);
}

void MobileServices::Shutdown() {
    // The game services first: the boards' last write says what it could not keep.
    backends_.games.reset();
    backends_.share.reset();
    backends_.rating.reset();
    // The desktop backends share one disk worker, which finishes its queued jobs once its last
    // owner is gone. Those jobs may post to the scene's answers, so the scene must still exist
    // here.
    backends_.notifications.reset();
}

namespace {
void Trace(Scene* scene, std::initializer_list<TraceField> fields) {
    // Before Install there is no scene, and a scene may have no trace; both cases are skipped.
    if (TraceSink* trace = scene ? scene->trace() : nullptr) trace->Event("service", fields);
}
} // namespace

bool MobileServices::NotificationsInitialized() const {
    return backends_.notifications && backends_.notifications->IsInitialized();
}

void MobileServices::CancelAllNotifications() {
    Trace(scene_, {{"what", "cancel_notifications"}});
    if (backends_.notifications) backends_.notifications->CancelAll();
}

void MobileServices::ScheduleNotification(const NotificationContent& content, double delaySeconds,
                                          Repeat repeat) {
    // Traced before the backend decides, so a reminder refused for lack of permission still
    // appears in the trace. The views borrow from the content and hold for this call only.
    Trace(scene_, {{"what", "schedule_notification"},
                   {"title", std::string_view(content.title)},
                   {"subtitle", std::string_view(content.subtitle)},
                   {"body", std::string_view(content.body)},
                   {"category", std::string_view(content.categoryId)},
                   {"delay", delaySeconds},
                   {"repeat", repeat == Repeat::Daily ? "daily" : "none"}});
    if (backends_.notifications) backends_.notifications->Schedule(content, delaySeconds, repeat);
}

void MobileServices::RequestStoreRating() {
    Trace(scene_, {{"what", "request_rating"}});
    if (backends_.rating) backends_.rating->RequestReview();
}

std::optional<Image> MobileServices::CaptureScreen() {
    Trace(scene_, {{"what", "capture_screen"}});
    return backends_.share ? backends_.share->CaptureScreen() : std::nullopt;
}

void MobileServices::Share(const Image* picture, const ShareContent& content) {
    // Only whether there is a picture is traced, not its pixels.
    Trace(scene_, {{"what", "share"},
                   {"file", std::string_view(content.fileName)},
                   {"message", std::string_view(content.message)},
                   {"subject", std::string_view(content.subject)},
                   {"picture", picture != nullptr}});
    if (backends_.share) backends_.share->Share(picture, content);
}

bool MobileServices::GameServicesInitialized() const {
    return backends_.games && backends_.games->IsInitialized();
}

void MobileServices::InitializeGameServices() {
    Trace(scene_, {{"what", "init_game_services"}});
    if (backends_.games) backends_.games->Initialize();
}

void MobileServices::ShowLeaderboards() {
    Trace(scene_, {{"what", "show_leaderboards"}});
    if (backends_.games) backends_.games->ShowLeaderboards();
}

void MobileServices::ReportScore(std::string_view board, int64_t score) {
    Trace(scene_, {{"what", "report_score"}, {"board", board}, {"score", score}});
    if (backends_.games) backends_.games->ReportScore(board, score);
}

MobileServices& Mobile(Scene& scene) {
    MobileServices& services = scene.Service<MobileServices>();
    // The default settings have no data dir, so backends installed here keep nothing on disk. A
    // program that wants files must call Install before the first use of Mobile.
    if (!services.Installed()) services.Install(scene, DesktopServices(scene, {}));
    return services;
}

} // namespace engine
