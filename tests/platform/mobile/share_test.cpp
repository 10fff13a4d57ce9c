// The desktop share: the picture and the message in the shares folder, the message on the
// clipboard in a window, the message alone headless, and no file from a name that is not plain
// or from a launch that writes nothing.
#include "platform/core/scene.h"
#include "platform/mobile/desktop_share.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <fstream>

namespace engine {
namespace {

// The fields are the file name without its extension, the message and the subject, which is empty
// here.
const ShareContent kContent{"screenShot", "Nice! I scored 4321 in #Dashoo ! https://x.test/app",
                            ""};

std::string ReadText(const std::filesystem::path& path) {
    // A file that can't be opened reads as an empty string, so a missing text or picture shows up
    // as a failed comparison or decode.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Sharer {
    explicit Sharer(const std::filesystem::path& dir, bool writesNothing = false) {
        config.dataDir = dir;
        config.writesNothing = writesNothing;
        share = std::make_unique<DesktopShare>(scene, config, worker);
    }
    // A window: a 3 x 2 frame whose pixels say where they are, and a clipboard.
    void GiveAWindow() {
        // Until this is called the screen service has no capture function and CaptureScreen gives
        // nothing, which is how the headless tests run. Call it before sharing.
        DesktopScreen& screen = scene.Service<DesktopScreen>();
        screen.capture = [] {
            Image image(3, 2);
            for (int i = 0; i < 6; ++i) {
                uint8_t* p = image.Data() + i * 4;
                // Red is 40 times the pixel's index, at most 200, so it fits a byte and differs
                // for each pixel. A swapped row or column would show in the decoded file.
                p[0] = static_cast<uint8_t>(40 * i), p[1] = 7, p[2] = 200, p[3] = 255;
            }
            return std::optional<Image>(image);
        };
        screen.setClipboard = [this](const std::string& text) { clipboard = text; };
    }
    void ShareNow() {
        std::optional<Image> picture = share->CaptureScreen();
        // The picture is optional, so a null pointer stands for none and the message is shared
        // alone.
        share->Share(picture ? &*picture : nullptr, kContent);
        // The order matters: the worker finishes first, then Deliver hands over what is waiting.
        // The other way round, an answer posted by the worker would stay undelivered.
        worker->Drain();
        scene.answers().Deliver();
    }

    test::LogCapture log;
    Scene scene;
    DesktopServicesConfig config;
    std::shared_ptr<DiskWorker> worker = std::make_shared<DiskWorker>();
    std::unique_ptr<DesktopShare> share;
    std::string clipboard;
};

TEST(Share, InAWindowThePictureAndTheMessageLandInTheSharesFolder) {
    test::TempDir dir;
    Sharer s(dir.Path());
    s.GiveAWindow();
    s.ShareNow();
    std::filesystem::path folder = dir.Path() / "shares";
    // The file ends with a line break; the clipboard gets the message exactly as given.
    EXPECT_EQ(ReadText(folder / "screenShot.txt"), kContent.message + "\n");
    EXPECT_EQ(s.clipboard, kContent.message);
    int w = 0, h = 0, n = 0;
    std::string png = ReadText(folder / "screenShot.png");
    // The final 4 asks for four channels whatever the file holds, so each pixel takes four bytes
    // in the checks below.
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                              static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << "a PNG that reads back";
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Byte 16 is the red of index 4, the middle pixel of the second row: 40 x 4 = 160.
    EXPECT_EQ(pixels[4 * 4], 160) << "the fifth pixel as captured";
    stbi_image_free(pixels);
    EXPECT_TRUE(s.log.Has("share: wrote " + (folder / "screenShot").string() + ".png and"));
    auto mode = std::filesystem::status(folder).permissions();
    // The mask drops special bits such as set-group-id. What remains must be 0700, so other users
    // of the machine can't open the shared pictures.
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST(Share, HeadlessTheMessageAloneIsLoggedAndKeptWithNoImageFile) {
    test::TempDir dir;
    {
        // Shares with a picture first, under the same name, so there is an old PNG for the
        // headless share to remove.
        Sharer window(dir.Path());
        window.GiveAWindow();
        window.ShareNow();
        ASSERT_TRUE(std::filesystem::exists(dir.Path() / "shares/screenShot.png"));
    }
    Sharer s(dir.Path());
    EXPECT_FALSE(s.share->CaptureScreen().has_value());
    s.ShareNow();
    EXPECT_TRUE(s.log.Has("share: " + kContent.message));
    EXPECT_EQ(ReadText(dir.Path() / "shares/screenShot.txt"), kContent.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "shares/screenShot.png"))
        << "no picture of an earlier share beside this message";
    EXPECT_TRUE(s.clipboard.empty());
}

TEST(Share, AnEmptyPictureIsNoPicture) {
    test::TempDir dir;
    Sharer s(dir.Path());
    // Passed by a pointer that is not null, so this covers a picture without pixels rather than an
    // absent one.
    Image empty;
    s.share->Share(&empty, kContent);
    s.worker->Drain();
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "shares/screenShot.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "shares/screenShot.txt"));
}

TEST(Share, ANameThatIsNotPlainWritesNothing) {
    // A parent path, an absolute path, an empty name, a hidden file, a subfolder and a space. The
    // folder itself must not appear either, so the name has to be checked before the folder is
    // made.
    for (const char* name : {"../escape", "/tmp/x", "", ".hidden", "a/b", "name with space"}) {
        test::TempDir dir;
        Sharer s(dir.Path());
        s.GiveAWindow();
        Image picture(1, 1);
        s.share->Share(&picture, {name, "hello", ""});
        s.worker->Drain();
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "shares")) << name;
        EXPECT_TRUE(s.log.Has("is not a plain file name")) << name;
        EXPECT_EQ(s.clipboard, "hello") << "the message is still shared";
    }
    EXPECT_TRUE(IsPlainFileName("screenShot"));
    EXPECT_TRUE(IsPlainFileName("shot-2.v1"));
}

TEST(Share, ALaunchThatWritesNothingMakesNoFolder) {
    test::TempDir dir;
    Sharer s(dir.Path(), true);
    // With a window there is a picture to write, so the missing folder is due to the mode alone.
    // The clipboard is not a file and is still set.
    s.GiveAWindow();
    s.ShareNow();
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "shares"));
    EXPECT_EQ(s.clipboard, kContent.message);
}

TEST(Share, ASubjectGoesAboveTheMessage) {
    test::TempDir dir;
    Sharer s(dir.Path());
    // A blank line parts the subject from the message. With an empty subject, as in the tests
    // above, the file starts with the message itself.
    s.share->Share(nullptr, {"screenShot", "the message", "the subject"});
    s.worker->Drain();
    EXPECT_EQ(ReadText(dir.Path() / "shares/screenShot.txt"), "the subject\n\nthe message\n");
}

} // namespace
} // namespace engine
