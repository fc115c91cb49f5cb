// The game started as a player starts it, up to its first frame on screen:
// window, textures, universe, script, font and worlds, then one frame and
// the swap. Reports, then leaves without tearing anything down; with
// QUONZEL_PROBE_QUIT set it quits as the game does, which lets the driver
// finish writing its shader cache.
#include "firstFrame.h"

#include "gameMain.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!openWindow())
        return 1;
    GameState game;
    if (!startGame(game, argc, argv))
        return 1;
    gameFrame(game, SDL_GetTicks());
    glFinish();
    std::fflush(stdout);
    reportFirstFrame();
    if (std::getenv("QUONZEL_PROBE_QUIT") == nullptr)
        std::_Exit(0);
    shutdownGame(game);
    return 0;
}
