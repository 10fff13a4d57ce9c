// The engagement services through the real binary: `game --reminders` lists what a launch left
// pending (only reading, so beside a game that plays too), a share in the window lands as a PNG
// and a message in the shares folder, and the README's flag table is what `--help` prints.
#include "game_process.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace app::test {
namespace {

// Runs the built binary as a child process through RunGame and judges it from outside: exit code,
// the two output streams and the files it leaves. Each test has its own Scratch directory, so
// tests share no saved state. Within a test, launches given the same data dir do share it, so
// their order matters: a launch that plays must come before a listing that expects a reminder.
TEST(ServicesBinary, RemindersListsTheReminderPushedBackByTheLastLaunch) {
    Scratch s;
    Result none = RunGame(s, {"--reminders", "--data-dir", s / "data"});
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_EQ(none.out,
              "No reminders pending (" + (s / "data") + "/reminders.json does not exist).\n");
    EXPECT_FALSE(std::filesystem::exists(s / "data")) << "a listing makes no data dir";

    Result played =
        RunGame(s, {"--headless", "--seed", "1", "--frames", "120", "--data-dir", s / "data"});
    ASSERT_EQ(played.code, 0) << played.err;
    Result listed = RunGame(s, {"--reminders", "--data-dir", s / "data"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    // The wait is measured from the listing, a little after the launch that set it, so the pattern
    // takes 54 minutes as well as 55.
    EXPECT_TRUE(std::regex_search(
        listed.out, std::regex("^1 reminder pending \\(.*/reminders.json\\):\n"
                               "  \"Dashoo is on fire!\": Can you reach the next level\\?\n"
                               "    fires 20[0-9-]+ [0-9:]+ UTC \\(in 23 h 5[45] min\\), then "
                               "every day\n$")))
        << listed.out;
}

TEST(ServicesBinary, RemindersRunsBesideAGameThatPlays) {
    Scratch s;
    // This short run ends before the background game starts, so the data dir has already been
    // played in when the listing reads it.
    ASSERT_EQ(RunGame(s, {"--headless", "--frames", "120", "--data-dir", s / "data"}).code, 0);
    // A long headless game on the same data dir, in the background.
    std::string command = std::string(GAME_BINARY) + " --headless --seed 2 --autoplay --data-dir " +
                          (s / "data") + " >/dev/null 2>&1 & echo $! >" + (s / "pid");
    // The trailing ampersand lets the shell return at once, with the pid already written. A 0 here
    // says the shell ran, not that the game came up.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Result listed = RunGame(s, {"--reminders", "--data-dir", s / "data"});
    pid_t pid = std::stoi(s.Read("pid"));
    kill(pid, SIGTERM);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("1 reminder pending"), std::string::npos) << listed.out;
}

TEST(ServicesBinary, ABrokenRemindersFileIsOneLineAndCode1) {
    Scratch s;
    // Well-formed JSON with a number where the list belongs, so the shape check is what fails, not
    // the parser.
    s.Write("data/reminders.json", "{\"reminders\": 3}");
    Result r = RunGame(s, {"--reminders", "--data-dir", s / "data"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, s / "data" + "/reminders.json: no \"reminders\" list\n");
}

TEST(ServicesBinary, ASharePressedInTheWindowLandsInTheSharesFolder) {
    Scratch s;
    // Settings at the column's anchor (2.23, -3.7), then the share button seven places above it
    // (a place is 1.15 x 0.78 units; 540 x 960, 96 pixels to a unit).
    s.Write("taps.txt", "60 tap 484 835\n100 tap 484 232\n");
    Result r = RunGame(s,
                       {"--seed", "1", "--fixed-dt", "0.015625", "--frames", "130", "--input",
                        s / "taps.txt", "--data-dir", s / "data", "--screen", "540x960"},
                       {"SDL_VIDEODRIVER=offscreen", "LIBGL_ALWAYS_SOFTWARE=1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("share: the message is on the clipboard"), std::string::npos) << r.err;
    EXPECT_EQ(s.Read("data/shares/screenShot.txt"),
              "Nice! I scored 0 in #Dashoo ! https://example.com/lanes/store\n");
    int w = 0, h = 0, n = 0;
    std::string png = s.Read("data/shares/screenShot.png");
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                              static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    stbi_image_free(pixels);
    EXPECT_GT(w, 0);
    // Cross-multiplying compares the aspect ratio without division, so a 270 x 480 picture passes
    // too. 0 x 0 would also pass, hence the width check before it.
    EXPECT_EQ(w * 960, h * 540) << "the whole frame";
}

TEST(ServicesBinary, AnOutputPathOntoTheServicesFilesIsRefused) {
    Scratch s;
    // Nothing here creates these files first, so the refusal has to come from the path alone.
    for (const char* file :
         {"shares/screenShot.png", "reminders.json", "rating.json", "leaderboards.db"}) {
        Result r = RunGame(s, {"--headless", "--frames", "1", "--data-dir", s / "data", "--trace",
                               s / ("data/" + std::string(file))});
        EXPECT_EQ(r.code, 2) << file << ": " << r.err;
        EXPECT_NE(r.err.find("is one of the files the game keeps in its data dir"),
                  std::string::npos)
            << r.err;
    }
}

TEST(ServicesBinary, TheReadmeFlagTableIsWhatHelpPrints) {
    Scratch s;
    Result r = RunGame(s, {"--help"});
    ASSERT_EQ(r.code, 0);
    std::ifstream readme(std::filesystem::path(GAME_TESTS_DIR) / ".." / "README.md");
    std::stringstream text;
    text << readme.rdbuf();
    std::string all = text.str();
    size_t start = all.find("```\nUsage: game");
    ASSERT_NE(start, std::string::npos);
    // Skips the three backticks and their newline, so the text starts at "Usage". The newline
    // before the closing fence stays in and must match the end of the output.
    start += 4;
    size_t end = all.find("```", start);
    EXPECT_EQ(all.substr(start, end - start), r.out);
}

} // namespace
} // namespace app::test
