// The game's start-up, its frame, the input and camera, the world passes and
// the head-up display. The frame is a function: the real loop, the tests and
// the benchmarks call it with their own clock.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <string>
#include <vector>

#include "basics.h"
#include "settings.h"
#include "shipGrid.h"

class Font;
class Universe;
class WorldState;
class Player;
struct lua_State;

// Everything the main function owns for the whole run.
struct GameState {
    Universe* universe = nullptr;
    lua_State* script = nullptr;
    Font* font = nullptr;
    std::vector<Font*> fonts;

    uint32_t now = 0;
    int32_t dt = 0;

    float viewHeight = 4000.0f;
    float depthScale = 1.0f;
    float aspect = 1.25f;
    point cursor = {50.0f, 50.0f};
    point aim = {0.0f, 0.0f};
    float mouseSensitivity = 0.15f;

    float fpsTime = 0.0f;
    float fpsFrames = 0.0f;
    std::vector<int32_t> frameHistory;
    int32_t historyIndex = 0;
    std::string statsLines[5];

    float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float green[4] = {0.0f, 0.7f, 0.0f, 1.0f};

    ALuint engineSource = 0;
    int volume = -1;  // the engine's volume, 0 to 100; -1 leaves its gain alone
    bool soundStarted = false;

    GameSettings settings;          // the window and volume of this run
    bool rememberSettings = false;  // given on the command line: kept for the next run
    // How the frame's passes find ships: the grid, or the list walk it must agree with.
    ShipSearch shipSearch = ShipSearch::GRID;
};

// Mouse motion and buttons for one frame, in the windowing library's terms:
// motion counts with y growing downward, bit 0 left, 1 middle, 2 right.
struct PointerInput {
    int dx = 0;
    int dy = 0;
    uint8_t buttons = 0;
};

/// Runs the whole game; the process's exit status.
int gameMain(int argc, char** argv);

// The real loop's frame boundaries, where a recording or a replay takes part.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    /// Before each frame; false ends the loop.
    virtual bool beforeFrame(GameState& game) = 0;
    /// After each frame that did not end the game.
    virtual void afterFrame(GameState& game) = 0;
    /// Once the loop has ended, before the game shuts down.
    virtual void loopEnded(GameState& game) = 0;
};

/// Seeds the random draw, opens the window, starts game and runs frames,
/// with the clock read through frameInput(), until the player quits or hooks
/// end the loop; 0, or 1 when start-up failed. The caller keeps game until
/// the process ends, as the game is left standing for the exit.
int playGame(GameState& game, int argc, char** argv, uint32_t seed, FrameHooks* hooks);

/// Opens the centred window with its OpenGL context; false when it cannot.
bool openWindow();
/// The same with the window size or full screen of the settings.
bool openWindow(const GameSettings& settings);

/// Loads textures, the universe, the script, the font and the worlds, and
/// places the player and the first ship; false when the galaxy cannot be built.
bool startGame(GameState& game, int argc, char** argv);

/// One frame at the tick counter value ticks, with the pointer read from the
/// windowing library. False when the player asked to quit.
bool gameFrame(GameState& game, uint32_t ticks);
/// The same with the pointer given by the caller.
bool gameFrame(GameState& game, uint32_t ticks, const PointerInput& pointer);

/// Shuts the audio toolkit down and closes the script state.
void shutdownGame(GameState& game);

/// Maps a cursor in percent of the window onto a rectangle of game coordinates.
point mouseToGame(point c, float left, float right, float bottom, float top);

/// The world the player is in (world 0 if the player's index is no world).
WorldState& playerWorld(Universe& universe);

// The world passes of a frame, each on the player's world.
/// Draws every wormhole of the player's world and warps the player through one.
void processWormholes(Universe& universe, int now);
/// Moves, draws and tests every projectile; spent ones are removed. The ship searches walk
/// the ship list or use a grid over it, with the same results.
void processProjectiles(WorldState& world, Universe& universe, int dt, int now,
                        ShipSearch search = ShipSearch::GRID);
/// Moves, pulls and draws every star with its planets.
void processStars(WorldState& world, Player* player, int dt);
/// Updates and draws every computer ship; dead ones are removed. The target searches walk the
/// ship list or use a grid over it, with the same results.
void processShips(Universe& universe, Player* player, int dt, int now, ShipSearch search = ShipSearch::GRID);

/// The world camera, looking down on the player through the perspective the zoom and depth keys set.
void placeCamera(const GameState& game);

// The head-up display.
/// The dust layer over the whole world and the far starfield behind it.
void drawBackground();
/// The cursor marker at the aim point.
void drawMouse(point p);
/// The frame of the world square at three depths.
void drawBoundary();
/// The frame-time graph and the statistics lines, in window pixels.
void drawDiagnostics(GameState& game);
/// The frame-time graph alone, in the current colour, in window pixels.
void drawFrameTimeGraph(const GameState& game);
/// A square picture of a texture slot at p.
void drawRadarBlip(point p, int slot, float size);
/// The radar panel at the top-left corner.
void topLeftUI(WorldState& world, Player& player);
/// The map panel at the top-right corner.
void topRightUI(WorldState& world, Player& player);
