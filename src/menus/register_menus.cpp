/*
 * Turns the scene data of three component types into build functions. Each Parse function works in
 * two stages: it reads and checks the fields first, and returns a function that later adds the
 * component to its object and fills it in. Object references are resolved only in the second
 * stage, from the root object handed to it. For MenuController the tables kRefs and kRefLists
 * drive both stages: ReadRefs walks them to read the data, and MenuRefs::Resolve writes the
 * results through the member pointers they hold.
 */
#include "menus/register_menus.h"

#include "menus/custom_button.h"
#include "menus/menu_controller.h"
#include "menus/sound_settings.h"
#include "platform/data/fields.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/view/label.h"
#include "platform/view/mesh_renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::ComponentBuild;
using engine::Fields;
using engine::Handle;
using engine::Object;
using engine::ObjectRef;

// What a referenced object must carry.
enum class Need : uint8_t { Object, Label, Sprite };

// One row ties a data key to the MenuController field it fills, so a new single reference needs a
// row in kRefs and no further code.
struct RefField {
    const char* key;
    Handle MenuController::*member;
    Need need;
    bool required;
};

struct RefListField {
    const char* key;
    std::vector<Handle> MenuController::*member;
    Need need;
    size_t minimum; // entries at least
    size_t exact;   // entries exactly, 0: any number from `minimum`
};

using M = MenuController;
// Named so that the rows below read as words instead of a bare true or false.
constexpr bool kRequired = true, kOptional = false;

// Rows are read and resolved in this order, so when several references name the wrong kind of
// object, the error is about the first of them here.
const RefField kRefs[] = {
    {"uiCam", &M::uiCam, Need::Object, kOptional},
    {"startMenu", &M::startMenu, Need::Object, kRequired},
    {"scoreLabel", &M::scoreLabel, Need::Label, kRequired},
    {"bestScoreLabel", &M::bestScoreLabel, Need::Label, kRequired},
    {"finishScreen", &M::finishScreen, Need::Object, kRequired},
    {"finish_levelXLabel", &M::finish_levelXLabel, Need::Label, kRequired},
    {"finish_completeLabel", &M::finish_completeLabel, Need::Label, kRequired},
    {"gameOver_screen", &M::gameOver_screen, Need::Object, kRequired},
    {"gameOver_secondChance", &M::gameOver_secondChance, Need::Object, kRequired},
    {"gameOver_secondChanceBG", &M::gameOver_secondChanceBG, Need::Sprite, kRequired},
    {"gameOver_newGame", &M::gameOver_newGame, Need::Object, kRequired},
    {"gameOver_countDownLabel", &M::gameOver_countDownLabel, Need::Label, kRequired},
    {"levelSelectionGO", &M::levelSelectionGO, Need::Object, kRequired},
    {"levelSelection", &M::levelSelection, Need::Object, kRequired},
    {"leftSelector", &M::leftSelector, Need::Object, kRequired},
    {"rightSelector", &M::rightSelector, Need::Object, kRequired},
    {"levelSelectionLabel", &M::levelSelectionLabel, Need::Label, kRequired},
    {"menu_levelSelectionButton", &M::menu_levelSelectionButton, Need::Object, kRequired},
    {"levelSelectionHighlight", &M::levelSelectionHighlight, Need::Object, kRequired},
    {"tapToPlayText", &M::tapToPlayText, Need::Label, kRequired},
    {"vibrateSpriteR", &M::vibrateSpriteR, Need::Object, kRequired},
    {"comingSoonText", &M::comingSoonText, Need::Object, kOptional},
    {"ballShopGO", &M::ballShopGO, Need::Object, kOptional},
    {"shopExclamation", &M::shopExclamation, Need::Object, kOptional},
    {"startGameCollider", &M::startGameCollider, Need::Object, kRequired},
    {"gdprPopup", &M::gdprPopup, Need::Object, kOptional},
    {"gdprExclamation", &M::gdprExclamation, Need::Object, kOptional},
    {"gemCountLabel", &M::gemCountLabel, Need::Label, kOptional},
    {"gameModeBtn", &M::gameModeBtn, Need::Object, kRequired},
    {"gameModeButtonLabel", &M::gameModeButtonLabel, Need::Label, kRequired},
    {"progressBarContainer", &M::progressBarContainer, Need::Object, kOptional},
};

