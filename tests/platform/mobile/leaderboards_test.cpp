// The local leaderboards: kept across launches, best first, written off the frame, a failed
// write kept for the next one, names bound as parameters, and nothing written by a launch that
// writes nothing.
#include "platform/core/scene.h"
#include "platform/mobile/desktop_game_services.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// One launch of the game over a data folder: building it loads the boards, destroying it ends the
// launch. Tests put a launch in its own block so that its scores are on disk before the next one
// reads them.
struct Boards {
    explicit Boards(const std::filesystem::path& dir, bool writesNothing = false) {
        config.dataDir = dir;
        config.writesNothing = writesNothing;
        // Each reading is one higher than the last, starting at 1000, so a time tells which report
        // it belongs to. The lambda holds this, so the struct must stay where it was built.
        config.wallClock = [this] { return now++; };
        games = std::make_unique<DesktopGameServices>(scene, config, worker);
    }
    // Every queued write done, and what it told the game delivered.
    void Settle() {
        // The order matters: finished writes leave answers for the scene, and delivering before
        // draining would miss those of writes still queued.
        worker->Drain();
        scene.answers().Deliver();
    }
    std::vector<int64_t> Scores(const std::string& board) const {
        std::vector<int64_t> out;
        // Looked up with find because a board without scores may have no entry; it then counts as
        // empty instead of throwing.
        auto found = games->Tops().find(board);
        if (found != games->Tops().end())
            for (const BoardEntry& e : found->second)
                out.push_back(e.score);
        return out;
    }

    test::LogCapture log;
    int64_t now = 1'000;
    Scene scene;
    DesktopServicesConfig config;
    std::shared_ptr<DiskWorker> worker = std::make_shared<DiskWorker>();
    // Declared last and so destroyed first, while the worker, the scene and the log it uses are
    // still there.
    std::unique_ptr<DesktopGameServices> games;
};

using Scores = std::vector<int64_t>;

