// The numeric toolbox, game time, the random draw and the texture slot lists.
#include "basics.h"

#include "testSupport.h"

#include <GL/glew.h>
#include <SDL.h>
#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

TEST(Basics, IntersectCircleLine)
{
    struct Case {
        point a, b, c;
        float r;
        bool hit;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, 3}, 4, true},     // passes through the circle
        {{0, 0}, {10, 0}, {5, 4}, 4, false},    // nearest point exactly r away: no hit
        {{0, 0}, {10, 0}, {13, 0}, 4, true},    // centre beyond b: measured to b (3)
        {{0, 0}, {10, 0}, {15, 0}, 4, false},   // centre beyond b, 5 from b
        {{0, 0}, {10, 0}, {-3, 0}, 4, true},    // centre behind a: measured to a
        {{0, 0}, {10, 0}, {-5, 0}, 4, false},
        {{2, 2}, {2, 2}, {2, 2}, 4, false},     // zero-length segment never hits
    };
    for (const Case& c : cases)
        EXPECT_EQ(intersectCircleLine(c.a, c.b, c.c, c.r), c.hit)
            << "centre " << c.c.x << "," << c.c.y << " r " << c.r;
}

TEST(Basics, ToStringUsesSixSignificantDigits)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {12.5f, "12.5"}, {60.0f, "60"}, {0.15f, "0.15"}, {1000000.0f, "1e+06"}, {-3.0f, "-3"},
        {0.0001f, "0.0001"}, {123456.7f, "123457"}, {0.1f, "0.1"}, {1234567.0f, "1.23457e+06"},
        {999999.0f, "999999"}, {0.0f, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toString(c.value), c.text);
}

TEST(Basics, PixelToGameTruncatesTowardZero)
{
    EXPECT_EQ(pixelToGame(-2.7f), -2);
    EXPECT_EQ(pixelToGame(2.7f), 2);
    EXPECT_EQ(gameToPixel(-5), -5.0f);
}

TEST(Basics, NormalizeOfZeroVectorIsZero)
{
    point n = normalize({0.0f, 0.0f});
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    point unit = normalize({3.0f, -4.0f});
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.y, -0.8f);
    EXPECT_FLOAT_EQ(pointDistance({1, 1}, {4, 5}), 5.0f);
    EXPECT_FLOAT_EQ(sqPointDistance({1, 1}, {4, 5}), 25.0f);
}

TEST(Basics, RandomCoordinatesStayInRange)
{
    seedRandom(12345);
    bool sawLowEnd = false;
    for (int i = 0; i < 200000; ++i) {
        int draw = gameRand();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
        float close = closeRandLoc(2000);
        ASSERT_GE(close, -2000.0f);
        ASSERT_LE(close, 1998.0f);
        ASSERT_EQ(static_cast<int>(close) % 2, 0);
        sawLowEnd = sawLowEnd || close == -2000.0f;
        float far = randLoc();
        ASSERT_GE(far, -100000.0f);
        ASSERT_LE(far, 99999.0f);
    }
    EXPECT_TRUE(sawLowEnd);

    // Each coordinate is its formula applied to one draw: seven times the
    // draw, wrapped into the world or into the close square.
    float highest = -100000.0f;
    seedRandom(777);
    for (int i = 0; i < 2000; ++i) {
        uint32_t state = randomGeneratorState();
        int32_t r = gameRand();
        seedRandom(state);
        ASSERT_EQ(closeRandLoc(2000), static_cast<float>(((7 * r) % 2000) * 2 - 2000)) << "draw " << r;
        seedRandom(state);
        float far = randLoc();
        ASSERT_EQ(far, static_cast<float>((7 * r) % 200000 - 100000)) << "draw " << r;
        highest = std::max(highest, far);
    }
    // The draws reach the top of the world, not only a part of it.
    EXPECT_GT(highest, 90000.0f);
}

TEST(Basics, GameTimeFollowsTheTickCounterAndWraps)
{
    setTime(0);
    uint32_t start = SDL_GetTicks();
    uint32_t time = getTime();
    EXPECT_LE(time, SDL_GetTicks() - start + 1);
    // A time far above the tick counter makes the offset wrap; the sum still holds.
    setTime(4000000000u);
    uint32_t later = getTime();
    EXPECT_GE(later, 4000000000u);
    EXPECT_LT(later - 4000000000u, 1000u);
    setTime(0);
}

