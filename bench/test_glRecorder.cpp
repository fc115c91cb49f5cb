// The benchmark's call recorder against the live drawing of the shipped game:
// a replayed frame leaves the driver's state as the live frame left it and
// draws the same picture, and a muted frame sets and leaves the state as the live one.
#include "glRecorder.h"
#include "glRecorderOps.h"

#include "gameMain.h"
#include "worldState.h"

#include "playedGame.h"
#include "testSupport.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The state the game's drawing sets or reads, each value by name.
struct Snapshot {
    std::vector<std::pair<std::string, double>> values;
};

Snapshot snapshot()
{
    Snapshot s;
    auto add = [&](const char* name, double v) { s.values.emplace_back(name, v); };
    const struct {
        const char* name;
        GLenum capability;
    } capabilities[] = {{"depth test", GL_DEPTH_TEST},       {"blending", GL_BLEND},
                        {"texturing", GL_TEXTURE_2D},        {"stencil test", GL_STENCIL_TEST},
                        {"scissor test", GL_SCISSOR_TEST},   {"culling", GL_CULL_FACE},
                        {"line smoothing", GL_LINE_SMOOTH},  {"point smoothing", GL_POINT_SMOOTH},
                        {"alpha test", GL_ALPHA_TEST},       {"logic op", GL_COLOR_LOGIC_OP},
                        {"discard", GL_RASTERIZER_DISCARD},  {"vertex array", GL_VERTEX_ARRAY},
                        {"colour array", GL_COLOR_ARRAY},    {"texture coordinate array", GL_TEXTURE_COORD_ARRAY}};
    for (const auto& c : capabilities)
        add(c.name, glIsEnabled(c.capability));
    const struct {
        const char* name;
        GLenum value;
    } integers[] = {{"depth function", GL_DEPTH_FUNC},
                    {"blend source", GL_BLEND_SRC_RGB},
                    {"blend destination", GL_BLEND_DST_RGB},
                    {"blend equation", GL_BLEND_EQUATION_RGB},
                    {"program", GL_CURRENT_PROGRAM},
                    {"active texture", GL_ACTIVE_TEXTURE},
                    {"bound texture", GL_TEXTURE_BINDING_2D},
                    {"matrix mode", GL_MATRIX_MODE},
                    {"attribute stack", GL_ATTRIB_STACK_DEPTH},
                    {"client attribute stack", GL_CLIENT_ATTRIB_STACK_DEPTH},
                    {"modelview stack", GL_MODELVIEW_STACK_DEPTH},
                    {"projection stack", GL_PROJECTION_STACK_DEPTH},
                    {"pack alignment", GL_PACK_ALIGNMENT},
                    {"unpack alignment", GL_UNPACK_ALIGNMENT}};
    for (const auto& i : integers) {
        GLint v = -1;
        glGetIntegerv(i.value, &v);
        add(i.name, v);
    }
    GLint mode = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    add("texture environment", mode);
    GLboolean depthMask = GL_FALSE, colourMask[4] = {};
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    add("depth writes", depthMask);
    add("colour writes", colourMask[0] + 2 * colourMask[1] + 4 * colourMask[2] + 8 * colourMask[3]);
    GLfloat range[2] = {-1, -1}, line = -1, point = -1;
    glGetFloatv(GL_DEPTH_RANGE, range);
    glGetFloatv(GL_LINE_WIDTH, &line);
    glGetFloatv(GL_POINT_SIZE, &point);
    add("depth range near", range[0]);
    add("depth range far", range[1]);
    add("line width", line);
    add("point size", point);
    return s;
}

void expectSame(const Snapshot& expected, const Snapshot& found, const char* what)
{
    ASSERT_EQ(expected.values.size(), found.values.size());
    for (size_t i = 0; i < expected.values.size(); ++i)
        EXPECT_EQ(expected.values[i].second, found.values[i].second) << what << ": " << expected.values[i].first;
}

std::vector<float> projection()
{
    std::vector<float> m(16, -1.0f);
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
}

std::vector<unsigned char> framePixels()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The frame's drawing up to its buffer swap: what the frame shows.
glrec::Frame drawingOf(const glrec::Frame& frame)
{
    glrec::Frame drawing = frame;
    for (size_t i = 0; i < drawing.commands.size(); ++i)
        if (drawing.commands[i].op == glrec::SWAP) {
            drawing.commands.resize(i);
            break;
        }
    return drawing;
}

} // namespace

TEST(GlRecorder, ReplayLeavesTheStateOfTheLiveFrameAndDrawsItsPicture)
{
    testsupport::PlayedGame played(7);
    ASSERT_TRUE(played.started) << played.startOutput;
    glrec::skipSwap(true);
    // Thrust and the wall tool held, a wall laid, as a player flies: the
    // trails, the wall's glow and the background layers all drawn.
    SDL_GetKeyState(nullptr)[SDLK_w] = 1;
    PointerInput held;
    held.buttons = 1;
    auto play = [&](int frames) {
        testsupport::captureStdout([&] {
            for (int i = 0; i < frames; ++i)
                played.frame(16, held);
        });
    };
    play(40);
    held.buttons = 0;
    play(1);
    held.buttons = 1;
    play(20);
    EXPECT_FALSE(playerWorld(*played.game.universe).gravityWalls.empty());

    glrec::Frame frame;
    testsupport::captureStdout([&] {
        glrec::startRecording(frame);
        played.frame(16, held);
        glrec::stopRecording();
    });
    ASSERT_FALSE(frame.commands.empty());
    const Snapshot live = snapshot();
    const glrec::Frame drawing = drawingOf(frame);
    glrec::replay(drawing);
    const std::vector<unsigned char> afterLive = framePixels();

    glrec::replay(frame);
    expectSame(live, snapshot(), "replayed");
    glrec::replay(drawing);
    EXPECT_TRUE(framePixels() == afterLive) << "the picture drawn after a replay differs";

    // Muted, the frame's drawing calls never reach the driver; its state
    // calls do, so that its drawing reads the state and the view the live
    // frame would (the window's projection, the same every frame, stands for
    // them, wiped beforehand), and it leaves the state as the live frame did.
    glrec::replay(frame);
    const std::vector<float> liveProjection = projection();
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(static_cast<GLenum>(mode));
    ASSERT_NE(projection(), liveProjection);
    glBlendFunc(GL_ONE, GL_ZERO);
    testsupport::captureStdout([&] {
        glrec::mute(true);
        played.frame(16, held);
        glrec::mute(false);
    });
    expectSame(live, snapshot(), "muted");
    EXPECT_EQ(projection(), liveProjection) << "a muted frame did not set the view";

    glrec::skipSwap(false);
    SDL_GetKeyState(nullptr)[SDLK_w] = 0;
    played.stop();
}
