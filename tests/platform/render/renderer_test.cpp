// Draws real frames through the offscreen driver, on desktop OpenGL and on OpenGL ES, and checks
// what the pictures show.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "gl_target.h"
#include "platform/render/camera_math.h"
#include "platform/render/program_cache.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::GlTarget;
using testing::ScratchPath;

constexpr Color kBackground{0.1f, 0.1f, 0.3f, 1};
constexpr Color kBoxColor{0.8f, 0.2f, 0.1f, 1};
constexpr Color kSkyBottom{0.9f, 0.5f, 0.2f, 1};
constexpr Color kSkyTop{0.2f, 0.4f, 0.9f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Vec3 kBoxCenter{0, 0, 5};
constexpr Vec3 kLineStart{3, 0.5f, 0}, kLineEnd{3, 0.5f, 12};
constexpr float kLabelSize = 48;
constexpr Vec3 kLabelPosition{0, 360, 0}; // UI units are pixels, origin at the screen centre

float Distance(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Vec2 Xy(Vec3 v) {
    return {v.x, v.y};
}

// The world camera 5 up and 10 back from the origin, tilted 20 degrees down; the UI camera in
// pixel units.
void SetCameras(DrawList& list, Vec2 screen) {
    list.world.position = {0, 5, -10};
    list.world.rotation = Quat::Euler({20, 0, 0});
    list.world.fieldOfView = 60;
    list.world.background = kBackground;
    list.ui = CameraView::Orthographic(screen.y / 2);
    list.ui.position = {0, 0, -10};
}

// A box, a fading line strip and a label: the scene most checks look at.
void FillScene(DrawList& list, Vec2 screen) {
    list.Clear();
    SetCameras(list, screen);
    list.meshes.Add(
        {MeshKind::Box, RenderPass::World, Mat4::Trs(kBoxCenter, {}, {2, 2, 2}), kBoxColor, {}});
    LineStripItem& strip = list.lines.AddSlot();
    strip.points = {{kLineStart, 0.6f, {1, 1, 0, 1}}, {kLineEnd, 0.6f, {1, 1, 0, 0}}};
    TextItem& label = list.texts.AddSlot();
    label = TextItem{"SCORE 42",
                     kWhite,
                     kLabelSize,
                     TextAlign::Center,
                     TextBaseline::Middle,
                     RenderPass::Ui,
                     Mat4::Trs(kLabelPosition, {}, {1, 1, 1}),
                     0,
                     0,
                     {0, 0, 0, 1},
                     {}};
}

// Expected colour of a face whose outward normal is `normal`, by the light model of DrawList.
Color LitColor(const DrawList& list, Color base, Vec3 normal) {
    float facing = std::max(0.0f, Dot(normal, -Normalized(list.light.direction)));
    return {base.r * (list.light.ambient.r + list.light.color.r * facing),
            base.g * (list.light.ambient.g + list.light.color.g * facing),
            base.b * (list.light.ambient.b + list.light.color.b * facing), 1};
}

class RendererTest : public ::testing::TestWithParam<GraphicsApi> {
protected:
    void SetUp() override {
        target = std::make_unique<GlTarget>(GetParam());
        if (!target->skipReason.empty()) GTEST_SKIP() << target->skipReason;
        ASSERT_TRUE(target->Ready());
        screen = target->window->DrawableSize();
    }

    Renderer& renderer() { return *target->renderer; }

    // Draws `list`, keeps the picture in `image` (and as a PNG for eyes), then presents.
    // This test's own file name (tests run in parallel processes), e.g. "render_Sky_GLES.png".
    static std::string PicturePath(const std::string& suffix) {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            c = c == '/' ? '_' : c;
        return ScratchPath("render_" + name + suffix + ".png");
    }

    // Draws `list`, keeps the picture in `image` (and as a PNG for eyes), then presents.
    void DrawAndCapture(const DrawList& list, const char* suffix = "") {
        renderer().Draw(list);
        ASSERT_EQ(renderer().LastFrame().glError, 0u);
        renderer().ReadPixels(image);
        std::string error;
        EXPECT_TRUE(renderer().Screenshot(PicturePath(suffix), error)) << error;
        target->window->Present();
    }

    Color PixelAt(Vec2 p) const { return image.At(static_cast<int>(p.x), static_cast<int>(p.y)); }

    std::unique_ptr<GlTarget> target;
    Vec2 screen;
    Image image;
};

TEST_P(RendererTest, ContextMatchesTheRequestedApi) {
    EXPECT_EQ(target->window->IsGles(), GetParam() == GraphicsApi::GLES)
        << target->window->GlVersion();
    EXPECT_EQ(screen.x, 540);
    EXPECT_EQ(screen.y, 960);
}

TEST_P(RendererTest, BackgroundFillsTheCorners) {
    DrawList list;
    FillScene(list, screen);
    DrawAndCapture(list);
    for (Vec2 corner : {Vec2{1, 1}, Vec2{screen.x - 2, 1}, Vec2{1, screen.y - 2}})
        EXPECT_LT(Distance(PixelAt(corner), kBackground), 0.02f) << corner.x << "," << corner.y;
}

TEST_P(RendererTest, BoxShowsItsLitColourAtItsProjectedCentre) {
    DrawList list;
    FillScene(list, screen);
    DrawAndCapture(list);
    Vec3 center = WorldToScreenPoint(list.world, kBoxCenter, screen);
    ASSERT_GT(center.z, 0);
    // The camera looks at the box's -z face (the ray to the centre enters through it).
    Color expected = LitColor(list, kBoxColor, {0, 0, -1});
    EXPECT_LT(Distance(PixelAt(Xy(center)), expected), 0.02f);
    // Its top face faces the light more squarely and shows brighter.
    Vec3 top = WorldToScreenPoint(list.world, kBoxCenter + Vec3{0, 1, 0.5f}, screen);
    EXPECT_LT(Distance(PixelAt(Xy(top)), LitColor(list, kBoxColor, {0, 1, 0})), 0.02f);
    EXPECT_GT(PixelAt(Xy(top)).r, PixelAt(Xy(center)).r);
}

TEST_P(RendererTest, LabelPixelsStayInsideItsRectangle) {
    DrawList list;
    FillScene(list, screen);
    DrawAndCapture(list);
    Vec2 size = renderer().MeasureText("SCORE 42", kLabelSize);
    ASSERT_GT(size.x, kLabelSize * 2);
    // UI units are pixels with y up from the centre; the label is centred on its position.
    float cx = screen.x / 2 + kLabelPosition.x, cy = screen.y / 2 - kLabelPosition.y;
    int inside = 0, outside = 0;
    for (int y = 0; y < static_cast<int>(screen.y / 3); ++y) {
        for (int x = 0; x < static_cast<int>(screen.x); ++x) {
            if (Distance(image.At(x, y), kWhite) > 0.2f) continue;
            bool in = std::abs(x - cx) <= size.x / 2 + 2 && std::abs(y - cy) <= size.y / 2 + 2;
            ++(in ? inside : outside);
        }
    }
    EXPECT_GT(inside, static_cast<int>(size.x * size.y * 0.08f));
    EXPECT_EQ(outside, 0);
}

// The box around every near-white pixel of the image, or an empty box.
struct Bounds {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Bounds WhiteBounds(const Image& image) {
    Bounds b;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            if (Distance(image.At(x, y), kWhite) > 0.3f) continue;
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        }
    }
    return b;
}

TEST_P(RendererTest, AlignAndBaselinePutTheLabelOnTheRightSideOfItsAnchor) {
    struct Case {
        TextAlign align;
        TextBaseline baseline;
    };
    const Case cases[] = {{TextAlign::Left, TextBaseline::Top},
                          {TextAlign::Right, TextBaseline::Bottom},
                          {TextAlign::Center, TextBaseline::Middle}};
    const Vec2 anchor = screen * 0.5f; // the UI origin
    for (const Case& c : cases) {
        DrawList list;
        SetCameras(list, screen);
        list.texts.Add({"Ag",
                        kWhite,
                        40,
                        c.align,
                        c.baseline,
                        RenderPass::Ui,
                        Mat4{},
                        0,
                        0,
                        {0, 0, 0, 1},
                        {}});
        DrawAndCapture(list);
        Bounds b = WhiteBounds(image);
        ASSERT_GE(b.x1, b.x0);
        const float w = static_cast<float>(b.x1 - b.x0), h = static_cast<float>(b.y1 - b.y0);
        switch (c.align) {
        case TextAlign::Left:
            EXPECT_NEAR(b.x0, anchor.x, 4);
            break;
        case TextAlign::Right:
            EXPECT_NEAR(b.x1, anchor.x, 4);
            break;
        case TextAlign::Center:
            EXPECT_NEAR(b.x0 + w / 2, anchor.x, 4);
            break;
        }
        switch (c.baseline) {
        case TextBaseline::Top:
            EXPECT_GT(b.y0, anchor.y);
            break; // the ink starts below the top
        case TextBaseline::Bottom:
            EXPECT_LT(b.y1, anchor.y);
            break;
        case TextBaseline::Middle:
            EXPECT_NEAR(b.y0 + h / 2, anchor.y, 6);
            break;
        }
    }
}

TEST_P(RendererTest, WorldLabelShowsWhereItsModelMatrixPutsIt) {
    DrawList list;
    SetCameras(list, screen);
    Vec3 at{-2, 1, 4};
    list.texts.Add({"+5",
                    kWhite,
                    1,
                    TextAlign::Center,
                    TextBaseline::Middle,
                    RenderPass::World,
                    Mat4::Trs(at, {}, {1, 1, 1}),
                    0,
                    0,
                    {0, 0, 0, 1},
                    {}});
    DrawAndCapture(list);
    Bounds b = WhiteBounds(image);
    ASSERT_GE(b.x1, b.x0);
    Vec3 expected = WorldToScreenPoint(list.world, at, screen);
    EXPECT_NEAR((b.x0 + b.x1) / 2.0f, expected.x, 6);
    EXPECT_NEAR((b.y0 + b.y1) / 2.0f, expected.y, 6);
    // One unit of em at depth ~11 on a 60-degree, 960-pixel-high view is about 80 pixels.
    EXPECT_GT(b.y1 - b.y0, 30);
}

TEST_P(RendererTest, LineStripFadesFromItsFirstColourToTheBackground) {
    DrawList list;
    FillScene(list, screen);
    DrawAndCapture(list);
    Vec3 nearEnd = WorldToScreenPoint(list.world, Lerp(kLineStart, kLineEnd, 0.05f), screen);
    Vec3 middle = WorldToScreenPoint(list.world, Lerp(kLineStart, kLineEnd, 0.5f), screen);
    Vec3 farEnd = WorldToScreenPoint(list.world, Lerp(kLineStart, kLineEnd, 0.97f), screen);
    Color yellow{1, 1, 0, 1};
    EXPECT_LT(Distance(PixelAt(Xy(nearEnd)), Lerp(kBackground, yellow, 0.95f)), 0.03f);
    EXPECT_LT(Distance(PixelAt(Xy(middle)), Lerp(kBackground, yellow, 0.5f)), 0.03f);
    EXPECT_LT(Distance(PixelAt(Xy(farEnd)), kBackground), 0.05f);
}

TEST_P(RendererTest, SkyGradientRunsFromBottomToTopColour) {
    DrawList list;
    SetCameras(list, screen);
    list.sky = {true, kSkyBottom, kSkyTop, std::nullopt};
    DrawAndCapture(list);
    int midX = static_cast<int>(screen.x / 2), bottom = static_cast<int>(screen.y) - 1;
    EXPECT_LT(Distance(image.At(midX, 0), kSkyTop), 0.01f);
    EXPECT_LT(Distance(image.At(midX, bottom), kSkyBottom), 0.01f);
    EXPECT_LT(Distance(image.At(midX, bottom / 2), Lerp(kSkyBottom, kSkyTop, 0.5f)), 0.01f);

    Color middle{0, 1, 0, 1};
    list.sky.middle = middle;
    DrawAndCapture(list, "_three");
    EXPECT_LT(Distance(image.At(midX, bottom / 2), middle), 0.01f);
    EXPECT_LT(Distance(image.At(midX, 0), kSkyTop), 0.01f);
}

TEST_P(RendererTest, UiSpritesDrawOverTheWorldNearestFirstAndUnlit) {
    DrawList list;
    FillScene(list, screen);
    Vec3 box = WorldToScreenPoint(list.world, kBoxCenter, screen);
    // UI pixel units: put a blue sprite over the box, and a green one in front of its left half.
    Vec3 at{box.x - screen.x / 2, screen.y / 2 - box.y, 0};
    Color blue{0, 0, 1, 1}, green{0, 1, 0, 1};
    list.meshes.Add({MeshKind::Sprite, RenderPass::Ui, Mat4::Trs(at, {}, {100, 100, 1}), blue, {}});
    list.meshes.Add({MeshKind::Sprite,
                     RenderPass::Ui,
                     Mat4::Trs(at + Vec3{-25, 0, -1}, {}, {50, 100, 1}),
                     green,
                     {}});
    DrawAndCapture(list);
    EXPECT_LT(Distance(PixelAt({box.x + 25, box.y}), blue), 0.01f);
    EXPECT_LT(Distance(PixelAt({box.x - 25, box.y}), green), 0.01f);
}

TEST_P(RendererTest, TranslucentSpriteBlendsOverWhatIsBehindIt) {
    DrawList list;
    SetCameras(list, screen);
    list.meshes.Add(
        {MeshKind::Sprite, RenderPass::Ui, Mat4::Trs({}, {}, {200, 200, 1}), {1, 1, 1, 0.5f}, {}});
    DrawAndCapture(list);
    EXPECT_LT(Distance(PixelAt(screen * 0.5f), Lerp(kBackground, kWhite, 0.5f)), 0.02f);
}

TEST_P(RendererTest, SphereAndParticlesShowWhereTheyAre) {
    DrawList list;
    SetCameras(list, screen);
    Vec3 sphere{-2, 1, 6}, particle{2, 2, 4};
    list.meshes.Add({MeshKind::Sphere,
                     RenderPass::World,
                     Mat4::Trs(sphere, {}, {2, 2, 2}),
                     {0.1f, 0.8f, 0.1f, 1},
                     {}});
    list.particles.Add({particle, 0.5f, {1, 0, 1, 1}});
    DrawAndCapture(list);
    Color sphereShown = PixelAt(Xy(WorldToScreenPoint(list.world, sphere, screen)));
    EXPECT_GT(sphereShown.g, 0.3f);
    EXPECT_LT(sphereShown.r, 0.2f);
    EXPECT_LT(Distance(PixelAt(Xy(WorldToScreenPoint(list.world, particle, screen))), {1, 0, 1, 1}),
              0.02f);
}

// A 200 x 100 sprite at the screen's centre in the UI's pixel units.
MeshInstance ShapedSprite(SpriteShape shape, Color color = kWhite, float z = 0) {
    MeshInstance m;
    m.kind = MeshKind::Sprite;
    m.pass = RenderPass::Ui;
    m.model = Mat4::Trs({0, 0, z}, {}, {200, 100, 1});
    m.color = color;
    m.shape = shape;
    return m;
}

TEST_P(RendererTest, ThreeHundredBoxesAndTenLabelsTakeTwoDrawCallsAndAHiddenSpriteNone) {
    DrawList list;
    SetCameras(list, screen);
    // A full-screen flash at rest: fully transparent, so it is not drawn.
    list.meshes.Add(ShapedSprite({}, {1, 1, 1, 0}));
    for (int i = 0; i < 300; ++i) {
        Vec3 p{static_cast<float>(i % 10) - 4.5f, 0, static_cast<float>(i / 10)};
        list.meshes.Add({MeshKind::Box,
                         RenderPass::World,
                         Mat4::Trs(p, {}, {0.8f, 0.8f, 0.8f}),
                         kBoxColor,
                         {}});
    }
    for (int i = 0; i < 10; ++i) {
        list.texts.Add({"label " + std::to_string(i),
                        kWhite,
                        24,
                        TextAlign::Left,
                        TextBaseline::Top,
                        RenderPass::Ui,
                        Mat4::Trs({-250, 400 - 40.0f * i, 0}, {}, {1, 1, 1}),
                        0,
                        0,
                        {0, 0, 0, 1},
                        {}});
    }
    DrawAndCapture(list);
    EXPECT_EQ(renderer().LastFrame().drawCalls, 2); // one for the boxes, one for the labels
    EXPECT_EQ(renderer().LastFrame().meshInstances, 300);
}

TEST_P(RendererTest, UnchangedLabelsRenderNoGlyphs) {
    DrawList list;
    FillScene(list, screen);
    renderer().Draw(list);
    EXPECT_GT(renderer().LastFrame().glyphsRasterized, 0);
    EXPECT_EQ(renderer().LastFrame().glyphsDrawn, 7); // "SCORE 42" less its space
    target->window->Present();
    FillScene(list, screen);
    renderer().Draw(list);
    EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 0);
    target->window->Present();
    list.texts[0].text = "SCORE 43"; // one new glyph
    renderer().Draw(list);
    EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 1);
}

