/*
 * Holds the fixed table of unlock rules and reads the progress value a rule depends on, which the
 * caller can then pass to `IsReached`.
 */
#include "shop/unlock_rule.h"

#include "run/game_controller.h"

#include <array>

namespace game {

namespace {

using Source = UnlockRule::Source;

// Index = item number. The gem count and the endless best score play no part.
constexpr std::array<UnlockRule, 8> kRules{{
    {Source::BestScore, 50, "/50"},
    {Source::RoundsPlayed, 50, "/50"},
    {Source::MaxLevelReached, 3, "/3"},
    {Source::BestScore, 1000, "/1000"},
    {Source::RoundsPlayed, 200, "/200"},
    {Source::MaxLevelReached, 20, "/20"},
    {Source::BestScore, 7500, "/7500"},
    {Source::MaxLevelReached, 50, "/50"},
}};

} // namespace

int UnlockRule::Read(const GameController& gc) const {
    switch (source) {
    case Source::BestScore:
        return gc.bestScore;
    case Source::RoundsPlayed:
        return gc.roundsPlayed;
    case Source::MaxLevelReached:
        return gc.maxLevelReached;
    }
    // Reached only if `source` holds none of the named values; 0 is below every goal in the table.
    return 0;
}

std::optional<UnlockRule> UnlockRule::Of(int itemNo) {
    // Item 0 has no rule, so the table is shifted by one: item 3 reads index 2, the goal of level
    // 3.
    if (itemNo < 1 || itemNo > static_cast<int>(kRules.size())) return std::nullopt;
    return kRules[static_cast<size_t>(itemNo - 1)];
}

} // namespace game
