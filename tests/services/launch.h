#pragma once
// One launch of the shipped scene (the shared fixture) over a data dir (saved state and
// analytics log in it), its time server a local responder, with a record of the saved-state
// writes and the analytics trace lines in the order they happened.
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/data/settings.h"
#include "platform/store/store.h"
#include "services/analytics.h"
#include "support/game_scene.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace game::servicestest {

// "save KEY" and "analytics SERVICE NAME[ value=V][ params=P]", in order.
class EventRecord final : public engine::TraceSink {
public:
    void Event(std::string_view ev, std::initializer_list<engine::TraceField> fields) override {
        if (ev != "analytics") return;
        std::string line = "analytics";
        for (const engine::TraceField& f : fields) {
            if (const auto* text = std::get_if<std::string_view>(&f.value)) {
                line +=
                    f.name == "service" || f.name == "name" ? " " : " " + std::string(f.name) + "=";
                line += *text;
            } else if (const auto* number = std::get_if<double>(&f.value)) {
                line += " " + std::string(f.name) + "=" + std::to_string(static_cast<int>(*number));
            }
        }
        lines.push_back(line);
    }
    std::vector<std::string> Analytics() const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind("analytics", 0) == 0) out.push_back(line);
        return out;
    }
    std::vector<std::string> lines;
};

struct Launch {
    // `prepare` fills the saved state before the scene loads.
    Launch(const std::filesystem::path& dataDir, uint16_t timePort,
           const std::function<void(engine::Store&)>& prepare = {},
           const std::string& token = "lanes0dev001")
        : game(Options(dataDir, timePort, prepare)) {
        engine::log::SetEchoToStderr(false);
        engine::Scene& scene = game.scene;
        store().SetWriteListener([this](std::string_view key, const engine::StoredValue& v) {
            record.lines.push_back("save " + std::string(key));
            writes.emplace_back(std::string(key), v, game.scene.time().RealTimeSinceStartup(),
                                game.scene.Frame());
        });
        InstallDesktopAnalytics(scene, dataDir);
        scene.SetTrace(&record);
        game.Load();
        scene.Service<engine::Settings>().Override("attribution_token", token, "test");
    }
    ~Launch() {
        store().SetWriteListener({});
        engine::log::SetEchoToStderr(true);
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    static test::GameSceneOptions Options(const std::filesystem::path& dataDir, uint16_t timePort,
                                          const std::function<void(engine::Store&)>& prepare) {
        test::GameSceneOptions options;
        options.store = engine::Store::Open(dataDir);
        if (prepare) prepare(*options.store);
        options.timeServerPort = timePort;
        return options;
    }

    void Frames(int count) { game.Frames(count); }
    void Seconds(double seconds) { game.Seconds(seconds); }
    // Past the 0.5 s wait (at the slowest time scale a level starts with) and the fixed answer
    // frame of the network time.
    void UntilTimeAnswered() { Seconds(1.5); }

    engine::Store& store() { return game.store(); }
    engine::Scene& scene() { return game.scene; }

    struct Write {
        Write(std::string k, engine::StoredValue v, double t, uint64_t f)
            : key(std::move(k)), value(std::move(v)), realTime(t), frame(f) {}
        std::string key;
        engine::StoredValue value;
        double realTime;
        uint64_t frame;
    };

    EventRecord record;
    std::vector<Write> writes;
    test::GameScene game;
};

// The analytics log file's lines, parsed.
inline std::vector<nlohmann::json> AnalyticsFile(const std::filesystem::path& dataDir) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(dataDir / engine::kAnalyticsLogFile);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Whether a line of the file is a social app event of the counters under test: not a start,
// and not "EnabledNotifications", which the daily reminder sends a second after a first launch
// (the engagement services' tests check it).
inline bool IsCounterEvent(const nlohmann::json& line) {
    return line["service"] == "social" && line["name"] != "start" &&
           line["name"] != "EnabledNotifications";
}

// The names of the social app events in the file (not the starts, not the reminder's).
inline std::vector<std::string> EventNames(const std::filesystem::path& dataDir) {
    std::vector<std::string> names;
    for (const nlohmann::json& line : AnalyticsFile(dataDir))
        if (IsCounterEvent(line)) names.push_back(line["name"]);
    return names;
}

} // namespace game::servicestest