// Queued glyphs are rendered a few per frame; once in, a changed or popping score uploads nothing.
TEST_P(RendererTest, PreparedGlyphsAreRenderedAheadSoAScoreChangeRendersNone) {
    DrawList list;
    FillScene(list, screen);
    EXPECT_GT(renderer().PrepareGlyphs(list, "0123456789"), 12);
    int frames = 0, ahead = 0;
    do {
        renderer().Draw(list);
        target->window->Present();
        ahead = renderer().LastFrame().glyphsAhead;
        EXPECT_LE(ahead, 12); // a bounded share of each frame
    } while ((ahead > 0 || frames == 0) && ++frames < 300);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(renderer().PrepareGlyphs(list, "0123456789"), 0); // all in already

    list.texts[0].text = "SCORE 9876";
    renderer().Draw(list);
    EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 0);
    target->window->Present();
    // Mid-pop, the digits show a size up (letters are prepared at the label's own size only).
    list.texts[0].model = Mat4::Trs(kLabelPosition, {}, {1.2f, 1.2f, 1});
    list.texts[0].text = "1350";
    renderer().Draw(list);
    EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 0);
}

// A label at a size whose glyphs are not in yet (shrinking, or an overshoot a little past its
// size) draws from the nearest size that has them all, scaled, and its own size comes in ahead
// over the next frames; a size beyond reach of any that is in (more than 1.5x past it) renders
// its glyphs at once.
TEST_P(RendererTest, ALabelBetweenSizesDrawsFromOneThatIsInAndItsOwnComesAhead) {
    DrawList list;
    FillScene(list, screen);
    renderer().Draw(list); // "SCORE 42" in at its own size
    target->window->Present();
    auto imageBytes = [&] {
        return std::vector<std::uint8_t>(image.Data(),
                                         image.Data() + 4 * image.Width() * image.Height());
    };
    for (float scale : {0.6f, 1.25f}) {
        SCOPED_TRACE(scale);
        list.texts[0].model = Mat4::Trs(kLabelPosition, {}, {scale, scale, 1});
        DrawAndCapture(list);
        EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 0);
        EXPECT_EQ(renderer().LastFrame().glyphsDrawn, 7);
        const std::vector<std::uint8_t> standIn = imageBytes();
        int ahead = renderer().LastFrame().glyphsAhead; // after this frame's own were laid out
        for (int frame = 0; frame < 3; ++frame) {
            renderer().Draw(list);
            ahead += renderer().LastFrame().glyphsAhead;
            target->window->Present();
        }
        EXPECT_GE(ahead, 7);
        DrawAndCapture(list); // now at its own size
        EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 0);
        EXPECT_NE(imageBytes(), standIn);
    }
    // 112 px wanted, and the nearest size in is 64: 1.75x, past the 1.5x a stand-in may be
    // magnified.
    list.texts[0].model = Mat4::Trs(kLabelPosition, {}, {2.2f, 2.2f, 1});
    renderer().Draw(list);
    EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 7);
}

