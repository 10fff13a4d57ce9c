// The run's scene data: assets/scene/run.json loads through the scene loader with the shop's and
// the menus' files it refers to, plays exactly the track and the rounds the whole scene in code
// plays, and bad values are refused at load.
#include "run_fixture.h"

#include "effects/rotate.h"
#include "effects/trail_script.h"
#include "menus/menu_scene.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "run/player.h"
#include "run/run_validation.h"

#include "services/game_components.h"

#include <gtest/gtest.h>

#include <regex>

namespace game {
namespace {

using runtest::RunScene;

std::string Shipped(const std::string& name) {
    std::string file = std::string(GAME_ASSETS_DIR) + "/scene/" + name;
    return engine::JsonDocument::ReadText(file, file);
}

engine::ComponentRegistry Registry() {
    engine::ComponentRegistry registry;
    RegisterGameComponents(registry);
    return registry;
}

void Record(RunScene& s) {
    s.scene.SetTrace(&s.trace);
    s.scene.SetObserver(&s.trace);
}

// `runText` as run.json, with the shipped shop and menus, in the manifest's order.
void LoadRunData(RunScene& s, const std::string& runText) {
    Record(s);
    engine::ComponentRegistry registry = Registry();
    engine::SceneLoader(s.scene, registry)
        .Load({{"run.json", runText},
               {"shop.json", Shipped("shop.json")},
               {"menus.json", Shipped("menus.json")},
               {"services.json", Shipped("services.json")}});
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
                   line.starts_with("button ") || std::regex_search(line, kinds);
        if (run) out.push_back(std::regex_replace(line, id, ""));
    }
    return out;
}

// Rounds started by the start area's button, crashes given up by the new-game control's, the
// bot's taps: the same lines from the data as from the scene in code.
TEST(SceneData, TheRunsDataPlaysAsTheSceneInCode) {
    RunOptions options;
    options.start = options.autoplay = true;
    options.autoplayMiss = 0.1;
    options.seed = 3;
    RunScene fromData(3);
    LoadRunData(fromData, Shipped("run.json"));
    ASSERT_EQ(ConfigureRun(fromData.scene, options), "");
    fromData.Frame(64 * 60);
    RunScene inCode(3);
    Record(inCode);
    BuildRunSceneWithMenus(inCode.scene);
    ASSERT_EQ(ConfigureRun(inCode.scene, options), "");
    inCode.Frame(64 * 60);
    std::vector<std::string> a = RunLines(fromData), b = RunLines(inCode);
    EXPECT_GT(a.size(), 100u);
    EXPECT_FALSE(fromData.trace.Of("state", "what=crash").empty());
    EXPECT_FALSE(fromData.trace.Of("button", "handler=StartNewGame").empty());
    EXPECT_FALSE(fromData.trace.Of("button", "handler=GameOver").empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(ValidateRunScene(fromData.scene), "");
}

// The run controller holds the menus' objects the scene in code hands it, and the scene's
// starting ball is wired to its spin and carries its trail.
TEST(SceneData, TheRunsDataWiresTheMenusAndTheBall) {
    RunScene inCode;
    BuildRunSceneWithMenus(inCode.scene);
    std::vector<engine::Handle> inCodeSprites = inCode.gc().menuBtnSprites;
    RunScene fromData;
    LoadRunData(fromData, Shipped("run.json"));
    auto paths = [](const std::vector<engine::Handle>& handles) {
        std::vector<std::string> out;
        for (engine::Handle h : handles)
            out.push_back(h ? h->Parent()->Name() + "/" + h->Name() : "<none>");
        return out;
    };
    GameController& gc = fromData.gc();
    EXPECT_EQ(gc.scoreLabel.Get(), fromData.scene.Find("ScoreAnchor/ScoreLabel"));
    EXPECT_EQ(gc.gameOverPercentageLabel.Get(), fromData.scene.Find("GameOverScreen/ResultLabel"));
    EXPECT_EQ(gc.levelSelectionButtonBG.Get(),
              fromData.scene.Find("LevelSelectionScreen/Backdrop"));
    // The scene in code holds the menus alone; the data also tints the frames of the services'
    // card and leaderboard screen, listed last.
    std::vector<std::string> menuFrames = paths(gc.menuBtnSprites);
    const std::vector<std::string> overlayFrames{"Card/Frame",   "NotNowBtn/Frame",
                                                 "Board1/Frame", "Board2/Frame",
                                                 "Board3/Frame", "CloseBtn/Frame"};
    ASSERT_GE(menuFrames.size(), overlayFrames.size());
    EXPECT_EQ(std::vector<std::string>(menuFrames.end() - overlayFrames.size(), menuFrames.end()),
              overlayFrames);
    menuFrames.resize(menuFrames.size() - overlayFrames.size());
    EXPECT_EQ(menuFrames, paths(inCodeSprites));
    EXPECT_FALSE(gc.menuBtnSprites.empty());
    EXPECT_EQ(fromData.scene.Find("ScoreLabel"), nullptr);
    EXPECT_EQ(fromData.scene.Find("GameOverPercentageLabel"), nullptr);

    engine::Object& ball = *fromData.scene.Find("Ball");
    EXPECT_EQ(ball.Get<Player>()->rotateScript, ball.Find("Visible")->Get<Rotate>());
    EXPECT_NE(ball.Find("Trail")->Get<TrailScript>(), nullptr);
}

TEST(SceneData, UnusableValuesAreRefusedAtLoadNamingThePlace) {
    const std::string text = Shipped("run.json");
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
