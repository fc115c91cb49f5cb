// Batched drawing against the object-by-object drawing of the same picture:
// the frame buffers of both must agree within one level a channel.
#include "drawBatch.h"

#include "font.h"
#include "gameMain.h"
#include "loadGalaxy.h"
#include "player.h"
#include "worldState.h"

#include "testSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> frameBuffer()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Window pixels, origin bottom-left, cleared to black, with the state the
// frame leaves for its overlays.
void windowPixels()
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, w, 0, h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// The pixels where two pictures differ by more than one level in a channel,
// the first few of them described.
struct Difference {
    int pixels = 0;
    std::string where;
};

Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    Difference d;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool differs = false;
        for (size_t k = 0; k < 3; ++k)
            differs |= std::abs(a[i + k] - b[i + k]) > 1;
        if (!differs)
            continue;
        if (++d.pixels <= 5) {
            int x = static_cast<int>(i / 4) % w, y = static_cast<int>(i / 4) / w;
            char text[96];
            std::snprintf(text, sizeof text, " (%d,%d) %d/%d/%d vs %d/%d/%d", x, y, a[i], a[i + 1], a[i + 2], b[i],
                          b[i + 1], b[i + 2]);
            d.where += text;
        }
    }
    return d;
}

// Draws the same thing object by object and batched, and compares.
Difference drawnBothWays(const std::function<void()>& draw)
{
    drawbatch::setEnabled(false);
    draw();
    std::vector<unsigned char> literal = frameBuffer();
    drawbatch::setEnabled(true);
    draw();
    return compare(literal, frameBuffer());
}

} // namespace

TEST(DrawBatch, FrameTimeGraphLightsTheSamePixels)
{
    struct Case {
        const char* name;
        std::function<int32_t(std::mt19937&, int)> entry;
    };
    const Case cases[] = {
        {"steady 16 ms", [](std::mt19937&, int) { return 16; }},
        {"no frames yet but one of 33 ms", [](std::mt19937&, int l) { return l == 2500 ? 33 : 0; }},
        {"16 and 17 ms", [](std::mt19937& r, int) { return static_cast<int32_t>(16 + r() % 2); }},
        {"jitter of a busy machine", [](std::mt19937& r, int) { return static_cast<int32_t>(12 + r() % 10); }},
        {"anything up to 40 ms", [](std::mt19937& r, int) { return static_cast<int32_t>(r() % 41); }},
        {"level with spikes", [](std::mt19937& r, int) { return static_cast<int32_t>(r() % 5 == 0 ? r() % 300 : 20); }},
        {"runs of equal frames", [](std::mt19937& r, int l) { return static_cast<int32_t>((l / (1 + r() % 3)) % 7 + 14); }},
    };
    std::mt19937 random(16);
    for (const Case& c : cases) {
        GameState game;
        game.frameHistory.resize(5000);
        for (int l = 0; l < 5000; ++l)
            game.frameHistory[static_cast<size_t>(l)] = c.entry(random, l);
        for (int32_t index : {0, 1, 2499, 4999}) {
            game.historyIndex = index;
            Difference d = drawnBothWays([&] {
                windowPixels();
                glColor3f(0.3f, 0.3f, 1.0f);
                drawFrameTimeGraph(game);
            });
            EXPECT_EQ(d.pixels, 0) << c.name << ", index " << index << ":" << d.where;
        }
    }
}
