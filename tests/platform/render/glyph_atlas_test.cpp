// The glyph texture read back through a framebuffer: a full atlas starts afresh with every texel
// of the glyphs it dropped gone, down to its last rows; a texture grown past its first rows keeps
// every glyph's texels where the glyph's new rectangle finds them.
#include "gl_target.h"
#include "platform/render/gl_api.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/window.h"

#include <SDL2/SDL_video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// The framebuffer calls, which the renderer itself never makes.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;

    bool Load() {
        GenFramebuffers =
            reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
        BindFramebuffer =
            reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        FramebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
            SDL_GL_GetProcAddress("glFramebufferTexture2D"));
        CheckFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
            SDL_GL_GetProcAddress("glCheckFramebufferStatus"));
        DeleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(
            SDL_GL_GetProcAddress("glDeleteFramebuffers"));
        return GenFramebuffers && BindFramebuffer && FramebufferTexture2D &&
               CheckFramebufferStatus && DeleteFramebuffers;
    }
};

class GlyphAtlasTest : public testing::GlContextTest {
protected:
    void SetUp() override {
        GlContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(fb.Load());
    }

    // Every texel of the atlas texture, row 0 first.
    std::vector<std::uint8_t> ReadBack(GLuint texture, int width, int height) {
        GLuint framebuffer = 0;
        fb.GenFramebuffers(1, &framebuffer);
        fb.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        fb.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        EXPECT_EQ(fb.CheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        fb.BindFramebuffer(GL_FRAMEBUFFER, 0);
        fb.DeleteFramebuffers(1, &framebuffer);
        std::vector<std::uint8_t> red(rgba.size() / 4);
        for (std::size_t i = 0; i < red.size(); ++i)
            red[i] = rgba[i * 4];
        return red;
    }

    // An atlas of the game's font, `width` x `height` texels.
    void Create(GlyphAtlas& atlas, int width, int height) {
        std::string error;
        ASSERT_TRUE(
            atlas.Create(gl, GAME_ASSETS_DIR "/fonts/Comfortaa-Bold.ttf", width, height, error))
            << error;
    }

    FramebufferApi fb;
};

// A full atlas starts afresh without clearing what it drops at once: rows are cleared as new
// glyphs reach them. Wherever a glyph placed after the reset lies, the texels around it (which
// filtering at its edges reads) hold nothing of the glyphs dropped.
TEST_F(GlyphAtlasTest, AFullAtlasStartsAfreshAndEachNewGlyphLiesAmongClearedTexels) {
    // Wide enough that rows are cleared in several bands, the last one partial.
    constexpr int kWidth = 2048, kHeight = 80;
    GlyphAtlas atlas;
    ASSERT_NO_FATAL_FAILURE(Create(atlas, kWidth, kHeight));
    // Outline glyphs, the tallest, until the texture is full, then after the reset until they
    // reach its last, partial band of rows (64 to 79) again.
    std::vector<GlyphAtlas::Glyph> placed; // after the reset
    float droppedBottom = 0;               // the lowest edge of a glyph the reset dropped
    float placedBottom = 0;
    for (int size = GlyphAtlas::SizeIndexFor(20); size < GlyphAtlas::kSizeCount; ++size) {
        for (char32_t c = U'!'; c <= U'~' && placedBottom * kHeight <= 70; ++c) {
            const GlyphAtlas::Glyph* glyph = atlas.Find(size, c, GlyphAtlas::Style::Outline);
            if (glyph == nullptr) continue;
            if (atlas.Resets() == 1) {
                placed.push_back(*glyph);
                placedBottom = std::max(placedBottom, glyph->v1);
            } else {
                droppedBottom = std::max(droppedBottom, glyph->v1);
            }
        }
    }
    ASSERT_EQ(atlas.Resets(), 1);
    ASSERT_FALSE(placed.empty());
    const std::vector<std::uint8_t> texels = ReadBack(atlas.Texture(), kWidth, kHeight);
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    auto inside = [&](int x, int y) {
        for (const GlyphAtlas::Glyph& g : placed) {
            if (x >= static_cast<int>(g.u0 * kWidth + 0.5f) &&
                x < static_cast<int>(g.u1 * kWidth + 0.5f) &&
                y >= static_cast<int>(g.v0 * kHeight + 0.5f) &&
                y < static_cast<int>(g.v1 * kHeight + 0.5f))
                return true;
        }
        return false;
    };
    const int rows = std::min(kHeight, static_cast<int>(placedBottom * kHeight + 0.5f) + 1);
    int inked = 0, stale = 0, lastStaleRow = -1;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t t = texels[static_cast<std::size_t>(y) * kWidth + x];
            if (inside(x, y)) {
                inked += t != 0;
            } else if (t != 0) {
                ++stale;
                lastStaleRow = y;
            }
        }
    }
    // Both fills held ink in the last, partial band of rows (64 to 79).
    EXPECT_GT(droppedBottom * kHeight, 70);
    EXPECT_GT(placedBottom * kHeight, 70);
    EXPECT_GT(inked, 0) << "the glyphs placed after the reset are in the texture";
    EXPECT_EQ(stale, 0) << "texels left of the dropped glyphs, the last in row " << lastStaleRow;
}

