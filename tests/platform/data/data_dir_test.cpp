// The data dir: chosen, else the XDG data home, else ~/.local/share; made private.
#include "platform/data/data_dir.h"
#include "platform/data/load_error.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace engine {
namespace {

// Checks how the data dir is chosen, how it is created, and which paths count as the game's own
// files in it. ChooseDataDir asks for variables through a callable, so Env answers from a made-up
// map and the results do not hang on the real HOME. The other tests work on real files, links and
// modes inside a TempDir.
Environment Env(std::map<std::string, std::string, std::less<>> values) {
    // The map is captured by value because the callable outlives this function's parameter.
    // std::less<> lets find take the string_view without building a string.
    return [values](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DataDir, ChoosesTheFlagThenXdgThenHome) {
    auto both = Env({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}});
    EXPECT_EQ(ChooseDataDir("lanes", "/given/dir", both), "/given/dir");
    EXPECT_EQ(ChooseDataDir("lanes", "", both), "/x/data/lanes");
    EXPECT_EQ(ChooseDataDir("lanes", "", Env({{"HOME", "/home/p"}})), "/home/p/.local/share/lanes");
    // A relative XDG_DATA_HOME is invalid and ignored.
    EXPECT_EQ(ChooseDataDir("lanes", "", Env({{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}})),
              "/home/p/.local/share/lanes");
    // A relative dir from the flag is resolved against the current directory, unlike a relative
    // XDG_DATA_HOME, and the game's name is not added to it.
    EXPECT_EQ(ChooseDataDir("lanes", "rel/dir", both),
              (std::filesystem::current_path() / "rel/dir").lexically_normal());
    // With no flag and neither variable there is nothing to build on, so it throws instead of
    // picking a place.
    EXPECT_THROW(ChooseDataDir("lanes", "", Env({})), LoadError);
}

TEST(DataDir, IsMadeWithParentsForTheOwnerOnly) {
    test::TempDir temp;
    std::filesystem::path dir = temp.Path() / "share" / "lanes";
    MakeDataDir(dir);
    // The parent is checked too, since MakeDataDir had to create it; 0777 masks off the file type
    // bits.
    for (const auto& made : {temp.Path() / "share", dir}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_NO_THROW(MakeDataDir(dir)); // already there
}

TEST(DataDir, AFileInTheWayIsNamed) {
    test::TempDir temp;
    temp.Write("share", "not a dir");
    // The file share stands where a parent is needed, so the message must name both the dir wanted
    // and the path in the way.
    std::filesystem::path dir = temp.Path() / "share" / "lanes";
    try {
        MakeDataDir(dir);
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), "data dir " + dir.string() + ": " +
                                             (temp.Path() / "share").string() +
                                             " is not a directory");
    }
}

// Output paths that would write over a file the game keeps in its data dir, and ones that would
// not; the data dir is reached by every spelling of it.
TEST(DataDir, OutputPathsOntoTheGamesOwnFilesAreKnown) {
    test::TempDir temp;
    const std::filesystem::path dir = temp.Path() / "data";
    MakeDataDir(dir);
    temp.Write("data/saved_state.key", "key");
    temp.Write("data/saved_state.db", "db");
    temp.Write("elsewhere.txt", "x");
    std::filesystem::create_symlink(dir / "saved_state.key", temp.Path() / "link-to-key");
    // A hard link holds no path back to saved_state.db, so only the file's identity (device and
    // inode) can show they are the same.
    std::filesystem::create_hard_link(dir / "saved_state.db", temp.Path() / "hard-link-to-db");
    std::filesystem::create_symlink(dir, temp.Path() / "data-link");
    // Only saved_state.key and saved_state.db exist in the dir; the other names must be known
    // without a file to look at.
    const std::filesystem::path ours[] = {
        dir / "saved_state.db",
        dir / "saved_state.key",
        dir / "saved_state.db-wal", // not there yet: known by its name
        dir / "saved_state-corrupt-20260101-000000.db",
        dir / "saved_state.key.tmp-abc123",
        dir / "." / "saved_state.key",
        temp.Path() / "data-link" / "saved_state.db",
        temp.Path() / "link-to-key",
        temp.Path() / "hard-link-to-db",
        dir / "reminders.json",
        dir / "rating.json.tmp",
        dir / "leaderboards.db-journal",
        dir / "shares" / "screenShot.png", // inside the game's folder, there or not
        dir / "shares" / "anything.txt",
    };
    for (const auto& path : ours)
        EXPECT_TRUE(IsDataDirFile(dir, path)) << path;
    // The same names outside the data dir do not count, nor does a subfolder other than shares.
    // The path under missing has no parent on disk, and the answer must still be a plain false.
    const std::filesystem::path others[] = {
        dir / "trace.jsonl",
        dir / "shot.png",
        temp.Path() / "saved_state.db",
        temp.Path() / "elsewhere.txt",
        temp.Path() / "missing" / "deeper" / "saved_state.db",
        temp.Path() / "shares" / "screenShot.png",
        dir / "other" / "screenShot.png",
    };
    for (const auto& path : others)
        EXPECT_FALSE(IsDataDirFile(dir, path)) << path;
}

} // namespace
} // namespace engine
