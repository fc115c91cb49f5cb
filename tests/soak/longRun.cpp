// A long game played by a script through the frame function with its own
// clock: flying, turning, firing every weapon, laying walls, saving and
// loading every minute. Prints its figures (frames, game time, memory) and
// fails when memory keeps growing beyond what the game's own lists hold.
#include "gameMain.h"

#include "player.h"
#include "worldState.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const uint32_t FRAMEMS = 40;
const uint32_t MINUTE = 60000;

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void pushKey(SDLKey key, SDLMod mod = KMOD_NONE)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

void pushButtonUp(Uint8 button)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.type = SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t minutes = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 10;
    // Everything the game prints goes to the log; the figures go to standard error.
    seedRandom(20261222);
    if (!openWindow())
        return 2;
    GameState game;
    if (!startGame(game, 0, nullptr))
        return 2;

    Uint8* keys = SDL_GetKeyState(nullptr);
    uint32_t clock = game.now;
    const uint32_t start = clock;
    const uint32_t end = start + minutes * MINUTE;
    uint8_t lastButtons = 0;
    long frames = 0;
    double peak = 0.0, afterFirstMinute = 0.0;
    uint32_t nextMinute = start + MINUTE;
    int minute = 0;
    pushKey(SDLK_e);

    while (clock < end) {
        clock += FRAMEMS;
        uint32_t t = clock - start;
        // Thrust most of the time, turning one way then the other, firing in bursts.
        keys[SDLK_w] = (t / 3000) % 4 != 3;
        keys[SDLK_a] = (t / 1700) % 3 == 0;
        keys[SDLK_d] = (t / 1700) % 3 == 1;
        keys[SDLK_SPACE] = (t / 900) % 3 != 2;
        if (t % 5000 < FRAMEMS)
            pushKey(static_cast<SDLKey>(SDLK_1 + (t / 5000) % 7));
        if (t % (3 * MINUTE) < FRAMEMS && t > 0)
            pushKey(SDLK_c);

        // Walls: the left button for two seconds, a pause, the right button.
        PointerInput pointer;
        uint32_t wallPhase = t % 6000;
        pointer.buttons = wallPhase < 2000 ? 1 : (wallPhase >= 3000 && wallPhase < 5000 ? 4 : 0);
        if (lastButtons & ~pointer.buttons & 1)
            pushButtonUp(SDL_BUTTON_LEFT);
        if (lastButtons & ~pointer.buttons & 4)
            pushButtonUp(SDL_BUTTON_RIGHT);
        lastButtons = pointer.buttons;
        pointer.dx = (t / 500) % 2 ? 6 : -6;
        pointer.dy = (t / 700) % 2 ? 5 : -5;

        // Every minute: save into slot 1, and load it back a second later.
        if (t % MINUTE < FRAMEMS && t > 0)
            pushKey(SDLK_F1, KMOD_LSHIFT);
        else if (t % MINUTE >= 1000 && t % MINUTE < 1000 + FRAMEMS && t > MINUTE / 2)
            pushKey(SDLK_F1);

        if (!gameFrame(game, clock, pointer)) {
            std::fprintf(stderr, "LONGRUN: the game quit by itself after %ld frames\n", frames);
            return 1;
        }
        ++frames;

        if (clock >= nextMinute) {
            ++minute;
            nextMinute += MINUTE;
            double rss = residentMegabytes();
            peak = rss > peak ? rss : peak;
            if (minute == 1)
                afterFirstMinute = rss;
            WorldState& world = playerWorld(*game.universe);
            std::fprintf(stderr,
                         "LONGRUN: minute %d: %.1f MB resident, %zu ships, %zu projectiles, %zu walls, %zu timers, "
                         "player in world %d\n",
                         minute, rss, world.ships.size(), world.projectiles.size(), world.gravityWalls.size(),
                         world.timers.size(), game.universe->player->getWorld());
        }
    }

    double final = residentMegabytes();
    peak = final > peak ? final : peak;
    std::fprintf(stderr, "LONGRUN: %ld frames, %u ms of game time, peak %.1f MB, %.1f MB after the first minute, "
                 "%.1f MB at the end\n", frames, clock - start, peak, afterFirstMinute, final);
    shutdownGame(game);
    // Growth past the first minute beyond what the lists can hold is a leak.
    if (final > afterFirstMinute + 48.0) {
        std::fprintf(stderr, "LONGRUN: memory grew by %.1f MB after the first minute\n", final - afterFirstMinute);
        return 1;
    }
    std::fprintf(stderr, "LONGRUN: passed\n");
    return 0;
}
