// The menus' scene data: the shipped file loads and wires the controller; a broken one stops the
// load with one message naming the file, the place and what is wrong. And the saved-state wipe
// the command line reaches.
#include "menu_fixture.h"
#include "menus/clear_saved_state.h"
#include "menus/custom_button.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace game::menutest {
namespace {

using nlohmann::json;

// Parses the file anew on each call, so a test can alter its copy without touching another test's.
json ShippedMenus() {
    std::string file = std::string(GAME_ASSETS_DIR) + "/scene/menus.json";
    return json::parse(engine::JsonDocument::ReadText(file, file));
}

// Returns a reference into `doc`, so edits through it change the document that is then loaded. The
// controller is expected to be the first component of its object. A missing object throws, as
// there is nothing to refer to.
json& Controller(json& doc) {
    for (json& o : doc["objects"]) {
        if (o["name"] == "MenuController") return o["components"][0];
    }
    throw std::logic_error("no MenuController in the menus' data");
}

// Loads `doc` as the menus with the shipped run and shop; the load error's message, or "" when
// it loads.
std::string LoadError(const json& doc) {
    engine::log::SetEchoToStderr(false);
    test::GameScene s;
    std::vector<engine::SceneSource> files = test::GameScene::ShippedFiles(test::ShippedAssets());
    for (engine::SceneSource& file : files) {
        // Only the text is swapped; the source keeps its name, so the load error still names
        // menus.json.
        if (file.name.ends_with("/menus.json")) file.text = doc.dump();
    }
    // Only a LoadError becomes a message. Any other exception leaves the function and fails the
    // test, so a broken file cannot pass by failing in some other way.
    try {
        s.LoadFiles(files);
    } catch (const engine::LoadError& e) {
        return e.what();
    }
    return "";
}

TEST(MenuData, ShippedFileLoadsAndWiresTheController) {
    MenuScene s;
    MenuController& m = s.menu();
    // An ASSERT, because the entries below index up to 8 and would run past a shorter list.
    ASSERT_EQ(m.menuBtns.size(), 9u);
    // Each entry of the column by name and the handler it calls (entry 3, privacy, is checked
    // with the consent screen).
    struct Entry {
        size_t index;
        const char *name, *target, *handler;
    };
    const Entry kEntries[] = {{1, "SoundBtn", "SoundSettings", "ToggleSound"},
                              {2, "MusicBtn", "SoundSettings", "ToggleMusic"},
                              {4, "VibrateBtn", "MenuController", "ToggleTapticEnabled"},
                              {5, "ShopBtn", "MenuController", "BallShopBtnPressed"},
                              {6, "RateBtn", "MenuController", "RateBtnPressed"},
                              {7, "ShareBtn", "MenuController", "ShareBtnPressed"},
                              {8, "LeaderboardsBtn", "MenuController", "ShowLeaderboards"}};
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        engine::Object* entry = m.menuBtns[e.index].Get();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Name(), e.name);
        auto* bound = entry->Get<CustomButton>();
        ASSERT_NE(bound, nullptr);
        // Exactly one event: a second one would make a single tap call another handler as well.
        ASSERT_EQ(bound->myTapEvent.size(), 1u);
        EXPECT_EQ(bound->myTapEvent[0].handler, e.handler);
        EXPECT_EQ(bound->myTapEvent[0].target.Path(), e.target);
    }
    EXPECT_EQ(m.levelSelectionButtonBGs.size(), 20u);
    EXPECT_FALSE(m.tapticEnabled) << "the shipped switch starts off";
    EXPECT_EQ(m.gameModeStrings, (std::vector<std::string>{"MODE: LEVELS", "MODE: ENDLESS"}));
    // The last button, index 19, carries the number 20.
    EXPECT_EQ(s.TextOf(m.levelSelectionButtonNumbers[19]), "20");
    auto* button = s.Find("LevelSelectionScreen/Grid/Level7").Get<CustomButton>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->myTapEvent.size(), 1u);
    EXPECT_EQ(button->myTapEvent[0].handler, "SelectLevel");
    // Each button passes its level as an int. If the data held another type, std::get would throw
    // and the test would fail.
    EXPECT_EQ(std::get<int>(button->myTapEvent[0].argument), 7);
    EXPECT_EQ(s.scene.Find("ClearSavedState"), nullptr) << "never part of the shipped scene";
}

struct BrokenCase {
    // Shown in the trace of a failing case only; nothing is compared with it.
    const char* what;
    // Changes the parsed document in place.
    std::function<void(json&)> breakIt;
    const char* message; // a part of the one-line message
};

// The parameter is an index into Broken(), and the test names end in it, so a case inserted in the
// middle renumbers those after it.
class BrokenMenus : public ::testing::TestWithParam<int> {};

