// Shared by the tests that draw the same picture object by object and
// batched (see drawCompare.h). The linker routes the game's buffer swap, tick
// counter and array draws through the wrappers here.
#include "drawCompare.h"

#include "drawBatch.h"
#include "loadGalaxy.h"

#include "testSupport.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace drawcompare {

// Rows come back tightly packed, so pixel (x, y) starts at byte (y * w + x) * 4; compare turns
// indices back into coordinates by the same layout.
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
    // gluOrtho2D keeps eye depths from -1 to 1, so shapes given at z 0 land on the far edge of
    // that range and anything further back is clipped.
    glTranslatef(0.0f, 0.0f, -1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

const Blending BLENDINGS[2] = {{"adding", GL_ONE}, {"covering", GL_ONE_MINUS_SRC_ALPHA}};

// gameCamera has to come first: it clears the window and resets the modelview matrix, which would
// undo the translation below.
void worldScene(const Blending& blending, const GLfloat colour[4])
{
    testsupport::gameCamera(450.0f, 300.0f, 600.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // gameCamera puts z 0 exactly on the near plane; one unit back keeps the drawing inside the
    // frustum.
    glTranslatef(0.0f, 0.0f, -1.0f);
    glBlendFunc(GL_SRC_ALPHA, blending.destination);
    glColor4fv(colour);
}

const GLfloat RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const GLfloat GREEN[4] = {0.0f, 1.0f, 0.0f, 1.0f};

void spriteView(point centre, float viewHeight, float turn, GLenum destination)
{
    testsupport::gameCamera(centre.x, centre.y, viewHeight);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, destination);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTranslatef(0.0f, 0.0f, -1.0f);
    // The turn is in degrees and about the world's origin, because centre is only in the
    // projection. Sprites away from the origin are therefore moved by it as well as turned.
    glRotatef(turn, 0.0f, 0.0f, 1.0f);
}

// Walks both pictures four bytes at a time by the size of a, so b must be at least as long. Alpha
// is not compared.
Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    Difference d;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool differs = false;
        for (size_t k = 0; k < 3; ++k) {
            int levels = std::abs(a[i + k] - b[i + k]);
            differs |= levels > 1;
            // Also records differences within the tolerance: 200 against 201 gives worst 1 while
            // pixels stays 0.
            d.worst = std::max(d.worst, levels);
        }
        if (!differs)
            continue;
        // Every differing pixel is counted, but only the first five are described, which keeps a
        // failure message short.
        if (++d.pixels <= 5) {
            // With i / 4 equal to 2 * w + 3 this gives (3, 2), counted from the bottom-left
            // corner.
            int x = static_cast<int>(i / 4) % w, y = static_cast<int>(i / 4) / w;
            char text[96];
            std::snprintf(text, sizeof text, " (%d,%d) %d/%d/%d vs %d/%d/%d", x, y, a[i], a[i + 1], a[i + 2], b[i],
                          b[i + 1], b[i + 2]);
            d.where += text;
        }
    }
    return d;
}

// Runs draw twice, so it must clear the window itself and start from the same state each time.
// Batching is left on afterwards.
Difference drawnBothWays(const std::function<void()>& draw,
                         const std::function<std::vector<unsigned char>()>& read)
{
    drawbatch::setEnabled(false);
    draw();
    std::vector<unsigned char> literal = read();
    drawbatch::setEnabled(true);
    draw();
    return compare(literal, read());
}

// The swap wrapper appends here and nothing in these helpers empties it, so a test clears it
// before keeping frames.
std::vector<std::vector<unsigned char>> framesShown;
bool keepFrames = false;
uint32_t testClock = 0;
bool clockGiven = false;
std::vector<std::vector<float>> arraysDrawn;
bool keepArrays = false;
int arrayDraws = 0;

// Empties what an earlier call kept, and stops keeping before the picture is read. The result is a
// copy, so a later call does not change it.
std::vector<std::vector<float>> arraysOf(const std::function<void()>& draw, std::vector<unsigned char>& picture)
{
    arraysDrawn.clear();
    keepArrays = true;
    draw();
    keepArrays = false;
    picture = frameBuffer();
    return arraysDrawn;
}

void ShippedGame::SetUpTestSuite()
{
    testsupport::ScopedWorkDir work(testsupport::runDir());
    textures.clear();
    projTextures.clear();
    uiTextures.clear();
    seedRandom(1);
    game = new GameState;
    std::string out = testsupport::captureStdout([] { started = startGame(*game, 0, nullptr); });
    // The test's clock takes over from the game's own time, set before clockGiven so that the
    // counter does not jump back to 0.
    testClock = game->now;
    clockGiven = true;
    setSavesRoot(testsupport::makeTempDir("quonzel-drawbatch-"));
}

void ShippedGame::TearDownTestSuite() { shutdownGame(*game); }

void ShippedGame::SetUp()
{
    ASSERT_TRUE(started);
    // An earlier test may have left batching off.
    drawbatch::setEnabled(true);
}

// The clock moves on before the frame, so the time passed to gameFrame and the one SDL_GetTicks
// returns agree.
void ShippedGame::play(uint32_t dt, bool layingWall)
{
    testClock += dt;
    const uint32_t clock = testClock;
    // SDL hands out its own key array, so writing into it holds the key down until it is set back
    // after the frame.
    SDL_GetKeyState(nullptr)[SDLK_SPACE] = 1;
    PointerInput still;
    still.buttons = layingWall ? 1 : 0;
    testsupport::captureStdout([&] { gameFrame(*game, clock, still); });
    SDL_GetKeyState(nullptr)[SDLK_SPACE] = 0;
}

WorldState& ShippedGame::world() { return playerWorld(*game->universe); }

GameState* ShippedGame::game = nullptr;
bool ShippedGame::started = false;

} // namespace drawcompare

using namespace drawcompare;

extern "C" void __real_SDL_GL_SwapBuffers();
// With the linker's wrap option, calls to the plain name arrive here and the __real_ name reaches
// the library. C linkage keeps both names as the linker expects them.
extern "C" void __wrap_SDL_GL_SwapBuffers()
{
    // Read before the swap, since the back buffer's contents are undefined after it.
    if (keepFrames)
        framesShown.push_back(frameBuffer());
    __real_SDL_GL_SwapBuffers();
}

extern "C" Uint32 __real_SDL_GetTicks();
extern "C" Uint32 __wrap_SDL_GetTicks() { return clockGiven ? testClock : __real_SDL_GetTicks(); }

extern "C" void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
extern "C" void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++arrayDraws;
    // A stride of -1 can't pass for the tightly packed 0 if the query leaves it unset.
    GLint size = 0, type = 0, stride = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &size);
    glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &type);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &stride);
    if (keepArrays && glIsEnabled(GL_VERTEX_ARRAY) && size == 2 && type == GL_FLOAT && stride == 0) {
        void* at = nullptr;
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &at);
        // Two floats a vertex: first 4 and count 3 copy floats 8 to 13. The pointer is read as an
        // address in client memory, so no buffer object may be bound to the array.
        const float* v = static_cast<const float*>(at) + 2 * first;
        arraysDrawn.emplace_back(v, v + 2 * count);
    }
    __real_glDrawArrays(mode, first, count);
}
