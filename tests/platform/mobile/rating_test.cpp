// The desktop rating request: the card shows at most once within the cooling-off period, which
// survives relaunches in the service's own file; the card's answer is logged and traced.
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/mobile/desktop_rating.h"
#include "platform/mobile/rating_card.h"
#include "platform/view/label.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Milliseconds: 24 x 3600 x 1000. The tests' wall clock and the saved time both count in this
// unit, while the cooling-off setting is in days.
constexpr int64_t kDay = 86'400'000;
constexpr int64_t kNow = 1'798'200'000'000;

// A scene with an inactive card of five stars and a close control.
struct Rater {
    Rater(const std::filesystem::path& dir, double coolingOffDays) {
        Object& root = scene.Create("RatingCard");
        root.SetActive(false);
        card = &root.Add<RatingCard>();
        for (int i = 0; i < 5; ++i) {
            Object& star = scene.Create("Star", &root);
            star.Add<Label>("*", 1, Color{1, 1, 1, 1});
            card->stars.push_back(star.handle());
        }
        card->close = scene.Create("Close", &root).handle();
        config.dataDir = dir;
        config.ratingCoolingOffDays = coolingOffDays;
        // The clock reads the member at each call, so a test moves time by changing now, even
        // after the service is built. The lambda holds this, so a Rater must stay where it was
        // constructed.
        config.wallClock = [this] { return now; };
        rating = std::make_unique<DesktopRating>(scene, config, worker);
    }
    // Asks; true when the card came up (it is closed again afterwards).
    bool Ask() {
        rating->RequestReview();
        // The saved time is written by the worker, so draining here leaves the file settled before
        // a test builds a second Rater on the same folder.
        worker->Drain();
        // Read before the close below, which would otherwise hide the result. Closing afterwards
        // gives the next request a card that is down again.
        bool shown = card->IsOpen();
        card->Close();
        return shown;
    }

    // Declared first, so it already listens while the constructor builds the service. The
    // broken-file test depends on that: its message is logged before any request.
    test::LogCapture log;
    int64_t now = kNow;
    Scene scene;
    DesktopServicesConfig config;
    std::shared_ptr<DiskWorker> worker = std::make_shared<DiskWorker>();
    RatingCard* card = nullptr;
    // Declared last and so destroyed first, while the scene, config and worker it was built from
    // still exist.
    std::unique_ptr<DesktopRating> rating;
};

TEST(Rating, TheCardShowsAtMostOnceWithinTheCoolingOffPeriod) {
    struct Case {
        double coolingOffDays;
        int64_t later; // the second request, this long after the first
        bool shownAgain;
    };
    // 122 days are 10,540,800,000 ms: one millisecond less still refuses, exactly that much shows
    // the card. Zero days never refuses, and 1.5 days means 129,600,000 ms, so fractions of a day
    // count.
    const Case cases[] = {
        {122, 0, false}, {122, kDay, false}, {122, 122 * kDay - 1, false}, {122, 122 * kDay, true},
        {0, 0, true},    {1.5, kDay, false}, {1.5, kDay + kDay / 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coolingOffDays) + " days, " + std::to_string(c.later));
        // A new folder for each case, or the time saved by the case before would refuse the first
        // request.
        test::TempDir dir;
        Rater r(dir.Path(), c.coolingOffDays);
        EXPECT_TRUE(r.Ask()) << "the first request shows it";
        r.now += c.later;
        EXPECT_EQ(r.Ask(), c.shownAgain);
        if (!c.shownAgain) {
            EXPECT_TRUE(r.log.Has("rating: not shown, the card was shown on"));
        }
    }
}

TEST(Rating, TheCoolingOffOutlivesTheLaunch) {
    test::TempDir dir;
    {
        Rater first(dir.Path(), 122);
        ASSERT_TRUE(first.Ask());
    }
    Rater relaunch(dir.Path(), 122);
    EXPECT_EQ(relaunch.rating->LastShownMs(), kNow);
    // 30 days are well inside the 122, so the refusal can come only from the time read back from
    // the file.
    relaunch.now += 30 * kDay;
    EXPECT_FALSE(relaunch.Ask());
}

TEST(Rating, ABrokenFileLetsTheCardShowAndIsReplaced) {
    test::TempDir dir;
    dir.Write("rating.json", "{\"last_shown_ms\": \"yesterday\"}");
    Rater r(dir.Path(), 122);
    EXPECT_TRUE(r.log.Has("is broken"));
    EXPECT_TRUE(r.Ask());
    Rater relaunch(dir.Path(), 122);
    EXPECT_EQ(relaunch.rating->LastShownMs(), kNow);
}

class Answers : public TraceSink {
public:
    // Flattens an event to one line, such as "service what=rating_answer stars=4". Text and
    // whole-number values are printed; a field of another type leaves just its name and the equals
    // sign.
    void Event(std::string_view ev, std::initializer_list<TraceField> fields) override {
        std::string line(ev);
        for (const TraceField& f : fields) {
            line += " " + std::string(f.name) + "=";
            if (auto* s = std::get_if<std::string_view>(&f.value)) line += *s;
            if (auto* i = std::get_if<int64_t>(&f.value)) line += std::to_string(*i);
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

TEST(Rating, TheAnswerIsLoggedAndTraced) {
    Rater r({}, 122);
    Answers trace;
    r.scene.SetTrace(&trace);
    r.rating->RequestReview();
    ASSERT_TRUE(r.card->IsOpen());
    // Index 3 is the fourth star, so indexes 0 to 3 count and the answer is 4. The two colour
    // checks sit on either side of that edge.
    r.card->Pressed(*r.card->stars[3].Get());
    EXPECT_EQ(r.card->stars[3]->Get<Label>()->GetColor(), r.card->starOn);
    EXPECT_EQ(r.card->stars[4]->Get<Label>()->GetColor(), r.card->starOff);
    EXPECT_TRUE(r.card->IsOpen()) << "the chosen stars show a moment";
    FixedClock clock(1.0 / 64);
    // At most 64 frames of 1/64 s, one second in all. The bound makes a card that never closes
    // fail the test instead of hanging it.
    for (int i = 0; i < 64 && r.card->IsOpen(); ++i)
        r.scene.RunFrame(clock);
    EXPECT_FALSE(r.card->IsOpen());
    EXPECT_TRUE(r.log.Has("rating: 4 of 5 stars"));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"service what=rating_answer stars=4"}));

    r.config.ratingCoolingOffDays = 0;
    Rater again({}, 0);
    again.scene.SetTrace(&trace);
    again.rating->RequestReview();
    again.card->Pressed(*again.card->close.Get());
    EXPECT_FALSE(again.card->IsOpen());
    EXPECT_TRUE(again.log.Has("rating: closed without a rating"));
    // The sink still holds the first answer, so the last line is the one to check. Closing is
    // traced as zero stars.
    EXPECT_EQ(trace.lines.back(), "service what=rating_answer stars=0");
}

} // namespace
} // namespace engine
