#pragma once
// The unlock rules of the shop's balls: which progress value each item waits for, its goal and
// the suffix of its progress text. Item 0 is the starting ball and has no rule.
#include <optional>
#include <string_view>

namespace game {

class GameController;

struct UnlockRule {
    enum class Source { BestScore, RoundsPlayed, MaxLevelReached };

    Source source;
    int goal;
    std::string_view suffix; // of the progress text: "/50"

    // The source's value in the run state now.
    int Read(const GameController& gc) const;
    // Reached when the source is at least the goal.
    bool IsReached(int value) const { return value >= goal; }

    // The rule of an item, or none for an item without one (0, or above 8).
    static std::optional<UnlockRule> Of(int itemNo);
};

} // namespace game