// The last two numbers are `minimum` and `exact`. With 4 and 0, a list of 3 fails while 4 or 9
// entries pass; with 0 and kLevelsPerPage the minimum test cannot fail and only the exact length
// is accepted.
const RefListField kRefLists[] = {
    {"menuBtns", &M::menuBtns, Need::Object, 4, 0},
    {"menuBtnsAll", &M::menuBtnsAll, Need::Object, 0, 0},
    {"levelSelectionButtonBGs", &M::levelSelectionButtonBGs, Need::Sprite, 0,
     MenuController::kLevelsPerPage},
    {"levelSelectionButtonLocks", &M::levelSelectionButtonLocks, Need::Object, 0,
     MenuController::kLevelsPerPage},
    {"levelSelectionButtonNumbers", &M::levelSelectionButtonNumbers, Need::Label, 0,
     MenuController::kLevelsPerPage},
    {"vibrateSprites", &M::vibrateSprites, Need::Object, 2, 0},
};

// Where a value came from, for the message of a reference that names the wrong kind of object.
struct Place {
    // Held as strings of its own, because the message may be needed in the build, after the parse
    // has returned.
    std::string file, path;
};

// Throws LoadError when the object lacks the component its field needs. Need::Object accepts
// whatever it is given, so only Label and Sprite can reach the message, and "not Label" there
// means a missing MeshRenderer.
void CheckCarries(const Object& object, Need need, const Place& at, const ObjectRef& ref) {
    bool ok = need == Need::Object || (need == Need::Label && object.Get<engine::Label>()) ||
              (need == Need::Sprite && object.Get<engine::MeshRenderer>());
    if (ok) return;
    throw engine::LoadError(
        engine::JsonDocument::Message(at.file, at.path,
                                      "object \"" + ref.Path() + "\" has no " +
                                          (need == Need::Label ? "Label" : "MeshRenderer")));
}

// The references of one MenuController, read at load and resolved by its build.
struct MenuRefs {
    struct One {
        // Points into the constant tables above, which live as long as the program, so it is still
        // valid when the build runs.
        const RefField* field;
        ObjectRef ref;
        Place at;
    };
    struct List {
        const RefListField* field;
        std::vector<ObjectRef> refs;
        Place at;
    };
    std::vector<One> ones;
    std::vector<List> lists;

    void Resolve(MenuController& menu, Object& root) const;
};

// A reference that resolves to null skips the check and becomes an empty handle; this is why users
// of the optional fields must test them.
Handle ResolveChecked(const ObjectRef& ref, Need need, const Place& at, Object& root) {
    Object* object = ref.Resolve(root);
    if (object) CheckCarries(*object, need, at, ref);
    return Handle(object);
}

void MenuRefs::Resolve(MenuController& menu, Object& root) const {
    for (const One& one : ones)
        menu.*(one.field->member) = ResolveChecked(one.ref, one.field->need, one.at, root);
    for (const List& list : lists) {
        auto& target = menu.*(list.field->member);
        // The target ends up with one handle for each entry, in the data's order. Null results are
        // pushed too, so index i in the field still matches entry i in the data.
        target.clear();
        for (size_t i = 0; i < list.refs.size(); ++i) {
            // Adds the index to the list's path, so that the error points at the bad entry and not
            // just at the list.
            Place at{list.at.file, engine::JsonDocument::Child(list.at.path, i)};
            target.push_back(ResolveChecked(list.refs[i], list.field->need, at, root));
        }
    }
}

// Reads the references without looking up an object: here only the keys and the list lengths are
// checked, and the place of each value is kept for errors found in the build.
MenuRefs ReadRefs(const Fields& f) {
    MenuRefs refs;
    std::string file(f.File());
    for (const RefField& field : kRefs) {
        // Only optional fields pass a default, which lets their key be left out.
        ObjectRef ref = field.required ? f.GetRef(field.key) : f.GetRef(field.key, nullptr);
        refs.ones.push_back(
            {&field, ref, {file, engine::JsonDocument::Child(f.Path(), field.key)}});
    }
    for (const RefListField& field : kRefLists) {
        std::vector<ObjectRef> list = f.GetRefs(field.key);
        if (list.size() < field.minimum)
            f.Fail(field.key, "needs at least " + std::to_string(field.minimum) + " entries");
        // An `exact` of 0 turns this test off.
        if (field.exact && list.size() != field.exact)
            f.Fail(field.key, "needs exactly " + std::to_string(field.exact) + " entries");
        refs.lists.push_back(
            {&field, list, {file, engine::JsonDocument::Child(f.Path(), field.key)}});
    }
    return refs;
}

