// The frame's presentation in a window of any size: where the frame lands,
// and that the offscreen frame is drawn exactly as the window would be.
#include "present.h"

#include "font.h"
#include "gameMain.h"

#include "testSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Present, FitsTheFrameWithItsAspectKept)
{
    struct Case {
        int windowWidth, windowHeight;
        int x, y, width, height;
    };
    const Case cases[] = {
        {1280, 1024, 0, 0, 1280, 1024},   // the frame's own size
        {1000, 600, 125, 0, 750, 600},    // wide: bars at the sides
        {1366, 768, 203, 0, 960, 768},
        {1920, 1080, 285, 0, 1350, 1080},
        {800, 1024, 0, 192, 800, 640},    // tall: bars above and below
        {640, 512, 0, 0, 640, 512},       // the frame's shape, smaller
        {2560, 2048, 0, 0, 2560, 2048},
        {0, 600, 0, 0, 0, 0},             // no window: nothing shown
    };
    for (const Case& c : cases) {
        FrameRect rect = fitFrame(c.windowWidth, c.windowHeight, 1280, 1024);
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
    }
}

TEST(Present, AWindowOfTheFramesSizeIsDrawnDirectly)
{
    GLint window = -1, bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    EXPECT_TRUE(startPresentation(1280, 1024));
    EXPECT_FALSE(presentationScaled());
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, window);
    stopPresentation();
}

// A frame of the game's own drawing: the dust and the starfield through the
// world camera, sprites blended additively and by their alpha, the radar
// panel in window pixels and text.
class PresentFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::ScopedWorkDir work(testsupport::runDir());
        testsupport::captureStdout([] {
            textures.clear();
            loadTextures();
            font = new Font("subatomic.tsoonami.ttf");
        });
    }

    static std::vector<unsigned char> drawAndRead()
    {
        glViewport(0, 0, w, h);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        testsupport::gameCamera(300.0f, -200.0f, 4000.0f);
        glTranslatef(0.0f, 0.0f, -1.0f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawBackground();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawRadarBlip({300.0f, -200.0f}, TEXEXPLOSION, 400.0f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawRadarBlip({800.0f, 300.0f}, TEXPLAYER, 300.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, w, -h, 0);
        glMatrixMode(GL_MODELVIEW);
        drawRadarBlip({100.0f, -100.0f}, TEXRADAR, 100.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, w, 0, h);
        glMatrixMode(GL_MODELVIEW);
        glColor4f(1, 1, 1, 1);
        font->displayText("Ships: 12", 0, 30, 20, false);
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    static Font* font;
};

Font* PresentFrame::font = nullptr;

TEST_F(PresentFrame, TheOffscreenFrameHoldsExactlyWhatTheWindowWould)
{
    std::vector<unsigned char> direct = drawAndRead();

    GLint window = 0, bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    ASSERT_TRUE(startPresentation(1000, 600));
    ASSERT_TRUE(presentationScaled());
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_NE(bound, window);
    std::vector<unsigned char> offscreen = drawAndRead();
    stopPresentation();
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, window);

    size_t lit = 0, differ = 0;
    for (size_t i = 0; i < direct.size(); i += 4) {
        if (direct[i] + direct[i + 1] + direct[i + 2] > 30)
            ++lit;
        // The colour channels: the window's alpha is not shown.
        for (size_t c = 0; c < 3; ++c)
            differ += direct[i + c] != offscreen[i + c];
    }
    EXPECT_GT(lit, 100000u);
    EXPECT_EQ(differ, 0u);
}

} // namespace