// With a larger and a smaller size in, a label between them draws from the larger one (scaled
// down, as sharp as it gets) rather than the smaller one magnified: its picture is the one a
// renderer with only the larger size in draws, and not the one from only the smaller.
TEST_P(RendererTest, ALabelBetweenTwoSizesInDrawsFromTheLargerOne) {
    // At 1.1 the label wants 52.8 px (a raster size of 56); 1.0 puts 48 in, 1.25 puts 64 in.
    auto standIn = [&](std::initializer_list<float> before) {
        target.reset();
        target = std::make_unique<GlTarget>(GetParam());
        DrawList list;
        FillScene(list, screen);
        for (float scale : before) {
            list.texts[0].model = Mat4::Trs(kLabelPosition, {}, {scale, scale, 1});
            for (int frame = 0; frame < 4; ++frame) { // its own size comes in ahead
                renderer().Draw(list);
                target->window->Present();
            }
        }
        list.texts[0].model = Mat4::Trs(kLabelPosition, {}, {1.1f, 1.1f, 1});
        DrawAndCapture(list);
        EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 0);
        return std::vector<std::uint8_t>(image.Data(),
                                         image.Data() + 4 * image.Width() * image.Height());
    };
    const std::vector<std::uint8_t> both = standIn({1.0f, 1.25f});
    const std::vector<std::uint8_t> larger = standIn({1.25f});
    const std::vector<std::uint8_t> smaller = standIn({1.0f});
    EXPECT_NE(larger, smaller);
    EXPECT_EQ(both, larger);
}

