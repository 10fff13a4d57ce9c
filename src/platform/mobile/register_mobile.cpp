/*
 * Turns the scene data of the two overlays into components in two steps. A parse function checks
 * the fields and returns a closure; when that closure runs, it adds the component to its object
 * and resolves the object references against the root. Bad counts and empty names thus fail at
 * parsing, a missing Label only at building.
 */
#include "platform/mobile/register_mobile.h"

#include "platform/core/object.h"
#include "platform/data/fields.h"
#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/mobile/leaderboard_screen.h"
#include "platform/mobile/rating_card.h"
#include "platform/view/label.h"

#include <memory>

namespace engine {
namespace {

// Keeps the file and data path beside the reference, so a missing Label found at build time can
// still be reported at its place in the data.
struct LabelRef {
    ObjectRef ref;
    std::string file, path;

    Handle Resolve(Object& root) const {
        Object* object = ref.Resolve(root);
        // A null object passes and becomes a null handle; only an object that was found must carry
        // a Label.
        if (object && !object->Get<Label>())
            throw LoadError(
                JsonDocument::Message(file, path, "object \"" + ref.Path() + "\" has no Label"));
        return Handle(object);
    }
};

LabelRef ReadLabelRef(const Fields& f, std::string_view key, bool required = true) {
    ObjectRef ref = required ? f.GetRef(key) : f.GetRef(key, nullptr);
    return {ref, std::string(f.File()), JsonDocument::Child(f.Path(), key)};
}

ComponentBuild ParseRatingCard(const Fields& f) {
    std::vector<ObjectRef> starRefs = f.GetRefs("stars");
    // RatingCard answers with a star's position plus one, so exactly five entries keep its ratings
    // within 1 to 5.
    if (starRefs.size() != 5) f.Fail("stars", "needs exactly 5 entries");
    auto stars = std::make_shared<std::vector<LabelRef>>();
    for (size_t i = 0; i < starRefs.size(); ++i)
        stars->push_back({starRefs[i], std::string(f.File()),
                          JsonDocument::Child(JsonDocument::Child(f.Path(), "stars"), i)});
    ObjectRef close = f.GetRef("close");
    Color on = f.GetColor("starOn", {1, 0.78f, 0.25f, 1});
    Color off = f.GetColor("starOff", {1, 1, 1, 0.35f});
    // Captures by value, so the closure does not depend on `f`; copies of it share the one star
    // list.
    return [=](Object& self, Object& root) {
        auto& card = self.Add<RatingCard>();
        for (const LabelRef& star : *stars)
            card.stars.push_back(star.Resolve(root));
        card.close = close.ResolveHandle(root);
        card.starOn = on;
        card.starOff = off;
    };
}

ComponentBuild ParseLeaderboardScreen(const Fields& f) {
    struct BoardRefs {
        std::string board;
        LabelRef ranks, scores, dates;
    };
    auto boards = std::make_shared<std::vector<BoardRefs>>();
    for (const Fields& b : f.GetList("boards")) {
        std::string name = b.GetString("board");
        if (name.empty()) b.Fail("board", "needs a leaderboard name");
        // Only `dates` may be left out of a board; `ranks` and `scores` are required.
        boards->push_back({name, ReadLabelRef(b, "ranks"), ReadLabelRef(b, "scores"),
                           ReadLabelRef(b, "dates", false)});
    }
    if (boards->empty()) f.Fail("boards", "needs at least one board");
    ObjectRef close = f.GetRef("close");
    std::string emptyText = f.GetString("emptyText", "-");
    return [=](Object& self, Object& root) {
        auto& screen = self.Add<LeaderboardScreen>();
        for (const BoardRefs& b : *boards)
            screen.boards.push_back(
                {b.board, b.ranks.Resolve(root), b.scores.Resolve(root), b.dates.Resolve(root)});
        screen.close = close.ResolveHandle(root);
        screen.emptyText = emptyText;
    };
}

} // namespace

void RegisterMobileComponents(ComponentRegistry& registry) {
    registry.Add("RatingCard", ParseRatingCard);
    registry.Add("LeaderboardScreen", ParseLeaderboardScreen);
}

} // namespace engine