TEST(Leaderboards, ScoresOfEarlierLaunchesComeBackBestFirst) {
    test::TempDir dir;
    {
        Boards first(dir.Path());
        // The clock gives these 1000 to 1004 in order, so the two 90s carry 1001 and 1003. Nothing
        // settles the writes here: ending the launch has to get them to disk.
        for (int64_t score : {40, 90, 10, 90, 55})
            first.games->ReportScore("Highest Scores", score);
        first.games->ReportScore("Levels Unlocked", 3);
        EXPECT_EQ(first.Scores("Highest Scores"), (Scores{90, 90, 55, 40, 10}));
        EXPECT_EQ(first.games->Tops().at("Highest Scores")[0].atMs, 1'001) << "shown at once";
        EXPECT_EQ(first.games->Tops().at("Highest Scores")[1].atMs, 1'003);
    }
    Boards second(dir.Path());
    EXPECT_EQ(second.Scores("Highest Scores"), (Scores{90, 90, 55, 40, 10}));
    EXPECT_EQ(second.Scores("Levels Unlocked"), (Scores{3}));
    EXPECT_TRUE(second.Scores("Endless Mode Highscores").empty());
    // Of two equal scores the earlier one ranks first; each keeps the time it was reported.
    const std::vector<BoardEntry>& top = second.games->Tops().at("Highest Scores");
    EXPECT_EQ(top[0].atMs, 1'001);
    EXPECT_EQ(top[1].atMs, 1'003);
}

TEST(Leaderboards, ABoardShowsItsTopTenOfAllItKeeps) {
    test::TempDir dir;
    {
        Boards first(dir.Path());
        for (int64_t score = 1; score <= 15; ++score)
            first.games->ReportScore("Highest Scores", score);
        EXPECT_EQ(first.Scores("Highest Scores"), (Scores{15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
    }
    Boards second(dir.Path());
    EXPECT_EQ(second.Scores("Highest Scores"), (Scores{15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
    // The second 12 pushes the 6 out of the ten shown, leaving 7 as the last.
    second.games->ReportScore("Highest Scores", 12);
    EXPECT_EQ(second.Scores("Highest Scores"), (Scores{15, 14, 13, 12, 12, 11, 10, 9, 8, 7}));
}

TEST(Leaderboards, ANameIsStoredAsItIsNeverReadAsSql) {
    test::TempDir dir;
    // Pasted into the SQL text, the quote would end the string and the rest would drop the table.
    // Both scores coming back shows that the name was only data.
    const std::string name = "Robert'); DROP TABLE scores; --";
    {
        Boards first(dir.Path());
        first.games->ReportScore(name, 7);
        first.games->ReportScore("Highest Scores", 8);
    }
    Boards second(dir.Path());
    EXPECT_EQ(second.Scores(name), (Scores{7}));
    EXPECT_EQ(second.Scores("Highest Scores"), (Scores{8}));
}

TEST(Leaderboards, AFailedWriteKeepsTheScoreForTheNextOne) {
    test::TempDir dir;
    // Where the database should be stands a folder: no write can succeed.
    std::filesystem::create_directory(dir.Path() / "leaderboards.db");
    {
        Boards boards(dir.Path());
        boards.games->ReportScore("Highest Scores", 70);
        boards.Settle();
        EXPECT_EQ(boards.games->Unwritten(), 1u);
        EXPECT_EQ(boards.log.Count({"leaderboards: write failed", "1 scores kept"}), 1);
        // This write fails as well, so both scores are now held, but the log still has just the
        // first message.
        boards.games->ReportScore("Highest Scores", 20);
        boards.Settle();
        EXPECT_EQ(boards.games->Unwritten(), 2u);
        EXPECT_EQ(boards.log.Count({"write failed"}), 1) << "said once until writes work again";
        EXPECT_EQ(boards.Scores("Highest Scores"), (Scores{70, 20})) << "shown meanwhile";

        // remove takes away a folder only when it is empty. From here on the database file can be
        // created.
        std::filesystem::remove(dir.Path() / "leaderboards.db");
        // A new report brings on the next write, which takes the two held scores along: 70, 20 and
        // this 2 make the three in the log line.
        boards.games->ReportScore("Levels Unlocked", 2);
        boards.Settle();
        EXPECT_EQ(boards.games->Unwritten(), 0u);
        EXPECT_TRUE(boards.log.Has("leaderboards: writes work again (3 scores written)"));
    }
    Boards relaunch(dir.Path());
    EXPECT_EQ(relaunch.Scores("Highest Scores"), (Scores{70, 20}));
    EXPECT_EQ(relaunch.Scores("Levels Unlocked"), (Scores{2}));
}

TEST(Leaderboards, AScoreStillUnwrittenAtExitIsSaidInOneLine) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "leaderboards.db");
    // A capture outside the block, because the line is written while the launch is being destroyed
    // and the launch's own capture goes with it.
    test::LogCapture log;
    {
        Boards boards(dir.Path());
        boards.games->ReportScore("Highest Scores", 70);
    }
    EXPECT_EQ(log.Count({"leaderboards: 1 scores could not be written to"}), 1);
}

TEST(Leaderboards, ALaunchThatWritesNothingShowsTheBoardsButKeepsNoScore) {
    test::TempDir dir;
    {
        Boards first(dir.Path());
        first.games->ReportScore("Highest Scores", 30);
    }
    // Read after the first launch has ended, so that its own last write cannot change the time
    // later.
    auto before = std::filesystem::last_write_time(dir.Path() / "leaderboards.db");
    {
        Boards practice(dir.Path(), true);
        EXPECT_EQ(practice.Scores("Highest Scores"), (Scores{30}));
        // The 99 ranks above the stored 30 for this launch only; the launch after it finds the 30
        // alone.
        practice.games->ReportScore("Highest Scores", 99);
        EXPECT_EQ(practice.Scores("Highest Scores"), (Scores{99, 30}));
        practice.Settle();
    }
    EXPECT_EQ(std::filesystem::last_write_time(dir.Path() / "leaderboards.db"), before);
    Boards after(dir.Path());
    EXPECT_EQ(after.Scores("Highest Scores"), (Scores{30}));
    // SQLite keeps these files beside a database while working on it; one left behind would show
    // that the practice launch had touched the folder.
    for (const char* companion : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(
            std::filesystem::exists(dir.Path() / ("leaderboards.db" + std::string(companion))));
}

TEST(Leaderboards, TheFirstInitialiseSignsInAndALaterOneChangesNothing) {
    Boards boards({}); // no data dir: in memory
    EXPECT_FALSE(boards.games->IsInitialized());
    boards.games->ReportScore("Highest Scores", 5); // before sign-in: kept like any other
    boards.games->Initialize();
    // The single sign-in line counted below shows that this second call did nothing.
    boards.games->Initialize();
    EXPECT_TRUE(boards.games->IsInitialized());
    EXPECT_EQ(boards.log.Count({"leaderboards: local player signed in"}), 1);
    EXPECT_EQ(boards.Scores("Highest Scores"), (Scores{5}));
    // With no leaderboard screen in the scene, the request ends in a log line and not in an error.
    boards.games->ShowLeaderboards();
    EXPECT_TRUE(boards.log.Has("leaderboards: the scene has no leaderboard screen"));
}

} // namespace
} // namespace engine
