#include "menus/menu_scene.h"

#include "menus/custom_button.h"
#include "menus/menu_controller.h"
#include "platform/core/physics.h"
#include "platform/view/label.h"
#include "platform/view/material.h"
#include "platform/view/mesh_renderer.h"
#include "run/game_controller.h"

#include <string>
#include <utility>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec3;

// Depths in front of the UI camera (it looks along +z from z = -10): nearer covers farther, and
// a tap's ray meets the nearest collider first.
constexpr float kVeilZ = -4;
constexpr float kStartAreaZ = -5;
constexpr float kButtonZ = -6;
constexpr float kAnchorZ = -6.5f; // the settings button, in front of the column folded behind it

const Color kWhite{1, 1, 1, 1};
const Color kPlate{0.118f, 0.125f, 0.157f, 1};
const Color kVeil{0, 0, 0, 0.6f};
const Color kLockedLevel{0.42f, 0.43f, 0.47f, 1};
const Color kHighlight{1, 1, 1, 1};
constexpr float kButtonBorder = 0.08f;

struct Builder {
    engine::Scene& scene;
    GameController& gc;
    MenuController& menu;

    Object& Group(std::string name, Object* parent, Vec3 position) {
        Object& o = scene.Create(std::move(name), parent);
        o.SetLocalPosition(position);
        return o;
    }

    Object& Sprite(std::string name, Object* parent, Vec3 position, Vec3 scale, Color color) {
        Object& o = Group(std::move(name), parent, position);
        o.SetLocalScale(scale);
        auto material = std::make_shared<engine::Material>(o.Name());
        material->SetColor(color);
        o.Add<engine::MeshRenderer>(engine::MeshKind::Sprite, material, engine::RenderPass::Ui);
        return o;
    }

    Object& Text(std::string name, Object* parent, Vec3 position, std::string text, float size) {
        Object& o = Group(std::move(name), parent, position);
        o.Add<engine::Label>(std::move(text), size, kWhite);
        return o;
    }

    // A full-screen dark veil: white text over it keeps its contrast over any picture.
    Object& Veil(Object* parent, float height = 16) {
        return Sprite("Veil", parent, {0, 0, kVeilZ}, {12, height, 1}, kVeil);
    }

    // A label on a dark plate of its own.
    Object& PlatedText(std::string name, Object* parent, Vec3 position, Vec3 plate,
                       std::string text, float size) {
        Object& o = Sprite(std::move(name), parent, position, plate, kPlate);
        Object& label = Text("Text", &o, {0, 0, -0.02f}, std::move(text), size);
        label.SetLocalScale({1 / plate.x, 1 / plate.y, 1}); // text keeps its size on the plate
        return label;
    }

    // A button: a frame tinted with the theme's obstacle colour, a dark plate inside it and a
    // caption on the plate. Its collider is the frame.
    Object& Button(std::string name, Object* parent, Vec3 position, float width, float height,
                   std::string caption, float captionSize, engine::ButtonBinding action) {
        Object& b = Group(std::move(name), parent, position);
        b.SetTag("Button");
        engine::Collider::AddBox(b, {}, {width, height, 0.2f});
        b.Add<CustomButton>().myTapEvent.push_back(std::move(action));
        Object& frame = Sprite("Frame", &b, {}, {width, height, 1}, gc.obstacleColor);
        gc.menuBtnSprites.push_back(frame.handle());
        Sprite("Plate", &b, {0, 0, -0.02f},
               {width - 2 * kButtonBorder, height - 2 * kButtonBorder, 1}, kPlate);
        if (!caption.empty()) Text("Caption", &b, {0, 0, -0.04f}, std::move(caption), captionSize);
        return b;
    }
};

engine::ButtonBinding Bind(std::string target, std::string handler, engine::Argument arg = {}) {
    return {engine::ObjectRef(engine::ObjectRef::Base::Scene, std::move(target)),
            std::move(handler), std::move(arg)};
}

engine::ButtonBinding Menu(std::string handler, engine::Argument arg = {}) {
    return Bind("MenuController", std::move(handler), std::move(arg));
}