// Each case breaks one thing in an otherwise good file, so the message can only be about that.
// Messages with /objects/0/components/0 rely on MenuController being the first object in the
// shipped file; moving it there means changing them too.
std::vector<BrokenCase> Broken() {
    return {
        {"too few settings entries",
         [](json& d) {
             json& entries = Controller(d)["menuBtns"];
             // Keeps entries 0 to 2, one fewer than the four the loader asks for, which is the
             // nearest count that fails.
             entries.erase(entries.begin() + 3, entries.end());
         },
         "menus.json: /objects/0/components/0/menuBtns: needs at least 4 entries"},
        {"a label that is none",
         [](json& d) { Controller(d)["bestScoreLabel"] = "StartMenu/LevelRow/LevelLabel"; },
         "/objects/0/components/0/bestScoreLabel: object \"StartMenu/LevelRow/LevelLabel\" has no "
         "Label"},
        {"a level background without a sprite",
         [](json& d) { Controller(d)["levelSelectionButtonBGs"][4] = "StartMenu"; },
         "/levelSelectionButtonBGs/4: object \"StartMenu\" has no MeshRenderer"},
        {"nineteen level buttons",
         [](json& d) { Controller(d)["levelSelectionButtonLocks"].erase(0); },
         "levelSelectionButtonLocks: needs exactly 20 entries"},
        {"one game mode", [](json& d) { Controller(d)["gameModeStrings"] = {"LEVELS"}; },
         "gameModeStrings: needs exactly 2 texts"},
        {"a missing screen", [](json& d) { Controller(d).erase("gameOver_screen"); },
         "gameOver_screen"},
        {"an object that is not there",
         [](json& d) { Controller(d)["finishScreen"] = "NoSuchScreen"; },
         "no object \"NoSuchScreen\""},
        {"a handler that is not there",
         [](json& d) {
             // The start area is found by name, and its second component holds the tap event. If
             // nothing matched, the document would stay whole, the load would succeed, and the
             // case would fail on the empty message.
             for (json& o : d["objects"])
                 if (o["name"] == "StartGameCollider")
                     o["components"][1]["myTapEvent"][0]["handler"] = "StartNewGaem";
         },
         "unknown handler \"StartNewGaem\" on \"GameController\""},
        {"a misspelt field", [](json& d) { Controller(d)["tapticEnable"] = true; }, "tapticEnable"},
    };
}

TEST_P(BrokenMenus, StopTheLoadWithOneClearMessage) {
    // A copy, not a reference: Broken() returns a temporary vector that is gone after this
    // statement, and a reference to its element would dangle.
    const BrokenCase c = Broken()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    json doc = ShippedMenus();
    c.breakIt(doc);
    std::string message = LoadError(doc);
    // Only a part is matched, so the rest of the wording may change. A load that succeeds gives an
    // empty message and fails here, since no case expects an empty text.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
}

// The range ends before the size of the list, so indexes stay valid and a case added to Broken()
// is run without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenMenus,
                         ::testing::Range(0, static_cast<int>(Broken().size())));

// The wipe runs before anything loads, so the run starts from the defaults and nothing it had
// loaded can be saved back.
TEST(ClearSavedStateWipe, BeforeTheLoadTheRunStartsFromDefaults) {
    // The saved values all differ from the defaults checked below, so any that outlived the wipe
    // would show.
    auto store = engine::Store::InMemory();
    store->Set(keys::CurrentLevel, 9);
    store->Set(keys::MaxLevelReached, 9);
    store->Set(keys::BestScore, 500);
    store->Set(keys::TapticEnabled, 1);
    test::GameSceneOptions options;
    options.store = std::move(store);
    // Building the scene installs the store but loads nothing yet; Load comes later, which leaves
    // room for the wipe in between.
    test::GameScene game(std::move(options));
    engine::Scene& scene = game.scene;
    std::vector<std::string> lines;
    // Listens during the wipe only. It is removed before the load, so the comparison below sees
    // the wipe's one line and no log output from loading.
    int listener = engine::log::AddListener([&](std::string_view l) { lines.emplace_back(l); });
    ClearSavedState::WipeBeforeLoad(scene);
    engine::log::RemoveListener(listener);
    EXPECT_FALSE(SavedState(scene).Contains("CurrentLevel"));
    EXPECT_EQ(lines, (std::vector<std::string>{"ClearSavedState: deleted all saved state"}));
    game.Load();
    game.Frames(1);
    EXPECT_EQ(GameController::gameCInstance->currentLevel, 1);
    EXPECT_EQ(GameController::gameCInstance->bestScore, 0);
    EXPECT_FALSE(MenuController::menuCInstance->tapticEnabled);
    // The fallback of -1 tells a missing key from a saved 0: had the load or the first frame
    // written the default score, this would read 0.
    EXPECT_EQ(SavedState(scene).Get(keys::BestScore, -1), -1) << "nothing loaded was saved back";
}

} // namespace
} // namespace game::menutest
