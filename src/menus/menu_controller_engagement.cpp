// The engagement counters that feed the analytics: total play time (`CountPlayTime`), days since
// the first play measured with network time (`DelayedCheckInternetTime`, `CheckInternetTime`),
// and the once-only "EnabledNotifications" event.
#include "menus/menu_controller.h"

#include "platform/core/scene.h"
#include "services/analytics.h"
#include "services/internet_time.h"
#include "services/saved_keys.h"
#include "services/saved_state.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {
namespace {

constexpr float kPlayTimePassSeconds = 10;
constexpr float kNetworkTimeDelaySeconds = 0.5f;

struct PlayTimeEvent {
    float minutes;
    bool MenuController::*flag;
    engine::IntKey key;
    const char* name;
};

constexpr PlayTimeEvent kPlayTimeEvents[] = {
    {5, &MenuController::didSend5MinPlayTime, keys::DidSend5MinPlayTime, "Played5Minutes"},
    {30, &MenuController::didSend30MinPlayTime, keys::DidSend30MinPlayTime, "Played30Minutes"},
    {60, &MenuController::didSend60MinPlayTime, keys::DidSend60MinPlayTime, "Played60Minutes"},
    {180, &MenuController::didSend180MinPlayTime, keys::DidSend180MinPlayTime, "Played180Minutes"},
};

struct RetentionEvent {
    int hours;
    bool MenuController::*flag;
    engine::IntKey key;
    const char* name;
};

constexpr RetentionEvent kRetentionEvents[] = {
    {24, &MenuController::didSendD1RetentionEvent, keys::DidSendD1RetentionEvent,
     "D1RetentionEvent"},
    {72, &MenuController::didSendD3RetentionEvent, keys::DidSendD3RetentionEvent,
     "D3RetentionEvent"},
    {168, &MenuController::didSendD7RetentionEvent, keys::DidSendD7RetentionEvent,
     "D7RetentionEvent"},
};

// Whole hours from `first` to `now` (milliseconds), truncated toward zero; a saved value far
// out of range stops at the int32 bounds instead of overflowing.
int WholeHours(double now, int64_t first) {
    double hours = (now - static_cast<double>(first)) / 1000 / 60 / 60;
    hours = std::clamp(hours, double{std::numeric_limits<int32_t>::min()},
                       double{std::numeric_limits<int32_t>::max()});
    return static_cast<int32_t>(hours);
}

} // namespace

// Real time since start-up, counted every 10 s of scaled time; the first pass also counts the
// time from start-up to the routine's start, since the reading it subtracts starts at 0.
engine::Routine MenuController::CountPlayTime() {
    engine::Store& store = SavedState(scene());
    totalPlayTime = store.Get(keys::TotalPlayTime, 0.0f);
    for (const PlayTimeEvent& event : kPlayTimeEvents)
        this->*event.flag = store.Get(event.key, 0) == 1;
    float lastReading = 0;
    while (!didSend180MinPlayTime) {
        co_await engine::WaitSeconds(kPlayTimePassSeconds);
        auto now = static_cast<float>(time().RealTimeSinceStartup());
        totalPlayTime += now - lastReading;
        lastReading = now;
        store.Set(keys::TotalPlayTime, totalPlayTime);
        for (const PlayTimeEvent& event : kPlayTimeEvents) {
            if (totalPlayTime / 60 < event.minutes || this->*event.flag) continue;
            Social(scene()).LogAppEvent(event.name, 0.0f);
            store.Set(event.key, 1);
            this->*event.flag = true;
        }
    }
}

engine::Routine MenuController::DelayedCheckInternetTime() {
    co_await engine::WaitSeconds(kNetworkTimeDelaySeconds);
    CheckInternetTime();
}

// The answer comes at a later frame boundary; a menu gone by then hears nothing.
void MenuController::CheckInternetTime() {
    engine::Handle self = object().handle();
    InternetTime::NtpTime(scene(), [this, self](double networkTime) {
        if (self.Get() && menuCInstance == this) CheckInternetTime(networkTime);
    });
}

// NOTE: the in-memory flags stay as loaded: the check runs once per launch, and the next
// launch loads the markers written here.
void MenuController::CheckInternetTime(double networkTime) {
    engine::Store& store = SavedState(scene());
    int64_t firstPlayTime = store.Get(keys::FirstPlayTime, int64_t{0});
    if (firstPlayTime == 0) {
        // A failed query saves 0: the next launch tries again.
        store.Set(keys::FirstPlayTime, static_cast<int64_t>(networkTime));
        return;
    }
    int hours = WholeHours(networkTime, firstPlayTime);
    for (const RetentionEvent& event : kRetentionEvents) {
        if (hours < event.hours) return;
        if (this->*event.flag) continue;
        Social(scene()).LogAppEvent(event.name, 0.0f);
        store.Set(event.key, 1);
    }
}

void MenuController::SendNotificationsEnabledEvent() {
    if (didSendNotificationsEvent) return;
    Social(scene()).LogAppEvent("EnabledNotifications");
    didSendNotificationsEvent = true;
    SavedState(scene()).Set(keys::NotificationsEnabledEventSent, 1);
}

} // namespace game
