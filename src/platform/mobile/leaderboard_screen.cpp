/*
 * Fills the scene's label columns with the given top scores and opens the overlay. The screen
 * registers itself in the scene's shared views when attached, which is how others find it, and it
 * reads no database itself.
 */
#include "platform/mobile/leaderboard_screen.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/view/label.h"

#include <ctime>

namespace engine {

namespace {
void SetText(Handle handle, std::string text) {
    Object* object = handle.Get();
    // A handle without an object or Label is skipped, which is what makes the dates column
    // optional.
    if (auto* label = object ? object->Get<Label>() : nullptr) label->SetText(std::move(text));
}
} // namespace

std::string DateText(int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d %b %Y", &local);
    return text;
}

LeaderboardScreen::~LeaderboardScreen() {
    MobileViews& views = scene().Service<MobileViews>();
    // Clears the entry only if it is still this screen, so one registered later stays known.
    if (views.leaderboards == this) views.leaderboards = nullptr;
}

void LeaderboardScreen::Attached() {
    scene().Service<MobileViews>().leaderboards = this;
}

void LeaderboardScreen::CollectControls() {
    controls_ = {close};
}

void LeaderboardScreen::Show(const Tops& tops) {
    // Gathered again at each Show, since the close handle is public and may have been set since.
    CollectControls();
    static const std::vector<BoardEntry> kNone;
    for (const Board& board : boards) {
        auto found = tops.find(board.board);
        // A board without scores is filled too, which clears what its labels showed before.
        Fill(board, found == tops.end() ? kNone : found->second);
    }
    Open();
}

// Always ten lines, so the columns line up whatever each board holds; an empty place shows
// `emptyText`.
void LeaderboardScreen::Fill(const Board& board, const std::vector<BoardEntry>& entries) {
    std::string ranks, scores, dates;
    for (size_t i = 0; i < static_cast<size_t>(kTopCount); ++i) {
        // The break goes before every line but the first, so ten lines have nine breaks and none
        // trailing. Scores 500 and 300 fill two lines, and eight show the empty text.
        const char* gap = i == 0 ? "" : "\n";
        ranks += gap + std::to_string(i + 1) + ".";
        scores += gap + (i < entries.size() ? std::to_string(entries[i].score) : emptyText);
        dates += gap + (i < entries.size() ? DateText(entries[i].atMs) : std::string());
    }
    SetText(board.ranks, ranks);
    SetText(board.scores, scores);
    SetText(board.dates, dates);
}

void LeaderboardScreen::Pressed(Object& control) {
    if (close.Get() != &control) return;
    log::Line("leaderboards: screen closed");
    Close();
}

} // namespace engine
