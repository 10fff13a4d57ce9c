// The mobile services' one entry: every request is a `service` trace line with its content,
// written before the implementation acts, and the scene has desktop services in memory until
// others are installed.
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/mobile/desktop_game_services.h"
#include "platform/mobile/desktop_notifications.h"
#include "platform/mobile/mobile_services.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {

// Writes every event as "ev name=value ..." into the shared list, as the services do it.
class LineTrace : public TraceSink {
public:
    // Keeps a reference and not a copy: the fakes append to the same list, and only a shared list
    // shows which came first, the trace line or the call.
    explicit LineTrace(std::vector<std::string>& lines) : lines_(lines) {}
    void Event(std::string_view ev, std::initializer_list<TraceField> fields) override {
        std::ostringstream line;
        line << ev;
        for (const TraceField& f : fields) {
            line << " " << f.name << "=";
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // A list is reduced to a fixed mark, since streaming the pointer would print
                    // an address that changes from run to run. The other kinds are streamed as
                    // they are, so a bool prints as 1 or 0, as in picture=1.
                    if constexpr (std::is_same_v<T, const std::vector<int32_t>*>)
                        line << "[...]";
                    else if constexpr (std::is_same_v<T, Vec3>)
                        line << "vec";
                    else
                        line << v;
                },
                f.value);
        }
        lines_.push_back(line.str());
    }

private:
    std::vector<std::string>& lines_;
};

// Recording fakes: each request after its trace line, in the same list.
struct FakeNotifications : Notifications {
    explicit FakeNotifications(std::vector<std::string>& l) : lines(l) {}
    bool IsInitialized() const override { return true; }
    void CancelAll() override { lines.push_back("-> cancel"); }
    // The delay and the repeat are not recorded here; the test checks them through the trace line
    // alone.
    void Schedule(const NotificationContent& c, double, Repeat) override {
        lines.push_back("-> schedule " + c.title);
    }
    std::vector<std::string>& lines;
};
struct FakeGames : GameServices {
    explicit FakeGames(std::vector<std::string>& l) : lines(l) {}
    // Stays false, yet the test expects the show and score requests to arrive: the entry passes
    // them on without asking for a sign-in first.
    bool IsInitialized() const override { return false; }
    void Initialize() override { lines.push_back("-> init"); }
    void ShowLeaderboards() override { lines.push_back("-> show"); }
    void ReportScore(std::string_view board, int64_t score) override {
        lines.push_back("-> " + std::string(board) + " " + std::to_string(score));
    }
    std::vector<std::string>& lines;
};

TEST(MobileServices, EveryRequestIsATraceLineBeforeItIsMade) {
    // Declared first so that it outlives the trace and the fakes, which hold references to it.
    std::vector<std::string> lines;
    Scene scene;
    LineTrace trace(lines);
    scene.SetTrace(&trace);
    // Only two backends are filled in. Requests meant for the others must still be traced, and
    // nothing may follow their trace line.
    MobileServices::Backends backends;
    backends.notifications = std::make_unique<FakeNotifications>(lines);
    backends.games = std::make_unique<FakeGames>(lines);
    MobileServices& mobile = Mobile(scene);
    mobile.Install(scene, std::move(backends));

    mobile.CancelAllNotifications();
    mobile.ScheduleNotification({"T", "", "B", ""}, 86100, Repeat::Daily);
    mobile.RequestStoreRating(); // no rating backend installed: traced all the same
    mobile.CaptureScreen();
    // The trace tells only whether a picture was given, so its size and pixels do not matter here.
    Image picture(2, 2);
    mobile.Share(&picture, {"screenShot", "Nice!", ""});
    mobile.InitializeGameServices();
    mobile.ShowLeaderboards();
    mobile.ReportScore("Highest Scores", 4321);
    // The whole list is compared at once, so a missing, extra or swapped entry fails. Entries with
    // an arrow come from the fakes, and each has to stand right after its own service line.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "service what=cancel_notifications", "-> cancel",
                  "service what=schedule_notification title=T subtitle= body=B category= "
                  "delay=86100 repeat=daily",
                  "-> schedule T", "service what=request_rating", "service what=capture_screen",
                  "service what=share file=screenShot message=Nice! subject= picture=1",
                  "service what=init_game_services", "-> init", "service what=show_leaderboards",
                  "-> show", "service what=report_score board=Highest Scores score=4321",
                  "-> Highest Scores 4321"}));
}

TEST(MobileServices, UntilOthersAreInstalledTheDesktopOnesRunInMemory) {
    test::LogCapture log;
    Scene scene;
    MobileServices& mobile = Mobile(scene);
    ASSERT_TRUE(mobile.Installed());
    // The cast gives null for any other implementation, so this checks the type as well as the
    // presence.
    EXPECT_NE(dynamic_cast<DesktopNotifications*>(mobile.backends().notifications.get()), nullptr);
    EXPECT_TRUE(mobile.NotificationsInitialized());
    mobile.ReportScore("Levels Unlocked", 4);
    auto* games = dynamic_cast<DesktopGameServices*>(mobile.backends().games.get());
    // An assertion that ends the test, because the next line uses the pointer.
    ASSERT_NE(games, nullptr);
    EXPECT_EQ(games->Tops().at("Levels Unlocked").front().score, 4);
    // Asking again for the same scene must give the same object; a new one would have lost the
    // score reported above.
    EXPECT_EQ(&Mobile(scene), &mobile);
}

} // namespace
} // namespace engine
