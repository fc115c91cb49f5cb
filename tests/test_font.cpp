// The bitmap font: glyph metrics, placement, centring, and text really drawn.
#include "font.h"

#include "testSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

Font& shippedFont()
{
    // Built on the first call and shared by the later ones. The working directory is changed only
    // while the constructor opens the relative file name. The font is never deleted, so no
    // destructor runs at exit, when the GL context may be gone.
    static Font* font = [] {
        testsupport::ScopedWorkDir work(testsupport::runDir());
        return new Font("subatomic.tsoonami.ttf");
    }();
    return *font;
}

void screenProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so text positions can be compared
    // directly with readPixel coordinates.
    gluOrtho2D(0, 1280, 0, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

int litPixels(int x0, int y0, int x1, int y1)
{
    int lit = 0;
    // x1 and y1 are excluded, so areas that share a border count no pixel twice.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (testsupport::readPixel(x, y).r > 128)
                ++lit;
    return lit;
}

} // namespace

TEST(Font, MetricsOfTheRasterisedGlyphs)
{
    Font& font = shippedFont();
    ASSERT_TRUE(font.loaded);
    const metrics& a = letterMetrics[static_cast<int>('A')];
    EXPECT_GT(a.advance, 0);
    // left and top are in whole pixels, the box in 64ths of a pixel: a left of 3 gives a boxLeft
    // of 192.
    EXPECT_EQ(a.boxLeft, a.left * 64);
    EXPECT_EQ(a.boxTop, a.top * 64);
    EXPECT_GT(a.boxRight, a.boxLeft);
    EXPECT_LT(a.boxBottom, a.boxTop);
    // A capital at 300 pixels is a little over 200 pixels tall.
    EXPECT_GT(a.boxTop - a.boxBottom, 180 * 64);
    EXPECT_LT(a.boxTop - a.boxBottom, 260 * 64);
    EXPECT_EQ(letterMetrics[static_cast<int>(' ')].boxRight, letterMetrics[static_cast<int>(' ')].boxLeft);
}

TEST(Font, MissingFileLeavesTheFontUnusable)
{
    std::string out = testsupport::captureStdout([] {
        Font missing("no-such-font.ttf");
        EXPECT_FALSE(missing.loaded);
        screenProjection();
        missing.displayText("AB", 100, 100, 20, false);
    });
    EXPECT_EQ(out, "Error initializing face no-such-font.ttf\n");
    EXPECT_EQ(litPixels(90, 90, 200, 160), 0);
}

TEST(Font, TextReachesTheFrameBufferWhereItWasPlaced)
{
    Font& font = shippedFont();
    screenProjection();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    font.displayText("AB", 100, 100, 100, false);
    // At size 100 a box unit is 0.01 pixels: a letter rasterised 200 pixels tall has 12800 units
    // and is drawn 128 pixels high.
    const float s = 100 * 0.0001f;
    const metrics& a = letterMetrics[static_cast<int>('A')];
    const metrics& b = letterMetrics[static_cast<int>('B')];
    int aLeft = 100 + static_cast<int>(a.boxLeft * s);
    int bLeft = 100 + static_cast<int>((a.advance + b.boxLeft) * s);
    int top = 100 + static_cast<int>(a.boxTop * s);
    // Both letters are drawn, each in its box, and nothing left of A's box.
    EXPECT_GT(litPixels(aLeft, 100, bLeft, top), 20);
    EXPECT_GT(litPixels(bLeft, 100, bLeft + 30, top), 20);
    EXPECT_EQ(litPixels(aLeft - 20, 95, aLeft - 1, top), 0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST(Font, CentredTextIsCentredOnThePoint)
{
    Font& font = shippedFont();
    screenProjection();
    font.displayText("H", 640, 512, 100, true);
    // Centring one character uses its box only: lit pixels lie symmetric about x = 640.
    int left = litPixels(600, 480, 640, 545);
    int right = litPixels(640, 480, 680, 545);
    EXPECT_GT(left, 20);
    // The tolerance grows with the ink: counts of 300 and 320 may differ by up to 620 / 8 + 4 =
    // 81.
    EXPECT_NEAR(left, right, (left + right) / 8 + 4);
    // An empty text and characters without a glyph draw nothing and never crash.
    screenProjection();
    font.displayText("", 640, 512, 100, true);
    // These bytes are all above 127 and turn negative where char is signed, so one used directly
    // as an index would read before the start of the glyph table.
    font.displayText(std::string("\xC3\xA9\xFF", 3), 640, 512, 100, true);
    EXPECT_EQ(litPixels(560, 440, 720, 580), 0);
}
