// The shipped game as a test plays it.
#include "playedGame.h"

#include "basics.h"
#include "testSupport.h"

namespace testsupport {

PlayedGame::PlayedGame(uint32_t seed)
{
    ScopedWorkDir work(runDir());
    // Loaded again by this start, into lists another test may have filled.
    textures.clear();
    projTextures.clear();
    uiTextures.clear();
    seedRandom(seed);
    startOutput = captureStdout([&] { started = startGame(game, 0, nullptr); });
    clock = game.now;
}

void PlayedGame::stop()
{
    if (started)
        shutdownGame(game);
    started = false;
}

bool PlayedGame::frame(uint32_t dt, const PointerInput& pointer)
{
    clock += dt;
    return gameFrame(game, clock, pointer);
}

} // namespace testsupport
