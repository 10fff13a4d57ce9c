// The pending reminders: the desktop scheduler's file, its replacement at every change, the
// permission, the writes-nothing mode, and what `game --reminders` prints from it.
#include "platform/core/scene.h"
#include "platform/mobile/desktop_notifications.h"
#include "platform/mobile/read_whole_file.h"
#include "platform/mobile/reminder_file.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

constexpr int64_t kMinute = 60'000, kHour = 60 * kMinute, kDay = 24 * kHour;
constexpr int64_t kNow = 1'798'200'000'000; // 2026-12-25 12:00:00 UTC
// In seconds, as Schedule takes it, unlike the millisecond constants above: 23 h 55 min is 86,100
// s.
constexpr double kDelay = 23 * 3600 + 55 * 60;

std::string ReadText(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, so two reads can be compared exactly. A file that
    // can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const NotificationContent kContent{"Dashoo is on fire!", "", "Can you reach the next level?", ""};

struct Scheduler {
    explicit Scheduler(const std::filesystem::path& dir, bool allowed = true,
                       bool writesNothing = false) {
        config.dataDir = dir;
        config.notificationsAllowed = allowed;
        config.writesNothing = writesNothing;
        // Looks up now at each call, so a test can move time between two Schedule calls. It holds
        // this, so a Scheduler must not be moved.
        config.wallClock = [this] { return now; };
        service = std::make_unique<DesktopNotifications>(config, worker, scene.answers());
    }
    // What is on the disk once every queued write has landed.
    std::vector<PendingReminder> OnDisk() {
        // The worker writes the file, so reading it before the queue is empty could find an older
        // list.
        worker->Drain();
        std::string error;
        auto text = ReadWholeFile(config.dataDir / kRemindersFile, error);
        // A missing file and an empty list both come back as an empty vector; a test that cares
        // about the difference must check that the file exists.
        return text ? ReadReminders(*text) : std::vector<PendingReminder>{};
    }

    test::LogCapture log;
    int64_t now = kNow;
    Scene scene;
    DesktopServicesConfig config;
    std::shared_ptr<DiskWorker> worker = std::make_shared<DiskWorker>();
    std::unique_ptr<DesktopNotifications> service;
};

TEST(Reminders, EachScheduleAfterACancelLeavesOnlyTheLastPending) {
    test::TempDir dir;
    Scheduler s(dir.Path());
    for (int64_t at : {kNow, kNow + 20'000, kNow + 50'000}) { // three times within a minute
        // The clock moves by 0, 20 and 50 seconds, so each round gives a different fire time and
        // the check below can tell which one was kept.
        s.now = at;
        s.service->CancelAll();
        s.service->Schedule(kContent, kDelay, Repeat::Daily);
    }
    std::vector<PendingReminder> pending = s.OnDisk();
    ASSERT_EQ(pending.size(), 1u);
    // The delay counts from the clock at the last Schedule: 12:00:50 plus 23 h 55 min is 11:55:50
    // the next day.
    EXPECT_EQ(pending[0].fireAtMs, kNow + 50'000 + 23 * kHour + 55 * kMinute);
    EXPECT_EQ(pending[0].repeat, Repeat::Daily);
    EXPECT_EQ(pending[0].content.title, "Dashoo is on fire!");
    EXPECT_EQ(pending[0].content.body, "Can you reach the next level?");

    // A relaunch finds it pending, as a phone's scheduler keeps it.
    Scheduler relaunch(dir.Path());
    ASSERT_EQ(relaunch.service->Pending().size(), 1u);
    EXPECT_EQ(relaunch.service->Pending()[0].fireAtMs, pending[0].fireAtMs);
}

TEST(Reminders, WithoutPermissionTheCancelStillClearsAndNothingIsScheduled) {
    test::TempDir dir;
    {
        Scheduler allowed(dir.Path());
        allowed.service->Schedule(kContent, kDelay, Repeat::Daily);
        // Also drains the worker, so the reminder is on the disk before the next launch reads the
        // folder.
        ASSERT_EQ(allowed.OnDisk().size(), 1u);
    }
    Scheduler denied(dir.Path(), false);
    EXPECT_FALSE(denied.service->IsInitialized());
    // The reminder was left by a launch that had permission. Cancelling must work without it, or a
    // player who withdrew permission would keep an old reminder.
    denied.service->CancelAll();
    denied.service->Schedule(kContent, kDelay, Repeat::Daily);
    EXPECT_TRUE(denied.OnDisk().empty());
    // Needed beside the check above, which would also pass if the file had been deleted.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / kRemindersFile)) << "an empty list, kept";
}

TEST(Reminders, ALaunchThatWritesNothingReadsButNeverWrites) {
    test::TempDir dir;
    {
        Scheduler first(dir.Path());
        first.service->Schedule(kContent, kDelay, Repeat::Daily);
        // Called for its drain alone; the result is not used. The text read below must be the
        // finished file.
        first.OnDisk();
    }
    std::string before = ReadText(dir.Path() / kRemindersFile);
    Scheduler practice(dir.Path(), true, true);
    // The mode stops writing, not reading: the reminder of the earlier launch is still loaded.
    EXPECT_EQ(practice.service->Pending().size(), 1u);
    practice.service->CancelAll();
    practice.service->Schedule(kContent, 60, Repeat::None);
    // Gives a write queued by mistake time to land, so the comparison below would catch it.
    practice.worker->Drain();
    EXPECT_EQ(ReadText(dir.Path() / kRemindersFile), before);
    // Looks at the whole folder, since a stray temporary file would not change the text of
    // reminders.json.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "reminders.json") << "nothing else written";
}

TEST(Reminders, NextFireOfADailyReminderIsTheNextDayAtTheSameTime) {
    struct Case {
        int64_t fireAt, now;
        Repeat repeat;
        std::optional<int64_t> next;
    };
    // A time equal to now still counts as next, while a one-off even 1 ms past has none. A daily
    // one moves on by whole days until it is no longer past: three days and an hour ago plus three
    // days is still an hour ago, so a fourth day gives now plus 23 hours.
    const Case cases[] = {
        {kNow + kHour, kNow, Repeat::Daily, kNow + kHour},
        {kNow, kNow, Repeat::None, kNow},
        {kNow - 1, kNow, Repeat::None, std::nullopt},
        {kNow - 1, kNow, Repeat::Daily, kNow - 1 + kDay},
        {kNow - 3 * kDay, kNow, Repeat::Daily, kNow},
        {kNow - 3 * kDay - kHour, kNow, Repeat::Daily, kNow + 23 * kHour},
    };
    for (const Case& c : cases) {
        PendingReminder r{kContent, c.fireAt, c.repeat};
        EXPECT_EQ(r.NextFire(c.now), c.next) << c.fireAt - c.now;
    }
}

TEST(Reminders, TheListingSaysWhatIsPendingAndWhen) {
    test::TempDir dir;
    std::string out;
    // Having no file is a normal state, so the listing succeeds and says so; it fails only for a
    // file it can't read as reminders.
    ASSERT_TRUE(ListReminders(dir.Path(), kNow, out));
    EXPECT_EQ(out, "No reminders pending (" + (dir.Path() / "reminders.json").string() +
                       " does not exist).\n");

    PendingReminder r{kContent, kNow + 23 * kHour + 55 * kMinute, Repeat::Daily};
    // Uses the program's own writer, so the listing is tested on the real format without a
    // scheduler or a worker.
    dir.Write("reminders.json", WriteReminders({r}));
    ASSERT_TRUE(ListReminders(dir.Path(), kNow, out));
    EXPECT_EQ(out, "1 reminder pending (" + (dir.Path() / "reminders.json").string() +
                       "):\n  \"Dashoo is on fire!\": Can you reach the next level?\n"
                       "    fires 2026-12-26 11:55:00 UTC (in 23 h 55 min), then every day\n");
    // A day and a half later it has fired once and waits for the next day.
    ASSERT_TRUE(ListReminders(dir.Path(), kNow + kDay + 12 * kHour, out));
    // Now is 2026-12-27 00:00 UTC and the stored time, 11:55 the day before, is past. One day
    // added gives 11:55 today, 11 h 55 min ahead. The file itself was not rewritten.
    EXPECT_NE(out.find("fires 2026-12-27 11:55:00 UTC (in 11 h 55 min)"), std::string::npos) << out;
}

TEST(Reminders, ABrokenFileIsOneLineNamingIt) {
    // Each text gets a step further than a plain syntax error: the outer shape, a field's type, a
    // missing field, then bad values. The last two are the lowest signed and the highest unsigned
    // 64-bit numbers. The first fits the field's type, but subtracting it from the current time
    // would overflow; the second does not fit at all.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"reminders\": [", "not JSON"},
        {"[]", "no \"reminders\" list"},
        {"{\"reminders\": [{\"title\": 1}]}", "title is not a text"},
        {R"({"reminders": [{"title": "", "subtitle": "", "body": "", "category": ""}]})",
         "a reminder lacks a field"},
        {R"({"reminders": [{"title": "", "subtitle": "", "body": "", "category": "",
             "fire_at_ms": 1.5, "repeat": "daily"}]})",
         "fire_at_ms is not a whole number"},
        {R"({"reminders": [{"title": "", "subtitle": "", "body": "", "category": "",
             "fire_at_ms": 1, "repeat": "hourly"}]})",
         "repeat is neither"},
        {R"({"reminders": [{"title": "", "subtitle": "", "body": "", "category": "",
             "fire_at_ms": -9223372036854775808, "repeat": "daily"}]})",
         "fire_at_ms is out of range"},
        {R"({"reminders": [{"title": "", "subtitle": "", "body": "", "category": "",
             "fire_at_ms": 18446744073709551615, "repeat": "daily"}]})",
         "fire_at_ms is out of range"},
    };
    for (const auto& [text, message] : cases) {
        test::TempDir dir;
        dir.Write("reminders.json", text);
        std::string out;
        EXPECT_FALSE(ListReminders(dir.Path(), kNow, out)) << text;
        // Position 0 means the line starts with the path, so the reader sees at once which file to
        // look at.
        EXPECT_EQ(out.find((dir.Path() / "reminders.json").string() + ": "), 0u) << out;
        EXPECT_NE(out.find(message), std::string::npos) << out;
        // Exactly one line break, so a parser's message of several lines would fail here.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

} // namespace
} // namespace engine
