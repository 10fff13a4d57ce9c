#pragma once
// The shipped game scene with the local test ad network installed from the shipped settings and
// a test's overrides of them (the way the app installs it), at 1/64 s frames, with the `ad` and
// `state` lines of the trace recorded. Obstacles and the finish line carry no tag, so a run
// only ends where the test ends it (`HitObstacle`, `HitFinish`), at an exact time.
#include "ads/ad_controller.h"
#include "menus/menu_controller.h"
#include "platform/ads/ad_setup.h"
#include "platform/ads/test_ad_network.h"
#include "platform/core/trace.h"
#include "run/game_controller.h"
#include "support/game_scene.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace game::adtest {

constexpr double kStep = 1.0 / 64;

// "frame what unit" for every `ad` line, "frame state what" for every `state` line.
class AdTrace final : public engine::TraceSink {
public:
    explicit AdTrace(engine::Scene& scene) : scene_(scene) {}
    void Event(std::string_view ev, std::initializer_list<engine::TraceField> fields) override {
        if (ev != "ad" && ev != "state") return;
        std::string line;
        for (const engine::TraceField& f : fields) {
            if (auto* text = std::get_if<std::string_view>(&f.value)) {
                if (!line.empty()) line += ' ';
                line += *text;
            }
        }
        lines.push_back({scene_.Frame(), ev == "ad" ? line : "state " + line});
    }
    struct Line {
        uint64_t frame;
        std::string text;
    };
    int Count(std::string_view text) const {
        int n = 0;
        for (const Line& l : lines)
            n += l.text == text ? 1 : 0;
        return n;
    }
    // The frame of the first line `text` at or after frame `from`; 0 if none.
    uint64_t First(std::string_view text, uint64_t from = 0) const {
        for (const Line& l : lines)
            if (l.text == text && l.frame >= from) return l.frame;
        return 0;
    }
    std::vector<Line> lines;

private:
    engine::Scene& scene_;
};

using SettingList = std::vector<std::pair<std::string, std::string>>;

class AdGame {
public:
    explicit AdGame(const SettingList& settings = {}, game::test::GameSceneOptions options = {})
        : s(std::move(options)), trace(s.scene) {
        engine::Settings values =
            engine::Settings::Load(game::test::ShippedAssets() / "settings.json");
        // Every ad fills unless the test says otherwise (the shipped rate is below 1).
        values.Override("ads_test_fill_rate", "1", "test");
        for (const auto& [name, value] : settings)
            values.Override(name, value, "test");
        engine::InstallAds(s.scene, values, 1);
        s.scene.SetTrace(&trace);
        s.Override(R"({"templates": {"obstacleTemplate": {"tag": ""},
                                     "obstacleTemplateLong": {"tag": ""},
                                     "finishGO": {"tag": ""}}})");
        s.Load();
        s.scene.Service<engine::Settings>() = std::move(values);
        s.Frames(1);
    }

    GameController& gc() { return *GameController::gameCInstance; }
    MenuController& menu() { return *MenuController::menuCInstance; }
    AdController& ads() { return *AdController::adControllerInstance; }
    engine::TestAdNetwork& network() {
        return *dynamic_cast<engine::TestAdNetwork*>(engine::Ads(s.scene).service.get());
    }
    float TimeScale() { return s.scene.time().TimeScale(); }
    uint64_t Frame() { return s.scene.Frame(); }

    // Seconds of game time (what waits count), whatever the time scale (above 0).
    void GameSeconds(double seconds) {
        double target = s.scene.time().ScaledTime() + seconds;
        while (s.scene.time().ScaledTime() + 0.5 * kStep * TimeScale() < target)
            s.Frames(1);
    }
    // Past start-up: the service started, the first ads loaded and the banner shown.
    void Settle() { s.Seconds(2.5); }
    // A round of `seconds` of real time, ended by a crash.
    void FailedRound(double seconds) {
        gc().StartNewGame();
        s.Seconds(seconds);
        gc().HitObstacle();
    }
    // After a crash: the game-over screen opens a second of game time later.
    void UntilGameOverScreen() {
        ASSERT_TRUE(s.FramesUntil([&] {
            engine::Object* screen = menu().gameOver_screen.Get();
            return screen && screen->ActiveSelf();
        }));
    }
    bool Offered() {
        engine::Object* panel = menu().gameOver_secondChance.Get();
        return panel && panel->ActiveSelf();
    }
    bool BallActive() {
        engine::Object* ball = gc().playerBall.Get();
        return ball && ball->ActiveSelf();
    }
    // A tap at a screen point, taken by the next frame, which then runs.
    void TapAt(engine::Vec2 p) {
        s.scene.input().FeedPointerDown(p);
        s.Frames(1);
    }
    // The player accepts the offer: the panel's own binding, as a tap would call it.
    void AcceptOffer() { menu().ReviveButtonPressed(); }

    engine::test::LogCapture log;
    game::test::GameScene s;
    AdTrace trace;
};

} // namespace game::adtest