void TakeRunLabels(Builder& b) {
    // The score label rides on an anchor scaled so that its run place (local y 5.7) is where the
    // run shows it and its menu place (1.7, twice the size) sits above the start text.
    Object& anchor = b.Group("ScoreAnchor", nullptr, {0, 0, 0});
    anchor.SetLocalScale({0.614f, 0.614f, 0.614f});
    if (Object* score = b.gc.scoreLabel.Get()) {
        score->SetParent(&anchor, false);
        score->SetLocalPosition({0, 5.7f, 0});
        if (auto* label = score->Get<engine::Label>()) label->SetSize(label->Size() / 0.614f);
    }
    b.menu.scoreLabel = b.gc.scoreLabel;
    b.menu.progressBarContainer =
        b.gc.trackPercentageBar ? b.gc.trackPercentageBar->Parent() : nullptr;
}

void BuildSettingsColumn(Builder& b, Object& menu) {
    const float x = -1.75f, y = -3.9f;
    Object& settings = b.Button("SettingsBtn", &menu, {x, y, kAnchorZ}, 1.4f, 0.9f, "SETTINGS",
                                0.26f, Menu("ToggleSettings"));
    Object& vibrate = b.Button("VibrateBtn", &menu, {x, y, kButtonZ}, 1.4f, 0.9f, "", 0,
                               Menu("ToggleTapticEnabled"));
    Object& icon = b.Group("Icon", &vibrate, {0, 0, -0.04f});
    Object& off = b.Text("Off", &icon, {}, "VIBRATE\nOFF", 0.24f);
    Object& on = b.Text("On", &icon, {}, "VIBRATE\nON", 0.24f);
    on.SetActive(false);
    Object& shop = b.Button("ShopBtn", &menu, {x, y, kButtonZ}, 1.4f, 0.9f, "BALL\nSHOP", 0.24f,
                            Menu("BallShopBtnPressed"));
    Object& mark = b.Sprite("Exclamation", &shop, {0.62f, 0.38f, -0.06f}, {0.3f, 0.3f, 1}, kPlate);
    b.Text("Mark", &mark, {0, 0, -0.01f}, "!", 0.8f);
    mark.SetActive(false);
    // The privacy button opens the consent screen, which is not part of the menus yet.
    Object& privacy = b.Group("PrivacyBtn", &menu, {x, y, kButtonZ});
    privacy.SetActive(false);
    Object& gdprMark = b.Group("Exclamation", &privacy, {0.62f, 0.38f, -0.06f});
    gdprMark.SetActive(false);
    b.menu.menuBtns = {settings.handle(), vibrate.handle(), shop.handle(), privacy.handle()};
    b.menu.menuBtnsAll = {settings.handle(), vibrate.handle(), shop.handle()};
    b.menu.vibrateSpriteR = icon.handle();
    b.menu.vibrateSprites = {off.handle(), on.handle()};
    b.menu.shopExclamation = mark.handle();
    b.menu.gdprExclamation = gdprMark.handle();
}

void BuildMainMenu(Builder& b) {
    Object& menu = b.Group("StartMenu", nullptr, {});
    b.Veil(&menu);
    b.menu.startMenu = menu.handle();
    b.menu.bestScoreLabel =
        b.Text("BestScoreLabel", &menu, {0, -0.2f, 0}, "BEST: 0", 0.42f).handle();
    b.menu.tapToPlayText =
        b.Text("TapToPlayText", &menu, {0, -1.0f, 0}, "TAP TO PLAY", 0.4f).handle();
    Object& row = b.Group("LevelRow", &menu, {0, -2.75f, 0});
    b.menu.levelSelection = row.handle();
    b.menu.levelSelectionLabel =
        b.PlatedText("LevelLabel", &row, {0.1f, 0, kButtonZ}, {1.9f, 0.9f, 1}, "LEVEL 1", 0.36f)
            .handle();
    b.menu.menu_levelSelectionButton =
        b.Button("LevelSelectionBtn", &row, {1.75f, 0, kButtonZ}, 1.3f, 0.9f, "LEVELS", 0.28f,
                 Menu("ToggleLevelSelection"))
            .handle();
    Object& mode = b.Button("GameModeBtn", &menu, {0.95f, -3.9f, kButtonZ}, 2.9f, 0.9f, "", 0,
                            Menu("ToggleGameMode"));
    b.menu.gameModeBtn = mode.handle();
    b.menu.gameModeStrings = {"MODE: LEVELS", "MODE: ENDLESS"};
    b.menu.gameModeButtonLabel =
        b.Text("Caption", &mode, {0, 0, -0.04f}, b.menu.gameModeStrings[0], 0.3f).handle();
    BuildSettingsColumn(b, menu);
    // The start area: most of the screen above the menu's buttons.
    Object& start = b.Group("StartGameCollider", nullptr, {0, 0.75f, kStartAreaZ});
    start.SetTag("Button");
    engine::Collider::AddBox(start, {}, {5, 5.5f, 0.2f});
    start.Add<CustomButton>().myTapEvent.push_back(Bind("GameController", "StartNewGame"));
    b.menu.startGameCollider = start.handle();
}

