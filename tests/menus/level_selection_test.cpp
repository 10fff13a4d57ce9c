// Level selection: pages of twenty, open and locked buttons, the selectors, the highlight, and
// picking a level.
#include "menu_fixture.h"
#include "services/saved_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace game::menutest {
namespace {

// Both values go into the store before the scene takes it over, so the controllers find them while
// loading. The first frame shows the menu, and the half second after it (32 frames of 1/64 s) lets
// the menu settle.
std::unique_ptr<MenuScene> WithProgress(int current, int highest) {
    auto store = engine::Store::InMemory();
    store->Set(keys::CurrentLevel, current);
    store->Set(keys::MaxLevelReached, highest);
    auto s = std::make_unique<MenuScene>(std::move(store));
    s->Frames(1);
    s->Seconds(0.5);
    return s;
}

// What a page shows: the open buttons' numbers, in order, with no gap before the locks.
struct PageView {
    // Counted from zero: page 1 holds levels 21 to 40.
    int page = 0;
    int open = 0;
    int firstNumber = 0;
    bool left = false, right = false;
    int highlight = -1; // the button under the highlight, -1 when hidden
};

// Reads the page off the scene's objects and checks it on the way: each button must show either
// its number or its lock, not both or neither. These are EXPECTs, so a bad button is reported and
// the rest are still read.
PageView Look(MenuScene& s) {
    MenuController& m = s.menu();
    PageView v;
    v.page = m.currentLevelSelectionPage;
    for (size_t i = 0; i < m.levelSelectionButtonBGs.size(); ++i) {
        bool numbered = MenuScene::Active(m.levelSelectionButtonNumbers[i]);
        bool locked = MenuScene::Active(m.levelSelectionButtonLocks[i]);
        EXPECT_NE(numbered, locked) << "button " << i;
        if (!numbered) continue;
        // Until the first lock, the count of open buttons equals the index. If button 5 were
        // locked and button 6 open, this would compare 6 with 5 and fail.
        EXPECT_EQ(static_cast<int>(i), v.open) << "an open level after a locked one";
        ++v.open;
        // Numbers run on across pages: button 4 on page 1 must read 1 * 20 + 4 + 1 = 25.
        EXPECT_EQ(s.TextOf(m.levelSelectionButtonNumbers[i]),
                  std::to_string(v.page * 20 + static_cast<int>(i) + 1));
    }
    // Open buttons start at index 0, so button 0 has the lowest number. With nothing open the
    // field stays 0, as the case with page 2 expects.
    if (v.open > 0) v.firstNumber = std::stoi(s.TextOf(m.levelSelectionButtonNumbers[0]));
    v.left = MenuScene::Active(m.leftSelector);
    v.right = MenuScene::Active(m.rightSelector);
    // The highlight is matched to a button by place. Only x and y count, so it may lie at another
    // depth. A visible highlight that is over no button also leaves -1.
    if (MenuScene::Active(m.levelSelectionHighlight)) {
        engine::Vec3 h = m.levelSelectionHighlight->Position();
        for (size_t i = 0; i < m.levelSelectionButtonBGs.size(); ++i) {
            engine::Vec3 b = m.levelSelectionButtonBGs[i]->Position();
            if (std::abs(b.x - h.x) < 1e-4f && std::abs(b.y - h.y) < 1e-4f)
                v.highlight = static_cast<int>(i);
        }
    }
    return v;
}

struct PageCase {
    int highest, current;
    int pagesUp; // next-page taps after opening
    PageView expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the text for a failing case, so it
// has to stay in the namespace of PageCase.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << "highest " << c.highest << ", current " << c.current << ", " << c.pagesUp << " up";
}

class LevelPages : public ::testing::TestWithParam<PageCase> {};

// Opening goes to the page of the current level: 61 gives page (61 - 1) / 20 = 3 and highlight 60
// % 20 = 0. The right selector shows only while the highest level lies beyond the page: 100 is
// past 80, but 40 is not past 40. No frame runs before Look, so the calls themselves must set all
// of this.
TEST_P(LevelPages, ShowOpenLevelsUpToTheHighestReached) {
    const PageCase& c = GetParam();
    auto s = WithProgress(c.current, c.highest);
    s->menu().ToggleLevelSelection();
    // The handler is called directly, so a case can step past the last page even though the right
    // selector is hidden there.
    for (int i = 0; i < c.pagesUp; ++i)
        s->menu().LevelChangeBtnPressed(true);
    PageView v = Look(*s);
    EXPECT_EQ(v.page, c.expected.page);
    EXPECT_EQ(v.open, c.expected.open);
    EXPECT_EQ(v.firstNumber, c.expected.firstNumber);
    EXPECT_EQ(v.left, c.expected.left);
    EXPECT_EQ(v.right, c.expected.right);
    EXPECT_EQ(v.highlight, c.expected.highlight);
}

// {highest, current, pages up, {page, open, first number, left, right, highlight}}
INSTANTIATE_TEST_SUITE_P(HighestLevel, LevelPages,
                         ::testing::Values(PageCase{1, 1, 0, {0, 1, 1, false, false, 0}},
                                           PageCase{20, 20, 0, {0, 20, 1, false, false, 19}},
                                           PageCase{21, 1, 0, {0, 20, 1, false, true, 0}},
                                           PageCase{21, 21, 0, {1, 1, 21, true, false, 0}},
                                           PageCase{21, 20, 1, {1, 1, 21, true, false, -1}},
                                           PageCase{40, 40, 0, {1, 20, 21, true, false, 19}},
                                           PageCase{40, 3, 0, {0, 20, 1, false, true, 2}},
                                           PageCase{100, 100, 0, {4, 20, 81, true, false, 19}},
                                           PageCase{100, 61, 0, {3, 20, 61, true, true, 0}},
                                           // A page past the highest level shows nothing open.
                                           PageCase{25, 25, 1, {2, 0, 0, true, false, -1}}));

// Level 3 is on page 0, so there is no earlier page to go to, and the label must still name the
// current level.
TEST(LevelSelection, PreviousOnTheFirstPageStaysThereAndRefreshesTheRow) {
    auto s = WithProgress(3, 30);
    MenuController& m = s->menu();
    m.ToggleLevelSelection();
    m.LevelChangeBtnPressed(false);
    EXPECT_EQ(m.currentLevelSelectionPage, 0);
    EXPECT_EQ(s->TextOf(m.levelSelectionLabel), "LEVEL 3");
}

TEST(LevelSelection, LockedLevelChangesNothing) {
    auto s = WithProgress(3, 5);
    MenuController& m = s->menu();
    m.ToggleLevelSelection();
    // Tap works through the object's place on the screen, so the screen has to finish coming in
    // first.
    s->Seconds(1);
    s->Tap("LevelSelectionScreen/Grid/Level9");
    EXPECT_EQ(s->gc().currentLevel, 3);
    // Highlight 2 is level 3, as buttons count from zero.
    EXPECT_EQ(Look(*s).highlight, 2);
}

// A pick makes the level current at once and repaints the track behind the screen; the main
// menu's row names it once the screen is closed.
TEST(LevelSelection, PickingAnOpenLevelMakesItCurrent) {
    auto s = WithProgress(3, 30);
    MenuController& m = s->menu();
    m.ToggleLevelSelection();
    s->Seconds(1);
    EXPECT_FALSE(MenuScene::Active(m.startMenu));
    // The level screen is viewed with the camera at x 25, the main menu with it at 0.
    EXPECT_NEAR(m.mainCam->LocalPosition().x, 25, 1e-4);
    s->Tap("LevelSelectionScreen/Grid/Level2");
    EXPECT_EQ(s->gc().currentLevel, 2);
    // Level 2 takes the color package at index 1, one below its number.
    EXPECT_EQ(s->gc().obstacleColor, s->gc().colorPackages[1].obstacleColor);
    EXPECT_EQ(m.levelSelectionButtonColors[0], s->gc().colorPackages[1].obstacleColor);
    EXPECT_EQ(Look(*s).highlight, 1);
    EXPECT_FALSE(s->gc().obstacleList.empty()) << "the track is laid out again";
    s->Tap("LevelSelectionScreen/NextPage");
    // The grid's objects keep their first-page names, so Level5 on page 1 stands for 20 + 5 = 25,
    // which is open because 30 was reached.
    s->Tap("LevelSelectionScreen/Grid/Level5");
    EXPECT_EQ(s->gc().currentLevel, 25);
    s->Tap("LevelSelectionScreen/Back");
    s->Seconds(1);
    // -1 marks the screen as closed; an open page is 0 or more.
    EXPECT_EQ(m.currentLevelSelectionPage, -1);
    EXPECT_FALSE(MenuScene::Active(m.levelSelectionGO));
    EXPECT_TRUE(MenuScene::Active(m.startMenu));
    EXPECT_NEAR(m.mainCam->LocalPosition().x, 0, 1e-4);
    EXPECT_EQ(s->TextOf(m.levelSelectionLabel), "LEVEL 25");
}

} // namespace
} // namespace game::menutest
