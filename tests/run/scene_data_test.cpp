// The run's scene data: assets/scene/run.json loads through the scene loader, plays exactly the
// track and the rounds the run's scene in code plays, and bad values are refused at load.
#include "run_fixture.h"

#include "effects/register_effects.h"
#include "platform/data/core_components.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "platform/view/view_components.h"
#include "run/register_run.h"
#include "run/run_validation.h"

#include <gtest/gtest.h>

#include <regex>

namespace game {
namespace {

using runtest::RunScene;

const std::string kRunFile = std::string(GAME_ASSETS_DIR) + "/scene/run.json";

engine::ComponentRegistry Registry() {
    engine::ComponentRegistry registry;
    engine::RegisterCoreComponents(registry);
    engine::RegisterViewComponents(registry);
    RegisterEffects(registry);
    RegisterRun(registry);
    return registry;
}

void LoadRunData(RunScene& s, const std::string& text) {
    s.scene.SetTrace(&s.trace);
    s.scene.SetObserver(&s.trace);
    engine::ComponentRegistry registry = Registry();
    engine::SceneLoader(s.scene, registry).Load({{"run.json", text}});
}

// The lines about the run (state, score, tiles, taps, the track's objects), without object ids,
// which depend on the order objects were made in.
std::vector<std::string> RunLines(const RunScene& s) {
    static const std::regex id(" id=[0-9:]+");
    static const std::regex kinds("^place .*kind=(floorTemplate|obstacleTemplate|gemGO|finishGO)");
    std::vector<std::string> out;
    for (const std::string& line : s.trace.lines) {
        bool run = line.starts_with("state ") || line.starts_with("score ") ||
                   line.starts_with("tile ") || line.starts_with("tap ") ||
                   std::regex_search(line, kinds);
        if (run) out.push_back(std::regex_replace(line, id, ""));
    }
    return out;
}

TEST(SceneData, TheRunsDataPlaysAsTheSceneInCode) {
    std::string text = engine::JsonDocument::ReadText(kRunFile, kRunFile);
    RunOptions options;
    options.start = options.autoplay = true;
    options.autoplayMiss = 0.1;
    options.seed = 3;
    RunScene fromData(3);
    LoadRunData(fromData, text);
    ASSERT_EQ(ConfigureRun(fromData.scene, options), "");
    fromData.Frame(64 * 60);
    RunScene inCode(3);
    inCode.Build();
    ASSERT_EQ(ConfigureRun(inCode.scene, options), "");
    inCode.Frame(64 * 60);
    std::vector<std::string> a = RunLines(fromData), b = RunLines(inCode);
    EXPECT_GT(a.size(), 100u);
    EXPECT_FALSE(fromData.trace.Of("state", "what=crash").empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(ValidateRunScene(fromData.scene), "");
}

TEST(SceneData, UnusableValuesAreRefusedAtLoadNamingThePlace) {
    const std::string text = engine::JsonDocument::ReadText(kRunFile, kRunFile);
    struct Case {
        const char* name;
        std::string from, to; // a text replacement that spoils the data
        const char* message;
    };
    auto themesStart = text.find("\"colorPackages\": [");
    ASSERT_NE(themesStart, std::string::npos);
    auto themesEnd = text.find("\"encouragingString\"", themesStart);
    std::string themes = text.substr(themesStart, themesEnd - themesStart);
    const std::vector<Case> cases = {
        {"no themes", themes, "\"colorPackages\": [],\n          ", "colorPackages"},
        {"no texts", "\"encouragingString\": [", "\"encouragingString\": [], \"x\": [",
         "encouragingString"},
        {"no effects", "\"particles\": [", "\"particles\": [], \"y\": [", "particles"},
        {"no speed", "\"obstacleSpeed\": 5", "\"obstacleSpeed\": 0", "obstacleSpeed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string spoiled = text;
        auto at = spoiled.find(c.from);
        ASSERT_NE(at, std::string::npos);
        spoiled.replace(at, c.from.size(), c.to);
        RunScene s;
        try {
            LoadRunData(s, spoiled);
            ADD_FAILURE() << "loaded";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("run.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace game
