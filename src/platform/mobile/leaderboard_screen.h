#pragma once
// The desktop leaderboard screen: the top ten of each board the scene names, best first, each
// place with its rank (and, where the scene has a column for it, the score's date), and a close
// control.
//
// Scene data (`LeaderboardScreen`): `boards`, a list of {`board` (the leaderboard's name),
// `ranks`, `scores` and optionally `dates` (objects carrying a Label, one line per
// entry)}; `close` (an
// object); `emptyText` (what a place without a score shows).
#include "platform/mobile/leaderboard_db.h"
#include "platform/mobile/service_overlay.h"

#include <map>
#include <string>

namespace engine {

class LeaderboardScreen final : public ServiceOverlay {
public:
    struct Board {
        std::string board;
        Handle ranks, scores, dates;
    };
    using Tops = std::map<std::string, std::vector<BoardEntry>, std::less<>>;

    ~LeaderboardScreen() override;

    // Fills the columns from `tops` and opens the screen.
    void Show(const Tops& tops);

    std::vector<Board> boards;
    Handle close;
    std::string emptyText = "-";

    void Pressed(Object& control) override;

protected:
    // The overlay starts inactive: it makes itself known to its service when attached.
    void Attached() override;
    const std::vector<Handle>& Controls() const override { return controls_; }

private:
    void CollectControls();
    void Fill(const Board& board, const std::vector<BoardEntry>& entries);

    std::vector<Handle> controls_;
};

// "24 Dec 2026" in the player's time zone.
std::string DateText(int64_t ms);

} // namespace engine