void BuildFinishBanner(Builder& b) {
    Object& banner = b.Group("FinishScreen", nullptr, {0, 1.0f, 0});
    b.Veil(&banner, 2.6f);
    b.menu.finish_levelXLabel =
        b.Text("LevelXLabel", &banner, {0, 0.5f, 0}, "LEVEL 1", 0.8f).handle();
    b.menu.finish_completeLabel =
        b.Text("CompleteLabel", &banner, {0, -0.5f, 0}, "COMPLETED!", 0.6f).handle();
    banner.SetActive(false);
    b.menu.finishScreen = banner.handle();
}

void BuildSecondChance(Builder& b, Object& screen) {
    // The code scales the panel to (2, 1.8, 1); its parts are sized for that.
    Object& panel = b.Group("SecondChance", &screen, {0, -0.3f, kButtonZ});
    panel.SetTag("Button");
    engine::Collider::AddBox(panel, {}, {1.4f, 0.8f, 0.1f});
    panel.Add<CustomButton>().myTapEvent.push_back(Menu("ReviveButtonPressed"));
    Object& bg = b.Sprite("Background", &panel, {}, {1.4f, 0.8f, 1}, kPlate);
    b.Sprite("Plate", &panel, {0, 0, -0.02f}, {1.3f, 0.7f, 1}, kPlate);
    b.Text("Title", &panel, {0, 0.15f, -0.04f}, "SECOND CHANCE?", 0.13f);
    b.menu.gameOver_countDownLabel =
        b.Text("CountDown", &panel, {0, -0.15f, -0.04f}, "3", 0.22f).handle();
    panel.SetActive(false);
    b.menu.gameOver_secondChance = panel.handle();
    b.menu.gameOver_secondChanceBG = bg.handle();
}

void BuildGameOverScreen(Builder& b) {
    Object& screen = b.Group("GameOverScreen", nullptr, {-20, 0, 0});
    b.Veil(&screen);
    b.Text("Title", &screen, {0, 2.6f, 0}, "GAME OVER", 0.8f);
    if (Object* result = b.gc.gameOverPercentageLabel.Get()) {
        result->SetParent(&screen, false);
        result->SetLocalPosition({0, 1.5f, 0});
        if (auto* label = result->Get<engine::Label>()) label->SetSize(0.5f);
    }
    BuildSecondChance(b, screen);
    b.menu.gameOver_newGame = b.Button("NewGameBtn", &screen, {0, -15, kButtonZ}, 2.8f, 1.0f,
                                       "NEW GAME", 0.4f, Bind("GameController", "GameOver"))
                                  .handle();
    screen.SetActive(false);
    b.menu.gameOver_screen = screen.handle();
}

void BuildLevelButtons(Builder& b, Object& grid) {
    constexpr int kColumns = 4;
    constexpr float kSpacing = 1.2f, kSide = 1.0f;
    for (int i = 0; i < MenuController::kLevelsPerPage; ++i) {
        float x = (static_cast<float>(i % kColumns) - 1.5f) * kSpacing;
        float y = (2.0f - static_cast<float>(i / kColumns)) * kSpacing;
        std::string name = "Level" + std::to_string(i + 1);
        Object& button = b.Group(name, &grid, {x, y, kButtonZ});
        button.SetTag("Button");
        engine::Collider::AddBox(button, {}, {kSide, kSide, 0.2f});
        button.Add<CustomButton>().myTapEvent.push_back(Menu("SelectLevel", i + 1));
        Object& bg = b.Sprite("Background", &button, {}, {kSide, kSide, 1}, kLockedLevel);
        b.Sprite("Plate", &button, {0, 0, -0.02f}, {0.78f, 0.78f, 1}, kPlate);
        Object& number = b.Text("Number", &button, {0, 0, -0.04f}, std::to_string(i + 1), 0.42f);
        Object& lock = b.Text("Lock", &button, {0, 0, -0.04f}, "LOCKED", 0.17f);
        lock.SetActive(false);
        b.menu.levelSelectionButtonBGs.push_back(bg.handle());
        b.menu.levelSelectionButtonNumbers.push_back(number.handle());
        b.menu.levelSelectionButtonLocks.push_back(lock.handle());
    }
}

