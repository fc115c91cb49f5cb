// The game started as a player starts it, up to its first frame on screen:
// window, textures, universe, script, font and worlds, then one frame and
// the swap. Reports, then leaves without tearing anything down.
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
    std::_Exit(0);
}
