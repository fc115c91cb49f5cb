// Shared by the tests that draw the same picture object by object and
// batched: reading and comparing frame buffers, the cameras and blendings of
// the game's passes, the shipped game started once for a whole program, and
// what the linker routes through the wrappers (the buffer swap, the tick
// counter, the array draws).
#pragma once

#include "basics.h"
#include "gameMain.h"
#include "worldState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace drawcompare {

/// The window's pixels as RGBA rows, bottom row first.
std::vector<unsigned char> frameBuffer();

/// Window pixels, origin bottom-left, cleared to black, with the state the frame leaves for its overlays.
void windowPixels();

// The blendings the world's passes draw with: adding to what is there, and
// covering it by the source's alpha.
struct Blending {
    const char* name;
    GLenum destination;
};
extern const Blending BLENDINGS[2];

/// The world camera over (450, 300), cleared to black, the given blending, and a colour textured drawing must not show.
void worldScene(const Blending& blending, const GLfloat colour[4]);

extern const GLfloat RED[4];
extern const GLfloat GREEN[4];

/// The game's camera over centre, turned about the screen axis, textured sprites blended onto destination.
void spriteView(point centre, float viewHeight, float turn, GLenum destination);

// The pixels where two pictures differ by more than one level in a channel,
// the first few of them described.
struct Difference {
    int pixels = 0;
    int worst = 0;  // the largest difference of any channel, in levels
    std::string where;
};

/// Where two pictures of the window differ by more than one level a channel.
Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

/// Draws the same thing object by object and batched, and compares the pictures read gives after each.
Difference drawnBothWays(const std::function<void()>& draw,
                         const std::function<std::vector<unsigned char>()>& read = frameBuffer);

// Every frame the game finished while keepFrames is set, as it was just
// before its buffer swap.
extern std::vector<std::vector<unsigned char>> framesShown;
extern bool keepFrames;

// The tick counter as the game reads it: the test's own clock once
// clockGiven is set, so that what the game times by the counter (some
// explosions) is the same in every run.
extern uint32_t testClock;
extern bool clockGiven;

// The positions of every array of two-float vertices drawn while keepArrays
// is set, in the order they reached the driver.
extern std::vector<std::vector<float>> arraysDrawn;
extern bool keepArrays;
// Every array draw of any kind, kept or not.
extern int arrayDraws;

/// Draws with the arrays kept, and gives what reached the driver and the picture.
std::vector<std::vector<float>> arraysOf(const std::function<void()>& draw, std::vector<unsigned char>& picture);

// The shipped game, started once for the whole program, on the test's clock.
class ShippedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    /// One frame of play dt after the last, the space bar held, and the left button too when laying a wall.
    static void play(uint32_t dt, bool layingWall = false);
    /// The world the player flies in.
    static WorldState& world();

    static GameState* game;
    static bool started;
};

} // namespace drawcompare