TEST(Textures, MissingFileKeepsItsSlot)
{
    std::string dir = testsupport::makeTempDir("quonzel-textures");
    {
        testsupport::ScopedWorkDir work(dir);
        textures.clear();
        projTextures.clear();
        std::string out = testsupport::captureStdout([] { loadTextures(); });
        EXPECT_EQ(textures.size(), 24u);
        EXPECT_EQ(projTextures.size(), 3u);
        for (uint32_t texture : textures)
            EXPECT_EQ(texture, 0u);
        std::vector<std::string> printed = testsupport::lines(out);
        ASSERT_EQ(printed.size(), 27u);
        EXPECT_EQ(printed[1].rfind("SOIL error loading mouse.png: ", 0), 0u) << printed[1];
        EXPECT_EQ(printed[2].rfind("SOIL error loading enemy.png: ", 0), 0u);
    }
    {
        // With the shipped pictures every slot is filled, in slot order.
        testsupport::ScopedWorkDir work(testsupport::runDir());
        textures.clear();
        projTextures.clear();
        uiTextures.clear();
        std::string out = testsupport::captureStdout([] {
            loadTextures();
            loadUITextures();
        });
        EXPECT_EQ(out, "");
        ASSERT_EQ(textures.size(), 24u);
        ASSERT_EQ(uiTextures.size(), 5u);
        for (uint32_t texture : textures)
            EXPECT_NE(texture, 0u);
        EXPECT_NE(textures[TEXPLAYER], textures[TEXMOUSE]);
        // The projectile pictures are separate texture objects from the main slots.
        EXPECT_NE(projTextures[PROJTEXBULLETDOT], textures[TEXBULLETDOT]);
    }
    EXPECT_EQ(textureAt(textures, -1), 0u);
    EXPECT_EQ(textureAt(textures, 24), 0u);
}

namespace {

// What a texture holds and how it is sampled: its size, format, sampling
// parameters, whether it has a full chain of mipmaps, and the pixels of every level.
struct TextureContents {
    GLint width = 0, height = 0, format = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    bool mipmapped = false;
    std::vector<unsigned char> pixels;
    std::string describe() const
    {
        return std::to_string(width) + "x" + std::to_string(height) + " format " + std::to_string(format) +
               " filters " + std::to_string(minFilter) + "/" + std::to_string(magFilter) + " wrap " +
               std::to_string(wrapS) + "/" + std::to_string(wrapT) + (mipmapped ? " mipmapped" : "");
    }
    bool operator==(const TextureContents& o) const
    {
        return width == o.width && height == o.height && format == o.format && minFilter == o.minFilter &&
               magFilter == o.magFilter && wrapS == o.wrapS && wrapT == o.wrapT && mipmapped == o.mipmapped &&
               pixels == o.pixels;
    }
};

TextureContents contentsOf(uint32_t texture)
{
    TextureContents c;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &c.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &c.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &c.format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &c.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &c.magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &c.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &c.wrapT);
    int last = 0;
    while ((std::max(c.width, c.height) >> (last + 1)) > 0)
        ++last;
    GLint lastWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, last, GL_TEXTURE_WIDTH, &lastWidth);
    c.mipmapped = last > 0 && lastWidth == 1;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0; level <= (c.mipmapped ? last : 0); ++level) {
        GLint levelWidth = 0, levelHeight = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &levelWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &levelHeight);
        size_t at = c.pixels.size();
        c.pixels.resize(at + static_cast<size_t>(levelWidth) * static_cast<size_t>(levelHeight) * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, c.pixels.data() + at);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return c;
}

} // namespace

TEST(Textures, LoadedAsTheImageLoaderWouldLoadThem)
{
    // Every shipped picture, with and without mipmaps: the same texture, every
    // mipmap level included, as the image loader makes of it.
    testsupport::ScopedWorkDir work(testsupport::runDir());
    const char* files[] = {"player.png", "dust.png", "background2.png", "flame.tga", "wormhole1.tga",
                           "smokeColors.png", "buttonUp.png", "shipDrone.png", "bulletDot.png"};
    for (const char* file : files) {
        for (int mode : {0, 1}) {
            unsigned flags = SOIL_FLAG_INVERT_Y | (mode == 1 ? static_cast<unsigned>(SOIL_FLAG_MIPMAPS) : 0u);
            uint32_t reference = SOIL_load_OGL_texture(file, SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID, flags);
            ASSERT_NE(reference, 0u) << file;
            uint32_t ours = loadSingleTexture(file, mode);
            ASSERT_NE(ours, 0u) << file;
            TextureContents a = contentsOf(ours), b = contentsOf(reference);
            EXPECT_TRUE(a == b) << file << " mode " << mode << ": " << a.describe() << " against "
                                << b.describe() << (a.pixels == b.pixels ? "" : ", other pixels");
            GLuint names[2] = {reference, ours};
            glDeleteTextures(2, names);
        }
    }
    // A file that is no picture prints the loader's own reason.
    std::string dir = testsupport::makeTempDir("quonzel-textures");
    testsupport::writeFile(dir + "/bad.png", "not a picture at all");
    testsupport::ScopedWorkDir bad(dir);
    EXPECT_EQ(SOIL_load_OGL_texture("bad.png", SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID, SOIL_FLAG_INVERT_Y), 0u);
    std::string reason = SOIL_last_result();
    uint32_t texture = 1;
    std::string out = testsupport::captureStdout([&] { texture = loadSingleTexture("bad.png", 1); });
    EXPECT_EQ(texture, 0u);
    EXPECT_EQ(out, "SOIL error loading bad.png: " + reason + "\n");
}