// The programs linked at one launch are kept for the next, which links none from source and
// draws the same picture; a kept binary the driver refuses is linked from source after all, and
// a damaged file is said in one line and taken for none.
TEST_P(RendererTest, ProgramsKeptAtOneLaunchAreTakenAtTheNext) {
    const std::string path = ::testing::TempDir() + "/programs_" +
                             (GetParam() == GraphicsApi::GLES ? "es_" : "desktop_") +
                             std::to_string(getpid()) + ".bin";
    std::remove(path.c_str());
    Renderer::Options options;
    options.programCache = path;
    DrawList list;
    FillScene(list, screen);
    list.sky = {true, kSkyBottom, kSkyTop, std::nullopt};
    auto launch = [&](int fromCache) {
        target.reset();
        target = std::make_unique<GlTarget>(GetParam(), options);
        ASSERT_TRUE(target->Ready());
        EXPECT_EQ(renderer().ProgramsFromCache(), fromCache);
        DrawAndCapture(list);
    };
    launch(0);
    const std::vector<std::uint8_t> linked(image.Data(),
                                           image.Data() + 4 * image.Width() * image.Height());
    std::string error;
    ASSERT_TRUE(renderer().KeepPrograms(path, error)) << error;
    std::ifstream kept(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(kept)), {});
    ASSERT_GT(bytes.size(), 1000u) << "no binaries kept: the driver keeps none?";
    launch(6);
    EXPECT_EQ(
        std::vector<std::uint8_t>(image.Data(), image.Data() + 4 * image.Width() * image.Height()),
        linked);
    ASSERT_TRUE(renderer().KeepPrograms(path, error)) << error; // nothing new: left as it is

    // The same file with every binary in a format the driver does not take (as after an update
    // that kept its name): it refuses each, and every program is linked from source.
    const std::uint32_t driverLength =
        static_cast<unsigned char>(bytes[18]) | static_cast<unsigned char>(bytes[19]) << 8;
    const std::string driver = bytes.substr(22, driverLength);
    std::string problem;
    ProgramCache damaged = ProgramCache::Parse(bytes, driver, problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(damaged.Entries().size(), 6u);
    const std::vector<ProgramCache::Entry> entries = damaged.Entries();
    for (ProgramCache::Entry entry : entries) {
        entry.format ^= 0x5a5a;
        damaged.Put(std::move(entry));
    }
    ASSERT_TRUE(damaged.Write(path, error)) << error;
    launch(0);
    EXPECT_EQ(
        std::vector<std::uint8_t>(image.Data(), image.Data() + 4 * image.Width() * image.Height()),
        linked);

    // A file cut short: one line, and the programs from source.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, 100);
    {
        test::LogCapture log;
        launch(0);
        EXPECT_EQ(log.Count({"program cache " + path +
                             ": cut short at byte 100; the programs "
                             "are linked from their sources"}),
                  1);
    }
    std::remove(path.c_str());
}

