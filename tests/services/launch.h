#pragma once
// One launch of the shipped scene over a data dir (saved state and analytics log in it), with
// a time server setting pointed at a local responder, a fixed frame time, and a record of the
// saved-state writes and the analytics trace lines in the order they happened.
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/data/component_registry.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/store/store.h"
#include "services/analytics.h"
#include "services/game_components.h"
#include "services/saved_state.h"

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
    // `prepare` fills the saved state before the scene loads; `settings` are JSON members
    // added to the time-server and token settings.
    Launch(const std::filesystem::path& dataDir, uint16_t timePort,
           const std::function<void(engine::Store&)>& prepare = {},
           engine::Clock* customClock = nullptr, const std::string& token = "lanes0dev001")
        : clock(customClock ? *customClock : fixed) {
        engine::log::SetEchoToStderr(false);
        std::unique_ptr<engine::Store> store = engine::Store::Open(dataDir);
        if (prepare) prepare(*store);
        store->SetWriteListener([this](std::string_view key, const engine::StoredValue& v) {
            record.lines.push_back("save " + std::string(key));
            writes.emplace_back(std::string(key), v, scene.time().RealTimeSinceStartup(),
                                scene.Frame());
        });
        InstallSavedState(scene, std::move(store));
        InstallDesktopAnalytics(scene, dataDir);
        scene.SetTrace(&record);
        nlohmann::json s = {{"time_server_host", "127.0.0.1"},
                            {"time_server_port", timePort},
                            {"time_server_timeout_seconds", 2},
                            {"attribution_token", token}};
        scene.Service<engine::Settings>() = engine::Settings::Parse("test settings", s.dump());
        engine::ComponentRegistry registry;
        RegisterGameComponents(registry);
        engine::SceneLoader(scene, registry).LoadAssets(GAME_ASSETS_DIR);
    }
    ~Launch() {
        SavedState(scene).SetWriteListener({});
        engine::log::SetEchoToStderr(true);
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            scene.RunFrame(clock);
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 64 + 0.5)); }
    // Past the 0.5 s wait and the fixed answer frame of the network time.
    void UntilTimeAnswered() {
        Seconds(0.5 + 0.2);
        Frames(32);
    }

    engine::Store& store() { return SavedState(scene); }

    struct Write {
        Write(std::string k, engine::StoredValue v, double t, uint64_t f)
            : key(std::move(k)), value(std::move(v)), realTime(t), frame(f) {}
        std::string key;
        engine::StoredValue value;
        double realTime;
        uint64_t frame;
    };

    engine::FixedClock fixed{1.0 / 64};
    engine::Clock& clock;
    EventRecord record;
    std::vector<Write> writes;
    engine::Scene scene;
};

// The analytics log file's lines, parsed.
inline std::vector<nlohmann::json> AnalyticsFile(const std::filesystem::path& dataDir) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(dataDir / engine::kAnalyticsLogFile);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The names of the social app events in the file (not the starts).
inline std::vector<std::string> EventNames(const std::filesystem::path& dataDir) {
    std::vector<std::string> names;
    for (const nlohmann::json& line : AnalyticsFile(dataDir))
        if (line["service"] == "social" && line["name"] != "start") names.push_back(line["name"]);
    return names;
}

} // namespace game::servicestest
