// Screenshots of the run drawn by the real renderer from the shipped scene: the finish line shows
// in the frame before the ball crosses it, and a six-digit score stays inside its chip, in the
// run and on the main menu. The pictures are left in the scratch folder.
#include "../platform/render/gl_target.h"
#include "platform/render/camera_math.h"
#include "platform/render/image.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Color;
using engine::Vec3;

class RunScreenshot : public engine::testing::ScreenshotTest {
protected:
    void SetUp() override {
        ScreenshotTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine::Vec2 size = target->window->DrawableSize();
        s.scene.screen() = {static_cast<int>(size.x), static_cast<int>(size.y), 160};
    }
    GameController& gc() { return *GameController::gameCInstance; }

    void Shoot(const std::string& name) {
        engine::CollectDrawList(s.scene, list);
        target->renderer->Draw(list);
        target->renderer->ReadPixels(image);
        std::string path = engine::testing::ScratchPath("run_" + name + ".png"), error;
        EXPECT_TRUE(image.WritePng(path, error)) << error;
    }
    // The picture at a world point through the world camera.
    Color SeenAt(Vec3 world) {
        engine::Vec2 size = target->window->DrawableSize();
        Vec3 p = engine::WorldToScreenPoint(list.world, world, size);
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static float Brightest(Color c) { return std::max({c.r, c.g, c.b}); }

    // The white ink of the score label, and the chip behind it, in pixels: the ink must be
    // inside the chip and the chip on the screen.
    void ExpectScoreInsideItsChip(const char* where) {
        SCOPED_TRACE(where);
        engine::Object* chip = s.scene.Find("ScoreAnchor/ScoreLabel/Backing");
        ASSERT_NE(chip, nullptr);
        engine::Camera* ui = engine::Camera::Ui(s.scene);
        Vec3 c = chip->Position(), h = chip->LossyScale() * 0.5f;
        Vec3 a = ui->WorldToScreenPoint(c + Vec3{-h.x, h.y, 0});
        Vec3 b = ui->WorldToScreenPoint(c + Vec3{h.x, -h.y, 0});
        EXPECT_GE(a.x, 0);
        EXPECT_LE(b.x, image.Width());
        int inside = 0, outside = 0;
        const int margin = 12; // clear of the HUD above
        for (int y = static_cast<int>(a.y) - margin; y <= static_cast<int>(b.y) + margin; ++y) {
            for (int x = static_cast<int>(a.x) - 40; x <= static_cast<int>(b.x) + 40; ++x) {
                Color p = image.At(x, y);
                if (std::min({p.r, p.g, p.b}) < 0.93f) continue; // not the label's white
                bool in = x >= a.x + 2 && x <= b.x - 2 && y >= a.y + 2 && y <= b.y - 2;
                (in ? inside : outside) += 1;
            }
        }
        EXPECT_GT(inside, 200) << "the digits show";
        EXPECT_EQ(outside, 0) << "white outside the chip";
    }

    test::GameScene s;
    engine::DrawList list;
    engine::Image image;
};

// A perfect bot plays level 1; the frame taken is the last one before the finish is reached.
TEST_F(RunScreenshot, TheFinishLineShowsBeforeTheBallCrossesIt) {
    s.Load();
    RunOptions options;
    options.start = options.autoplay = true;
    ASSERT_EQ(ConfigureRun(s.scene, options), "");
    engine::Object* finish = nullptr;
    auto near = [&] {
        for (engine::Object* o : s.scene.Objects())
            if (o->IsLive() && o->CompareTag("Finish")) finish = o;
        engine::Object* ball = gc().playerBall.Get();
        return finish && ball && finish->Position().z - ball->Position().z < 3;
    };
    ASSERT_TRUE(s.FramesUntil(near, 64 * 240)) << "no finish reached";
    ASSERT_FALSE(gc().didFinish);
    ASSERT_FALSE(gc().gameOver);
    Shoot("finish_line");
    Vec3 at = finish->Position();
    // The checkered strip on the floor's top surface: white and dark squares side by side, on
    // the half of the line away from the ball.
    const float square = 9.0f / 12, top = -0.68f;
    const bool ballLeft = gc().playerBall.Get()->Position().x < at.x;
    for (int i = ballLeft ? 6 : 0; i <= (ballLeft ? 10 : 4); i += 2) {
        SCOPED_TRACE(i);
        float x = -4.5f + square * (static_cast<float>(i) + 0.5f);
        EXPECT_GT(Brightest(SeenAt(at + Vec3{x, top, -0.375f})), 0.75f) << "a white square";
        EXPECT_LT(Brightest(SeenAt(at + Vec3{x + square, top, -0.375f})), 0.3f) << "a dark one";
    }
    // The posts, in gold.
    for (float side : {-1.0f, 1.0f}) {
        Color post = SeenAt(at + Vec3{4.9f * side, 1.5f, -0.23f});
        EXPECT_GT(post.r, 0.55f);
        EXPECT_LT(post.b, post.r * 0.6f) << "gold, not the sky";
    }
}

TEST_F(RunScreenshot, ASixDigitScoreStaysInsideItsChip) {
    s.Load();
    s.Seconds(1.5); // the menu's score, at its menu size
    gc().AddScore(987654);
    s.Frames(1);
    Shoot("score_menu");
    ExpectScoreInsideItsChip("main menu");
    gc().StartNewGame();
    s.Seconds(1);
    gc().AddScore(999999 - gc().score);
    s.Frames(1);
    Shoot("score_run");
    ExpectScoreInsideItsChip("run");
}

// The veil of the overlay a round waits behind after the game was away dims the whole picture
// under it, the score's label too; its own texts show in full white over it.
TEST_F(RunScreenshot, ThePausedVeilDimsTheScoreUnderIt) {
    s.Load();
    s.Seconds(1.5);
    gc().StartNewGame();
    s.Seconds(1);
    gc().AddScore(4321);
    s.Frames(1);
    Shoot("before_pause");
    engine::Object* chip = s.scene.Find("ScoreAnchor/ScoreLabel/Backing");
    ASSERT_NE(chip, nullptr);
    engine::Camera* ui = engine::Camera::Ui(s.scene);
    auto whiteIn = [&](engine::Object& o, engine::Vec3 half) {
        Vec3 a = ui->WorldToScreenPoint(o.Position() - half),
             b = ui->WorldToScreenPoint(o.Position() + half);
        std::vector<engine::Vec2> out;
        for (int y = static_cast<int>(std::min(a.y, b.y));
             y <= static_cast<int>(std::max(a.y, b.y)); ++y) {
            for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x) {
                Color p = image.At(x, y);
                if (std::min({p.r, p.g, p.b}) > 0.93f)
                    out.push_back({static_cast<float>(x), static_cast<float>(y)});
            }
        }
        return out;
    };
    const std::vector<engine::Vec2> digits = whiteIn(*chip, chip->LossyScale() * 0.5f);
    ASSERT_GT(digits.size(), 200u) << "the score's white digits";

    engine::Object* overlay = s.scene.Find("ResumeOverlay"); // the away-pause's overlay
    ASSERT_NE(overlay, nullptr);
    overlay->SetActive(true);
    Shoot("paused");
    // White under black at 65 %: 0.35.
    int bright = 0;
    for (engine::Vec2 p : digits)
        bright += Brightest(image.At(static_cast<int>(p.x), static_cast<int>(p.y))) > 0.45f;
    EXPECT_EQ(bright, 0) << "of " << digits.size() << " pixels of the score under the veil";
    engine::Object* title = overlay->Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(whiteIn(*title, {1.2f, 0.3f, 0}).size(), 200u) << "\"PAUSED\" over the veil";
}

} // namespace
} // namespace game