// The sky is drawn behind what is opaque: a box in front of it keeps its own colour.
TEST_P(RendererTest, TheSkyFillsOnlyWhatTheOpaqueMeshesLeave) {
    DrawList list;
    FillScene(list, screen);
    list.sky = {true, kSkyBottom, kSkyTop, std::nullopt};
    DrawAndCapture(list);
    Vec3 box = WorldToScreenPoint(list.world, kBoxCenter + Vec3{0, 0, -1}, screen);
    EXPECT_LT(Distance(PixelAt(Xy(box)), LitColor(list, kBoxColor, {0, 0, -1})), 0.02f);
    int midX = static_cast<int>(screen.x / 2);
    EXPECT_LT(Distance(image.At(midX, 0), kSkyTop), 0.01f);
}

#if ENGINE_COUNTS_ALLOCATIONS
TEST_P(RendererTest, SteadyFramesAllocateNothing) {
    DrawList list;
    auto fill = [&] {
        FillScene(list, screen); // a fresh fill of the same scene, as a game frame makes it
        for (int i = 0; i < 3; ++i)
            list.particles.Add({{0, 1, 2}, 0.3f, kWhite});
        list.meshes.Add({MeshKind::Sphere,
                         RenderPass::World,
                         Mat4::Trs({-2, 0, 3}, {}, {1, 1, 1}),
                         {0, 1, 0, 0.5f},
                         {}});
    };
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        fill();
        renderer().Draw(list);
        target->window->Present();
    }
    fill();
    long long before = testing::AllocationCount();
    renderer().Draw(list);
    target->window->Present();
    EXPECT_EQ(testing::AllocationCount() - before, 0);
}
#endif