void BuildLevelSelection(Builder& b) {
    Object& screen = b.Group("LevelSelectionScreen", nullptr, {25, 0, 0});
    Object& backdrop = b.Sprite("Backdrop", &screen, {0, 0, kVeilZ}, {12, 16, 1}, kWhite);
    b.gc.levelSelectionButtonBG = backdrop.handle();
    b.PlatedText("Title", &screen, {0, 3.75f, kButtonZ}, {4.8f, 0.8f, 1}, "SELECT LEVEL", 0.4f);
    Object& grid = b.Group("Grid", &screen, {0, 0.2f, 0});
    b.menu.levelSelectionHighlight =
        b.Sprite("Highlight", &grid, {0, 0, kButtonZ}, {1.16f, 1.16f, 1}, kHighlight).handle();
    BuildLevelButtons(b, grid);
    b.menu.levelSelectionButtonColors = {b.gc.obstacleColor, kLockedLevel};
    b.menu.leftSelector = b.Button("PreviousPage", &screen, {-1.8f, -3.75f, kButtonZ}, 1.0f, 0.9f,
                                   "<", 0.5f, Menu("LevelChangeBtnPressed", false))
                              .handle();
    b.menu.rightSelector = b.Button("NextPage", &screen, {1.8f, -3.75f, kButtonZ}, 1.0f, 0.9f, ">",
                                    0.5f, Menu("LevelChangeBtnPressed", true))
                               .handle();
    b.Button("Back", &screen, {0, -3.75f, kButtonZ}, 1.8f, 0.9f, "BACK", 0.34f,
             Menu("ToggleLevelSelection"));
    screen.SetActive(false);
    b.menu.levelSelectionGO = screen.handle();
}

// The shop's screen: its frame and the ways in and out. The balls themselves are the shop's.
void BuildShopFrame(Builder& b) {
    Object& shop = b.Group("BallShop", nullptr, {-25, 0, 0});
    b.Veil(&shop);
    b.PlatedText("Title", &shop, {0, 3.75f, kButtonZ}, {4.8f, 0.8f, 1}, "BALL SHOP", 0.4f);
    b.menu.gemCountLabel =
        b.PlatedText("GemCount", &shop, {0, 2.8f, kButtonZ}, {2.4f, 0.7f, 1}, "X 0", 0.34f)
            .handle();
    Object& soon = b.Button("ComingSoon", &shop, {0, 0, kButtonZ}, 3.2f, 0.9f, "COMING SOON", 0.3f,
                            Menu("DisableComingSoon"));
    b.menu.comingSoonText = soon.handle();
    b.Button("Back", &shop, {0, -3.75f, kButtonZ}, 1.8f, 0.9f, "BACK", 0.34f,
             Menu("BallShopBtnPressed"));
    shop.SetActive(false);
    b.menu.ballShopGO = shop.handle();
}

} // namespace

void BuildMenuScene(engine::Scene& scene) {
    Object* controller = scene.Find("GameController");
    GameController* gc = controller ? controller->Get<GameController>() : nullptr;
    if (!gc) return; // the menus need the run's scene
    scene.BeginLoad();
    Object& menuObject = scene.Create("MenuController");
    auto& menu = menuObject.Add<MenuController>();
    menu.uiCam = gc->uiCam;
    menu.tapticEnabled = false; // so that a saved choice comes back as it was left
    Builder b{scene, *gc, menu};
    TakeRunLabels(b);
    BuildMainMenu(b);
    BuildFinishBanner(b);
    BuildGameOverScreen(b);
    BuildLevelSelection(b);
    BuildShopFrame(b);
    scene.EndLoad();
}

} // namespace game