// The texels of a glyph's rectangle, read from the texture's texels (`width` across, `height`
// down), row by row.
std::vector<std::uint8_t> GlyphTexels(const std::vector<std::uint8_t>& texels, int width,
                                      int height, const GlyphAtlas::Glyph& g) {
    const int x0 = static_cast<int>(g.u0 * width + 0.5f),
              x1 = static_cast<int>(g.u1 * width + 0.5f);
    const int y0 = static_cast<int>(g.v0 * height + 0.5f),
              y1 = static_cast<int>(g.v1 * height + 0.5f);
    std::vector<std::uint8_t> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.push_back(texels[static_cast<std::size_t>(y) * width + x]);
    return out;
}

// The texture is made with its first rows only; glyphs queued ahead wait until it is full height,
// which the next frame's start makes; so does a glyph that does not fit the first rows, and every
// glyph placed before keeps its texels, found through its new rectangle.
TEST_F(GlyphAtlasTest, GrowingPastTheFirstRowsKeepsEveryGlyphWhereItsRectangleSays) {
    constexpr int kWidth = 1024, kHeight = 1024;
    const int size = GlyphAtlas::SizeIndexFor(40);
    {
        GlyphAtlas queued;
        ASSERT_NO_FATAL_FAILURE(Create(queued, kWidth, kHeight));
        ASSERT_EQ(queued.Queue(size, {U'x'}), 1);
        EXPECT_EQ(queued.RenderQueued(10), 0) << "nothing rendered ahead into the first rows";
        EXPECT_FALSE(queued.AtFullHeight());
        queued.BeginFrame();
        EXPECT_TRUE(queued.AtFullHeight());
        EXPECT_EQ(queued.RenderQueued(10), 1);
    }
    GlyphAtlas atlas;
    ASSERT_NO_FATAL_FAILURE(Create(atlas, kWidth, kHeight));
    ASSERT_FALSE(atlas.AtFullHeight());
    ASSERT_EQ(atlas.Queue(size, {U'x', U'y'}), 2);
    EXPECT_EQ(atlas.RenderQueued(10), 0) << "nothing rendered ahead into the first rows alone";

    // Glyphs one by one until one lands past the first rows; those before it, and the texture's
    // first rows as they were then.
    struct Placed {
        char32_t c;
        int sizeIndex;
        std::vector<std::uint8_t> texels;
    };
    std::vector<Placed> before;
    std::vector<std::uint8_t> firstRows = ReadBack(atlas.Texture(), kWidth, GlyphAtlas::kFirstRows);
    const int layouts = atlas.Layouts();
    for (int sizeIndex = GlyphAtlas::SizeIndexFor(60);
         sizeIndex < GlyphAtlas::kSizeCount && !atlas.AtFullHeight(); ++sizeIndex) {
        for (char32_t c = U'A'; c <= U'Z' && !atlas.AtFullHeight(); ++c) {
            const GlyphAtlas::Glyph* g = atlas.Find(sizeIndex, c);
            ASSERT_NE(g, nullptr);
            if (atlas.AtFullHeight()) break;
            firstRows = ReadBack(atlas.Texture(), kWidth, GlyphAtlas::kFirstRows);
            before.push_back(
                {c, sizeIndex, GlyphTexels(firstRows, kWidth, GlyphAtlas::kFirstRows, *g)});
        }
    }
    ASSERT_TRUE(atlas.AtFullHeight());
    EXPECT_EQ(atlas.Layouts(), layouts + 1);
    ASSERT_GT(before.size(), 5u);
    const std::vector<std::uint8_t> full = ReadBack(atlas.Texture(), kWidth, kHeight);
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const Placed& p : before) {
        SCOPED_TRACE(static_cast<char>(p.c));
        ASSERT_TRUE(atlas.Has(p.sizeIndex, p.c, GlyphAtlas::Style::Fill));
        const GlyphAtlas::Glyph* g = atlas.Find(p.sizeIndex, p.c);
        EXPECT_GT(std::count_if(p.texels.begin(), p.texels.end(), [](auto t) { return t > 0; }), 0);
        EXPECT_EQ(GlyphTexels(full, kWidth, kHeight, *g), p.texels);
    }
    EXPECT_EQ(atlas.RenderQueued(10), 2) << "once full height, the queue is rendered";
}

} // namespace
} // namespace engine
