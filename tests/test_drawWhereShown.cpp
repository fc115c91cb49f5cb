// The layers and trails drawn batched only where their pictures can show:
// the frame buffers of that drawing and of the whole quads must agree within
// one level a channel.
#include "drawBatch.h"
#include "sparseLayer.h"

#include "gameMain.h"
#include "loadGalaxy.h"
#include "player.h"
#include "smokeTrail.h"
#include "worldState.h"

#include "drawCompare.h"
#include "testSupport.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace drawcompare;

TEST_F(ShippedGame, DustLayerDrawnOnlyWhereItShowsIsTheSamePicture)
{
    // The dust layer alone over black, as the frame draws it, under cameras
    // at the game's zooms and places across the picture's repeats; the
    // batched drawing leaves out the tiles without a texel that shows, and
    // draws the whole quad where the view is turned or so far out that the
    // smaller pictures would be sampled, or the frame has no depth buffer to
    // mark (the offscreen frame of a scaled window).
    struct Camera {
        const char* name;
        point centre;
        float viewHeight;
        float turn;
        bool depthless;
        bool cut;
    };
    const Camera cameras[] = {{"the start", {0.0f, 0.0f}, 4000.0f, 0.0f, false, true},
                              {"across four repeats", {30000.0f, -20000.0f}, 4000.0f, 0.0f, false, true},
                              {"zoomed in", {1234.5f, 678.9f}, 4000.0f / 1.2f / 1.2f, 0.0f, false, true},
                              {"zoomed out once", {-41000.0f, 17000.0f}, 4000.0f * 1.2f, 0.0f, false, true},
                              {"across the layer's edge", {99000.0f, 98500.0f}, 4000.0f, 0.0f, false, true},
                              {"far out", {0.0f, 0.0f}, 40000.0f, 0.0f, false, false},
                              {"turned", {5000.0f, 5000.0f}, 4000.0f, 30.0f, false, false},
                              {"a frame without depth", {0.0f, 0.0f}, 4000.0f, 0.0f, true, false}};
    GLuint colour = 0, frame = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &frame);
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto drawLayer = [](const Camera& c) {
        spriteView(c.centre, c.viewHeight, c.turn, GL_ONE_MINUS_SRC_ALPHA);
        drawbatch::drawRepeatedLayer(textureAt(textures, TEXDUST), -XBOUND, XBOUND, -YBOUND, YBOUND, 20.0f);
    };
    // The picture is cut the second time the layer is drawn batched.
    drawLayer(cameras[0]);
    // The state the layer leaves, which the rest of the frame draws with.
    struct State {
        GLint bound = -1, depthFunc = 0;
        GLboolean depthTest = GL_TRUE, depthMask = GL_FALSE, colourMask[4] = {}, texturing = GL_FALSE;
        GLfloat depthRange[2] = {}, corner[4] = {};
        bool operator==(const State& o) const
        {
            return bound == o.bound && depthFunc == o.depthFunc && depthTest == o.depthTest &&
                   depthMask == o.depthMask && std::equal(colourMask, colourMask + 4, o.colourMask) &&
                   texturing == o.texturing && std::equal(depthRange, depthRange + 2, o.depthRange) &&
                   std::equal(corner, corner + 4, o.corner);
        }
    };
    for (const Camera& c : cameras) {
        int pieces[2] = {};
        State after[2];
        int run = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, c.depthless ? frame : 0);
        Difference d = drawnBothWays([&] {
            drawLayer(c);
            pieces[run] = drawbatch::repeatedLayerPieces();
            State& state = after[run++];
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.bound);
            glGetIntegerv(GL_DEPTH_FUNC, &state.depthFunc);
            state.depthTest = glIsEnabled(GL_DEPTH_TEST);
            state.texturing = glIsEnabled(GL_TEXTURE_2D);
            glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthMask);
            glGetBooleanv(GL_COLOR_WRITEMASK, state.colourMask);
            glGetFloatv(GL_DEPTH_RANGE, state.depthRange);
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, state.corner);
        });
        EXPECT_TRUE(after[0] == after[1]) << c.name;
        EXPECT_GT(testsupport::litPixels(), 1000) << c.name;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(d.pixels, 0) << c.name << ":" << d.where;
        EXPECT_EQ(pieces[0], -1) << c.name;
        if (c.cut)
            EXPECT_GT(pieces[1], 0) << c.name;
        else
            EXPECT_EQ(pieces[1], -1) << c.name;
    }
    glDeleteFramebuffers(1, &frame);
    glDeleteRenderbuffers(1, &colour);
}