struct MenuValues {
    std::vector<engine::Color> levelSelectionButtonColors;
    std::vector<std::string> gameModeStrings;
    bool tapticEnabled = false;
    std::string iTunesLink;
};

// Reads the fields that are plain values; they need no scene objects, so they are checked in full
// here.
MenuValues ReadValues(const Fields& f) {
    MenuValues v;
    v.levelSelectionButtonColors = f.GetColors("levelSelectionButtonColors");
    // The first two entries stand for open and locked, so a shorter list would leave a state
    // without a colour. Further colours are accepted.
    if (v.levelSelectionButtonColors.size() < 2)
        f.Fail("levelSelectionButtonColors", "needs at least 2 colours (open, locked)");
    v.gameModeStrings = f.GetStrings("gameModeStrings");
    if (v.gameModeStrings.size() != 2)
        f.Fail("gameModeStrings", "needs exactly 2 texts (levels, endless)");
    v.tapticEnabled = f.GetBool("tapticEnabled", false);
    v.iTunesLink = f.GetString("iTunesLink", "");
    return v;
}

ComponentBuild ParseMenuController(const Fields& f) {
    // Shared, so that copies of the build function use one set of references instead of each
    // copying all the lists. Being const, it is the same for every build made from it.
    auto refs = std::make_shared<const MenuRefs>(ReadRefs(f));
    MenuValues values = ReadValues(f);
    return [refs, values](Object& self, Object& root) {
        MenuController& menu = self.Add<MenuController>();
        refs->Resolve(menu, root);
        menu.levelSelectionButtonColors = values.levelSelectionButtonColors;
        menu.gameModeStrings = values.gameModeStrings;
        menu.tapticEnabled = values.tapticEnabled;
        menu.iTunesLink = values.iTunesLink;
    };
}

// The build looks up no target itself: it stores the bindings on the button together with a handle
// to the root.
ComponentBuild ParseCustomButton(const Fields& f) {
    std::vector<engine::ButtonBinding> actions = f.GetBindings("myTapEvent", {});
    return [actions](Object& self, Object& root) {
        CustomButton& button = self.Add<CustomButton>();
        button.myTapEvent = actions;
        button.bindingRoot = root.handle();
    };
}

// Checks the lengths at parse time, but resolves the sprites in the build and, unlike
// MenuController, asks for no particular component on them.
ComponentBuild ParseSoundSettings(const Fields& f) {
    std::vector<ObjectRef> sound = f.GetRefs("soundSprites", {});
    std::vector<ObjectRef> music = f.GetRefs("musicSprites", {});
    for (const auto* list : {&sound, &music}) {
        // Lists of 0 or 2 pass, 1 or 3 fail. SoundSettings reads index 1 as the "on" look, so a
        // pair must be complete and in the order off, on. The address comparison picks the key to
        // name in the error.
        if (!list->empty() && list->size() != 2)
            f.Fail(list == &sound ? "soundSprites" : "musicSprites",
                   "needs exactly 2 objects (off, on) or none");
    }
    std::string menuMusic = f.GetString("menuMusic", "music_menu");
    std::string runMusic = f.GetString("runMusic", "music_run");
    // Captures by value, since the locals are gone by the time the build runs.
    return [=](Object& self, Object& root) {
        SoundSettings& settings = self.Add<SoundSettings>();
        for (const ObjectRef& ref : sound)
            settings.soundSprites.push_back(ref.ResolveHandle(root));
        for (const ObjectRef& ref : music)
            settings.musicSprites.push_back(ref.ResolveHandle(root));
        settings.menuMusic = menuMusic;
        settings.runMusic = runMusic;
    };
}

} // namespace

// The strings are the type names that scene data uses; changing one here means changing the data
// with it.
void RegisterMenus(engine::ComponentRegistry& registry) {
    registry.Add("MenuController", ParseMenuController);
    registry.Add("CustomButton", ParseCustomButton);
    registry.Add("SoundSettings", ParseSoundSettings);
}

} // namespace game
