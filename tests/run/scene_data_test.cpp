// The run's scene data: assets/scene/run.json loads through the scene loader with the shop's and
// the menus' files it refers to, plays rounds through the menus' controls, and bad values are
// refused at load.
#include "run_fixture.h"

#include "effects/rotate.h"
#include "effects/trail_script.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "run/player.h"
#include "run/run_validation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game {
namespace {

using runtest::RunScene;

std::string Shipped(const std::string& name) {
    std::string file = std::string(GAME_ASSETS_DIR) + "/scene/" + name;
    return engine::JsonDocument::ReadText(file, file);
}

void Record(RunScene& s) {
    s.scene.SetTrace(&s.trace);
    s.scene.SetObserver(&s.trace);
}

// `runText` as run.json, with the shipped shop and menus, in the manifest's order.
void LoadRunData(RunScene& s, const std::string& runText) {
    Record(s);
    s.LoadFiles({{"run.json", runText},
                 {"shop.json", Shipped("shop.json")},
                 {"menus.json", Shipped("menus.json")},
                 {"services.json", Shipped("services.json")},
                 {"consent.json", Shipped("consent.json")},
                 {"sound.json", Shipped("sound.json")}});
}

// Rounds started by the start area's button, crashes given up by the new-game control's, the
// bot's taps: the shipped scene plays them, and its run passes the run's checks.
TEST(SceneData, TheRunsDataPlaysRoundsThroughTheMenusControls) {
    RunOptions options;
    options.start = options.autoplay = true;
    options.autoplayMiss = 0.1;
    options.seed = 3;
    RunScene s(3);
    LoadRunData(s, Shipped("run.json"));
    ASSERT_EQ(ConfigureRun(s.scene, options), "");
    s.Frame(64 * 60);
    EXPECT_GT(s.trace.lines.size(), 100u);
    EXPECT_FALSE(s.trace.Of("state", "what=crash").empty());
    EXPECT_FALSE(s.trace.Of("tap").empty());
    EXPECT_FALSE(s.trace.Of("button", "handler=StartNewGame").empty());
    EXPECT_FALSE(s.trace.Of("button", "handler=GameOver").empty());
    EXPECT_EQ(ValidateRunScene(s.scene), "");
}

// The run controller holds the menus' objects: its score and result labels, the level-selection
// backdrop and the theme-tinted frame of every menu button; the scene's starting ball is wired
// to its spin and carries its trail.
TEST(SceneData, TheRunsDataWiresTheMenusAndTheBall) {
    RunScene s;
    LoadRunData(s, Shipped("run.json"));
    auto paths = [](const std::vector<engine::Handle>& handles) {
        std::vector<std::string> out;
        for (engine::Handle h : handles)
            out.push_back(h ? h->Parent()->Name() + "/" + h->Name() : "<none>");
        std::sort(out.begin(), out.end());
        return out;
    };
    auto rootName = [](const engine::Object& o) {
        const engine::Object* root = &o;
        while (root->Parent())
            root = root->Parent();
        return root->Name();
    };
    std::vector<engine::Handle> buttonFrames;
    for (engine::Object* o : s.scene.Objects()) {
        if (o->Name() == "Frame" && o->Parent() && o->Parent()->CompareTag("Button"))
            buttonFrames.push_back(o->handle());
        // The shop's progress fills, the items' and the popup's.
        if (o->Name() == "Fill" && o->Parent() && o->Parent()->Name() == "Bar" &&
            rootName(*o) == "BallShop")
            buttonFrames.push_back(o->handle());
    }
    GameController& gc = s.gc();
    EXPECT_EQ(gc.scoreLabel.Get(), s.scene.Find("ScoreAnchor/ScoreLabel"));
    EXPECT_EQ(gc.gameOverPercentageLabel.Get(), s.scene.Find("GameOverScreen/ResultLabel"));
    EXPECT_EQ(gc.levelSelectionButtonBG.Get(), s.scene.Find("LevelSelectionScreen/Backdrop"));
    // Every button's frame and the shop's progress fills take the theme colour, and so do the
    // frames of the services' rating card and leaderboard boards.
    std::vector<std::string> expected = paths(buttonFrames);
    for (const char* frame : {"Card/Frame", "Board1/Frame", "Board2/Frame", "Board3/Frame"})
        expected.push_back(frame);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths(gc.menuBtnSprites), expected);
    EXPECT_FALSE(gc.menuBtnSprites.empty());
    EXPECT_EQ(s.scene.Find("ScoreLabel"), nullptr);
    EXPECT_EQ(s.scene.Find("GameOverPercentageLabel"), nullptr);

    engine::Object& ball = *s.scene.Find("Ball");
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