TEST_F(ShippedGame, DustLayerWhosePictureComesAfterItsFirstDrawsIsCutOnceItHasOne)
{
    // A texture named before its picture is there (one loaded later in play)
    // is drawn whole while it has none, and cut as soon as it has one.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    auto drawLayer = [&] {
        testsupport::gameCamera(0.0f, 0.0f, 4000.0f);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTranslatef(0.0f, 0.0f, -1.0f);
        drawbatch::drawRepeatedLayer(texture, -XBOUND, XBOUND, -YBOUND, YBOUND, 20.0f);
        return drawbatch::repeatedLayerPieces();
    };
    // The first draw spares the read; the second finds no picture to cut.
    EXPECT_EQ(drawLayer(), -1);
    EXPECT_EQ(drawLayer(), -1);
    EXPECT_EQ(drawLayer(), -1);
    // Transparent but for one white texel.
    const int size = 64;
    std::vector<unsigned char> picture(static_cast<size_t>(size) * size * 4, 0);
    std::fill(picture.begin() + (10 * size + 20) * 4, picture.begin() + (10 * size + 21) * 4, 255);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    EXPECT_GT(drawLayer(), 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

TEST_F(ShippedGame, ExhaustSmokeDrawnOnlyWhereItCanShowIsTheSamePicture)
{
    // The player's exhaust as the game makes it, burning and coasting in turn,
    // a stretch of it hidden, over a grey that any puff would change. The
    // cameras give puffs from a few pixels across (sampled from the small
    // pictures) to hundreds, a turned view and a trail half beyond the edge.
    // Batched, each sample's puffs are drawn only as far out as they can show,
    // and the oldest, wholly faded samples not at all. Besides the cloud, a
    // picture whose smaller pictures show farther out than its full-size one:
    // a dot in the middle, white everywhere in the smaller ones.
    GLuint dot = 0;
    glGenTextures(1, &dot);
    glBindTexture(GL_TEXTURE_2D, dot);
    for (int level = 0, size = 64; size > 0; ++level, size /= 2) {
        std::vector<unsigned char> picture(static_cast<size_t>(size) * size * 4, level == 0 ? 0 : 255);
        for (int y = 28; level == 0 && y < 36; ++y)
            std::fill(picture.begin() + (y * size + 28) * 4, picture.begin() + (y * size + 36) * 4, 255);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto exhaust = [&](uint32_t picture) {
        SmokeTrail trail(70, {0.0f, 0.0f}, 15, 10.0f, 0.0f, 1.0f, 1.0f, 50.0f, 23.0f, 0.0006f, picture,
                         textureAt(textures, TEXSMOKECOLORS), game->universe->emitters);
        for (int i = 0; i < 90; ++i) {
            trail.setVisibility(i < 40 || i > 46);
            const float a = 0.05f * static_cast<float>(i);
            trail.update({-9.0f * static_cast<float>(i), 40.0f * std::sin(a)}, 15,
                         {-0.5f * std::cos(a), 0.3f * std::sin(3.0f * a)}, (i / 10) % 2 ? 20u : 10u);
        }
        trail.update({-810.0f, 0.0f}, 7, {-0.5f, 0.0f}, 20u);
        return trail;
    };
    struct Camera {
        const char* name;
        point centre;
        float viewHeight;
        float turn;
    };
    const Camera cameras[] = {{"the game's zoom", {-500.0f, 0.0f}, 4000.0f, 0.0f},
                              {"zoomed in", {-700.0f, 20.0f}, 700.0f, 0.0f},
                              {"zoomed in closely", {-790.0f, 0.0f}, 150.0f, 0.0f},
                              {"far out", {-400.0f, 0.0f}, 16000.0f, 0.0f},
                              {"turned", {-600.0f, 0.0f}, 1200.0f, 35.0f},
                              {"half beyond the edge", {-200.0f, 300.0f}, 1000.0f, 0.0f}};
    const unsigned char grey[3] = {115, 128, 140};
    const struct {
        const char* name;
        uint32_t texture;
    } pictures[] = {{"the cloud", textureAt(textures, TEXCLOUD)}, {"the dot", dot}};
    for (const auto& picture : pictures) {
        const SmokeTrail trail = exhaust(picture.texture);
        for (const Camera& c : cameras) {
            Difference d = drawnBothWays([&] {
                spriteView(c.centre, c.viewHeight, c.turn, GL_ONE_MINUS_SRC_ALPHA);
                glClearColor(grey[0] / 255.0f, grey[1] / 255.0f, grey[2] / 255.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                trail.draw({0.0f, 0.0f});
            });
            int smoky = 0;
            const std::vector<unsigned char> pixels = frameBuffer();
            for (size_t i = 0; i < pixels.size(); i += 4)
                smoky += pixels[i] != grey[0] || pixels[i + 1] != grey[1] || pixels[i + 2] != grey[2];
            EXPECT_GT(smoky, 200) << picture.name << ", " << c.name;
            EXPECT_EQ(d.pixels, 0) << picture.name << ", " << c.name << ":" << d.where;
        }
    }
    // The shaders are the shipped ones, so the puffs really were cut (sent as
    // arrays); a modder's would be drawn whole.
    arrayDraws = 0;
    exhaust(textureAt(textures, TEXCLOUD)).draw({0.0f, 0.0f});
    EXPECT_GT(arrayDraws, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDeleteTextures(1, &dot);
}
