// Start-up, the frame loop, input and camera, the world passes and the HUD.
#include "gameMain.h"

#include "font.h"

#include <AL/alut.h>
#include <GL/glew.h>
#include <SDL.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {

const int HISTORYSIZE = 5000;

void startEngineSound(GameState& game, int argc, char** argv)
{
    if (!alutInit(&argc, argv))
        return;
    alListener3f(AL_POSITION, 1.0f, 0.0f, -1.0f);
    ALuint buffer = alutCreateBufferFromFile("sounds/engine.wav");
    if (buffer == AL_NONE) {
        alutGetError();
        game.soundStarted = true;
        return;
    }
    alGenSources(1, &game.engineSource);
    alSourcei(game.engineSource, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(game.engineSource, AL_REFERENCE_DISTANCE, 500.0f);
    alSourcef(game.engineSource, AL_ROLLOFF_FACTOR, 1.0f);
    alSource3f(game.engineSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(game.engineSource, AL_LOOPING, AL_TRUE);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcePlay(game.engineSource);
    alSource3f(game.engineSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    game.soundStarted = true;
}

// Handles every pending window event; false when the game must end.
bool handleEvents(GameState& game)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            return false;
        if (event.type == SDL_KEYDOWN) {
            SDLKey key = event.key.keysym.sym;
            switch (key) {
            case SDLK_q: return false;
            case SDLK_n: game.depthScale *= 1.2f; break;
            case SDLK_m: game.depthScale /= 1.2f; break;
            default: break;
            }
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (event.button.button == SDL_BUTTON_WHEELUP)
                game.viewHeight /= 1.2f;
            else if (event.button.button == SDL_BUTTON_WHEELDOWN)
                game.viewHeight *= 1.2f;
        }
    }
    return true;
}

void movePointer(GameState& game, const PointerInput& pointer)
{
    game.cursor.x += pointer.dx * game.mouseSensitivity;
    game.cursor.y -= pointer.dy * game.mouseSensitivity;
    if (game.cursor.x < 0.0f)
        game.cursor.x = 0.0f;
    else if (game.cursor.x > 100.0f)
        game.cursor.x = 100.0f;
    if (game.cursor.y < 0.0f)
        game.cursor.y = 0.0f;
    else if (game.cursor.y > 100.0f)
        game.cursor.y = 100.0f;
}

} // namespace

point mouseToGame(point c, float left, float right, float bottom, float top)
{
    return {left + c.x * (right - left) / 100.0f, bottom + c.y * (top - bottom) / 100.0f};
}

bool openWindow()
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL init failed: %s\n", SDL_GetError());
        return false;
    }
    std::cout << "SDL initialized" << std::endl;
    std::atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_putenv(const_cast<char*>("SDL_VIDEO_CENTERED=center"));
    if (!SDL_SetVideoMode(w, h, 32, SDL_OPENGL)) {
        std::printf("Unable to set %d x %d 32b video: %s\n", w, h, SDL_GetError());
        std::fflush(stdout);
        std::exit(1);
    }
    SDL_WM_SetCaption("Quonzel", "Quonzel?");
    SDL_WM_GrabInput(SDL_GRAB_ON);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_EnableUNICODE(1);
    GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK)
        std::printf("Error, %s\n", glewGetErrorString(glewStatus));
    else
        std::cout << "Glew is initialized" << std::endl;
    return true;
}

bool startGame(GameState& game, int argc, char** argv)
{
    game.aspect = static_cast<float>(w) / static_cast<float>(h);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1.1 * XBOUND * game.aspect, 1.1 * XBOUND * game.aspect, -1.1 * YBOUND, 1.1 * YBOUND);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    loadTextures();
    loadUITextures();

    game.now = SDL_GetTicks();
    SDL_GetRelativeMouseState(nullptr, nullptr);

    game.cursor = {50.0f, 50.0f};

    std::cout << "Loading LUA" << std::endl;
    game.script = luaL_newstate();
    luaL_openlibs(game.script);
    if (luaL_loadfile(game.script, "ui.lua") != 0 || lua_pcall(game.script, 0, LUA_MULTRET, 0) != 0)
        std::cout << "Error opening ui.lua" << std::endl;

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    std::cout << "Loading font" << std::endl;
    game.font = new Font("subatomic.tsoonami.ttf");

    std::cout << "Initializing stars" << std::endl;
    std::cout << "Player initialized" << std::endl;

    game.fonts.assign(1, game.font);
    game.fpsTime = 0.0f;
    game.fpsFrames = 0.0f;
    game.viewHeight = 4000.0f;
    game.depthScale = 1.0f;
    for (std::string& line : game.statsLines)
        line.clear();

    game.frameHistory.assign(HISTORYSIZE, 0);
    game.historyIndex = 0;

    startEngineSound(game, argc, argv);

    std::cout << getTime() << std::endl;
    setTime(0);
    std::cout << getTime() << std::endl;
    std::cout << "Done with that, now starting main loop" << std::endl;
    return true;
}

bool gameFrame(GameState& game, uint32_t ticks)
{
    PointerInput pointer;
    pointer.buttons = SDL_GetRelativeMouseState(&pointer.dx, &pointer.dy);
    return gameFrame(game, ticks, pointer);
}

bool gameFrame(GameState& game, uint32_t ticks, const PointerInput& pointer)
{
    glLoadIdentity();

    game.dt = static_cast<int32_t>(ticks - game.now);
    game.now = ticks;

    game.fpsTime += static_cast<float>(game.dt);
    game.fpsFrames += 1.0f;
    game.frameHistory[game.historyIndex] = game.dt;
    game.historyIndex = (game.historyIndex + 1) % HISTORYSIZE;
    if (game.fpsTime > 1000.0f) {
        game.statsLines[0] = "FPS: " + toString(game.fpsFrames / (game.fpsTime / 1000.0f));
        game.fpsTime = 0.0f;
        game.fpsFrames = 0.0f;
    }

    if (!handleEvents(game))
        return false;

    movePointer(game, pointer);

    SDL_GL_SwapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void shutdownGame(GameState& game)
{
    if (game.soundStarted)
        alutExit();
    if (game.script)
        lua_close(game.script);
    game.script = nullptr;
}

int gameMain(int argc, char** argv)
{
    seedRandom(static_cast<uint32_t>(std::time(nullptr)));
    std::cout << "Starting this thing" << std::endl;
    if (!openWindow())
        return 1;
    GameState game;
    if (!startGame(game, argc, argv))
        return 1;
    while (gameFrame(game, SDL_GetTicks())) {
    }
    shutdownGame(game);
    std::cout.flush();
    std::exit(0);
}