TEST_P(RendererTest, ScreenshotFileHoldsTheFrame) {
    DrawList list;
    FillScene(list, screen);
    renderer().Draw(list);
    std::string path = PicturePath(""), error;
    ASSERT_TRUE(renderer().Screenshot(path, error)) << error;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[2], 'N');
    EXPECT_FALSE(renderer().Screenshot("/nonexistent-dir/x.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

// Corner radius, soft edge and ring are fractions of the shorter side (100 pixels here).
TEST_P(RendererTest, SpriteShapesRoundFadeAndHollowTheirEdges) {
    struct Case {
        const char* name;
        SpriteShape shape;
        Vec2 offset; // from the screen's centre, pixels (y down)
        float cover; // how much of the sprite's white shows there, 0..1
    } const cases[] = {
        {"plain corner", {}, {97, 47}, 1},
        {"rounded corner cut", {0.25f, 0, 0}, {97, 47}, 0},
        {"rounded edge kept", {0.25f, 0, 0}, {97, 0}, 1},
        {"just inside the curve", {0.25f, 0, 0}, {75 + 14, 25 + 14}, 1},
        {"just outside the curve", {0.25f, 0, 0}, {75 + 20, 25 + 20}, 0},
        {"pill end", {0.5f, 0, 0}, {98, 0}, 1},
        {"pill end's corner", {0.5f, 0, 0}, {95, 40}, 0},
        {"soft centre", {0, 0.5f, 0}, {0, 0}, 1},
        {"soft half way", {0, 0.5f, 0}, {0, 25}, 0.5f},
        {"ring band", {0, 0, 0.1f}, {95, 0}, 1},
        {"ring hollow", {0, 0, 0.1f}, {80, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        SetCameras(list, screen);
        list.meshes.Add(ShapedSprite(c.shape));
        DrawAndCapture(list);
        Color got = PixelAt(screen * 0.5f + c.offset);
        Color want = Lerp(kBackground, kWhite, c.cover);
        EXPECT_LT(Distance(got, want), c.cover == 0.5f ? 0.12f : 0.03f);
    }
}

// An opaque rounded sprite hides a label behind it, as an opaque plain one does; a translucent
// one does not.
TEST_P(RendererTest, AnOpaqueShapedSpriteHidesALabelBehindIt) {
    for (float alpha : {1.0f, 0.5f}) {
        SCOPED_TRACE(alpha);
        DrawList list;
        SetCameras(list, screen);
        list.meshes.Add(ShapedSprite({0.3f, 0, 0}, {0, 0, 0, alpha}, 0));
        TextItem label;
        label.text = "HIDDEN";
        label.color = kWhite;
        label.size = 40;
        label.model = Mat4::Trs({0, 0, 5}, {}, {1, 1, 1}); // behind the sprite
        list.texts.Add(label);
        DrawAndCapture(list);
        int white = 0;
        for (int y = -30; y <= 30; ++y)
            for (int x = -90; x <= 90; ++x)
                white +=
                    PixelAt(screen * 0.5f + Vec2{static_cast<float>(x), static_cast<float>(y)}).r >
                    0.8f;
        if (alpha == 1) {
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_GT(white, 50);
        }
    }
}

// A label through the UI camera at the screen's centre, `size` pixels to the em.
TextItem CentredLabel(std::string text, Color color, RenderPass pass, float z, float size = 60) {
    TextItem label;
    label.text = std::move(text);
    label.color = color;
    label.size = size;
    label.pass = pass;
    label.model = Mat4::Trs({0, 0, z}, {}, {1, 1, 1});
    return label;
}

// The pixels around the screen's centre (a 240 x 80 box) for which `test` holds.
template <class Test>
std::vector<Vec2> CentrePixels(const Image& image, Vec2 screen, Test test) {
    std::vector<Vec2> out;
    for (int y = -40; y <= 40; ++y) {
        for (int x = -120; x <= 120; ++x) {
            Vec2 p = screen * 0.5f + Vec2{static_cast<float>(x), static_cast<float>(y)};
            if (test(image.At(static_cast<int>(p.x), static_cast<int>(p.y)))) out.push_back(p);
        }
    }
    return out;
}

// The atlas's texture starts with its first rows only and grows when a frame's glyphs outgrow
// them: a label laid out before the growth (the world's, laid out first) is laid out again, so the
// frame that grew shows what the next one, with every glyph in, shows.
TEST_P(RendererTest, AFrameWhoseGlyphsOutgrowTheAtlasFirstRowsDrawsAsTheNextDoes) {
    DrawList list;
    SetCameras(list, screen);
    const Vec3 at{0, 1, 4};
    TextItem world = CentredLabel("world", kWhite, RenderPass::World, 0, 1);
    world.model = Mat4::Trs(at, {}, {1, 1, 1});
    list.texts.Add(world);
    // Two shelves of the largest glyphs: well past the first rows.
    TextItem large = CentredLabel("ABCDEFGHIJKLMNOPQRSTUVWXYZ", kWhite, RenderPass::Ui, 0, 190);
    large.model = Mat4::Trs({0, -250, 0}, {}, {1, 1, 1});
    list.texts.Add(large);
    DrawAndCapture(list, "_grew");
    EXPECT_GT(renderer().LastFrame().glyphsRasterized, 26);
    EXPECT_TRUE(renderer().LastFrame().atlasGrown);
    const Image grew = image;
    DrawAndCapture(list, "_in");
    EXPECT_EQ(renderer().LastFrame().glyphsRasterized, 0);
    EXPECT_FALSE(renderer().LastFrame().atlasGrown);
    ASSERT_EQ(grew.Width(), image.Width());
    ASSERT_EQ(grew.Height(), image.Height());
    int differ = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            differ += Distance(grew.At(x, y), image.At(x, y)) > 0.01f;
    EXPECT_EQ(differ, 0);
    const Vec3 shown = WorldToScreenPoint(list.world, at, screen);
    int ink = 0;
    for (int y = -30; y <= 30; ++y)
        for (int x = -80; x <= 80; ++x)
            ink += Distance(PixelAt(Xy(shown) + Vec2{static_cast<float>(x), static_cast<float>(y)}),
                            kWhite) < 0.1f;
    EXPECT_GT(ink, 100) << "the world label shows";
}

// Translucent glass in the overlay dims the UI's labels under it as it dims everything else,
// though the glass lies farther from the camera than the label; the overlay costs its own draw
// call and nothing more.
TEST_P(RendererTest, OverlayGlassDimsTheUiLabelsUnderIt) {
    DrawList list;
    SetCameras(list, screen);
    list.texts.Add(CentredLabel("DIMMED", kWhite, RenderPass::Ui, 0));
    DrawAndCapture(list, "_bare");
    const int callsWithout = renderer().LastFrame().drawCalls;
    std::vector<Vec2> ink =
        CentrePixels(image, screen, [](Color c) { return Distance(c, kWhite) < 0.02f; });
    ASSERT_GT(ink.size(), 50u) << "the label's solid ink";

    const Color glass{0, 0, 0, 0.5f};
    list.meshes.Add({MeshKind::Sprite,
                     RenderPass::Overlay,
                     Mat4::Trs({0, 0, 5}, {}, {400, 400, 1}),
                     glass,
                     {}});
    DrawAndCapture(list, "_glass");
    EXPECT_EQ(renderer().LastFrame().drawCalls, callsWithout + 1);
    for (Vec2 p : ink)
        ASSERT_LT(Distance(PixelAt(p), Lerp(kWhite, glass, 0.5f)), 0.03f) << p.x << ", " << p.y;
    EXPECT_LT(Distance(PixelAt(screen * 0.5f + Vec2{0, 150}), Lerp(kBackground, glass, 0.5f)),
              0.02f);
    // Past the glass's edge the label's pass shows as it was.
    EXPECT_LT(Distance(PixelAt({10, 10}), kBackground), 0.01f);
}

// A label of the overlay shows over the UI's sprites, even an opaque one nearer the camera than
// it: the overlay has a depth of its own. Within the overlay, depth orders as in any pass.
TEST_P(RendererTest, AnOverlayLabelShowsOverUiSpritesNearerThanIt) {
    DrawList list;
    SetCameras(list, screen);
    const Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // The UI's sprite, near the camera.
    list.meshes.Add(
        {MeshKind::Sprite, RenderPass::Ui, Mat4::Trs({0, 0, -5}, {}, {400, 200, 1}), green, {}});
    list.texts.Add(CentredLabel("SHOWN", red, RenderPass::Overlay, 5));
    DrawAndCapture(list);
    EXPECT_EQ(renderer().LastFrame().drawCalls, 2); // the UI's sprite, the overlay's label
    auto isRed = [](Color c) { return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f; };
    EXPECT_GT(CentrePixels(image, screen, isRed).size(), 50u) << "the overlay's label";
    EXPECT_GT(
        CentrePixels(image, screen, [&](Color c) { return Distance(c, green) < 0.01f; }).size(),
        1000u)
        << "the UI's sprite around it";

    // An opaque overlay sprite nearer than the label hides it; one farther lies under it.
    for (float z : {4.0f, 6.0f}) {
        SCOPED_TRACE(z);
        DrawList covered = list;
        covered.meshes.Add({MeshKind::Sprite,
                            RenderPass::Overlay,
                            Mat4::Trs({0, 0, z}, {}, {400, 200, 1}),
                            blue,
                            {}});
        DrawAndCapture(covered, z < 5 ? "_hidden" : "_over_card");
        EXPECT_EQ(CentrePixels(image, screen, isRed).empty(), z < 5);
    }
}

TEST_P(RendererTest, AnOutlineRingsTheGlyphsAndMaxWidthShrinksTheLabel) {
    auto bounds = [&](Color of) {
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (Distance(image.At(x, y), of) < 0.1f) {
                    lo = {std::min(lo.x, float(x)), std::min(lo.y, float(y))};
                    hi = {std::max(hi.x, float(x)), std::max(hi.y, float(y))};
                }
        return std::pair{lo, hi};
    };
    TextItem label;
    label.text = "WIDE LABEL";
    label.color = kWhite;
    label.size = 60;
    DrawList list;
    SetCameras(list, screen);
    list.texts.Add(label);
    DrawAndCapture(list, "_plain");
    auto [plainLo, plainHi] = bounds(kWhite);
    const float plainWidth = plainHi.x - plainLo.x;
    ASSERT_GT(plainWidth, 200);

    list.texts.Clear();
    label.maxWidth = 150;
    label.outline = 0.1f;
    label.outlineColor = {1, 0, 0, 1};
    list.texts.Add(label);
    DrawAndCapture(list, "_outlined");
    auto [lo, hi] = bounds(kWhite);
    auto [redLo, redHi] = bounds({1, 0, 0, 1});
    EXPECT_LE(hi.x - lo.x, 151) << "shrunk to its maximum width";
    EXPECT_GT(hi.x - lo.x, 140);
    // The red ring stands 0.1 of the label's size around the white, however far it shrank.
    const float ring = 0.1f * 60;
    EXPECT_NEAR(lo.x - redLo.x, ring, 2.5f);
    EXPECT_NEAR(redHi.x - hi.x, ring, 2.5f);
}

// An outline is one quad per glyph under the fill's, and it fades with the label evenly: half
// way out, the ring shows half its colour over the background.
TEST_P(RendererTest, AnOutlineCostsOneQuadPerGlyphAndFadesWithItsLabel) {
    TextItem label;
    label.text = "OO";
    label.color = kWhite;
    label.size = 80;
    label.outline = 0.1f;
    label.outlineColor = {1, 0, 0, 1};
    DrawList list;
    SetCameras(list, screen);
    list.texts.Add(label);
    DrawAndCapture(list, "_opaque");
    EXPECT_EQ(renderer().LastFrame().glyphsDrawn, 4);
    // The ring's middle, left of the first O: the red's own colour.
    int left = image.Width(), row = image.Height() / 2;
    for (int x = 0; x < image.Width(); ++x) {
        if (Distance(image.At(x, row), {1, 0, 0, 1}) < 0.1f) {
            left = x;
            break;
        }
    }
    ASSERT_LT(left, image.Width());
    const int ringMiddle = left + 3; // the ring is 8 pixels wide
    EXPECT_LT(Distance(image.At(ringMiddle, row), {1, 0, 0, 1}), 0.05f);

    list.texts.Clear();
    label.color.a = 0.5f;
    list.texts.Add(label);
    DrawAndCapture(list, "_half");
    EXPECT_LT(Distance(image.At(ringMiddle, row), Lerp(kBackground, {1, 0, 0, 1}, 0.5f)), 0.05f);
}

// With fog, a far box takes the sky's colour at its height on the screen; a near one keeps its own.
TEST_P(RendererTest, FogFadesFarBoxesIntoTheSky) {
    DrawList list;
    SetCameras(list, screen);
    list.sky = {true, kSkyBottom, kSkyTop, std::nullopt};
    list.world.fogStart = 20;
    list.world.fogEnd = 60;
    const Vec3 nearBox{0, 0, 5}, farBox{0, 5, 80};
    for (Vec3 at : {nearBox, farBox})
        list.meshes.Add(
            {MeshKind::Box, RenderPass::World, Mat4::Trs(at, {}, {2, 2, 2}), kBoxColor, {}});
    DrawAndCapture(list);
    Vec3 n = WorldToScreenPoint(list.world, nearBox, screen);
    Vec3 f = WorldToScreenPoint(list.world, farBox, screen);
    EXPECT_LT(Distance(PixelAt(Xy(n)), LitColor(list, kBoxColor, {0, 0, -1})), 0.03f);
    float t = 1 - f.y / screen.y; // the sky's mix at that row, 0 at the bottom
    EXPECT_LT(Distance(PixelAt(Xy(f)), Lerp(kSkyBottom, kSkyTop, t)), 0.03f);
}

// A renderer made without its warm-up draws its first frame as a warmed one does; the warm-up,
// run later between two frames, touches only the one pixel it draws into (the bottom left) and
// leaves nothing behind that changes the next frame.
TEST_P(RendererTest, WarmUpBetweenFramesTouchesOnePixelAndChangesNoFrame) {
    DrawList list;
    FillScene(list, screen);
    list.sky = {true, kSkyBottom, kSkyTop, std::nullopt};
    DrawAndCapture(list, "_warmed");
    const Image warmed = image;
    Renderer::Options options;
    options.warmUpAtCreate = false;
    target.reset(); // the warmed one's context goes first
    target = std::make_unique<GlTarget>(GetParam(), options);
    ASSERT_TRUE(target->Ready());
    EXPECT_FALSE(renderer().WarmedUp());
    renderer().Draw(list);
    renderer().ReadPixels(image);
    const Image first = image;
    renderer().WarmUp();
    EXPECT_TRUE(renderer().WarmedUp());
    renderer().ReadPixels(image);
    const Image afterWarmUp = image;
    target->window->Present();
    DrawAndCapture(list, "_next");
    const int w = first.Width(), h = first.Height();
    int firstDiffers = 0, warmUpChanged = 0, nextDiffers = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            firstDiffers += Distance(first.At(x, y), warmed.At(x, y)) > 0;
            nextDiffers += Distance(image.At(x, y), first.At(x, y)) > 0;
            if (x == 0 && y == h - 1) continue;
            warmUpChanged += Distance(afterWarmUp.At(x, y), first.At(x, y)) > 0;
        }
    }
    EXPECT_EQ(firstDiffers, 0);
    EXPECT_EQ(warmUpChanged, 0);
    EXPECT_EQ(nextDiffers, 0);
}

INSTANTIATE_TEST_SUITE_P(Apis, RendererTest,
                         ::testing::Values(GraphicsApi::DesktopGL, GraphicsApi::GLES),
                         [](const auto& info) {
                             return info.param == GraphicsApi::GLES ? "GLES" : "DesktopGL";
                         });

} // namespace
} // namespace engine
