// Start-up, the frame loop, input and camera, the world passes and the HUD.
#include "gameMain.h"

#include "GravityWall.h"
#include "dataCheck.h"
#include "drawBatch.h"
#include "font.h"
#include "loadGalaxy.h"
#include "options.h"
#include "picturePool.h"
#include "luaHelpers.h"
#include "playerDir.h"
#include "present.h"
#include "settings.h"
#include "warmHeap.h"
#include "planet.h"
#include "player.h"
#include "projectile.h"
#include "recorder.h"
#include "recorderInput.h"
#include "scriptState.h"
#include "ship.h"
#include "star.h"
#include "startLua.h"
#include "timer.h"
#include "timerClasses.h"
#include "uiDisplay.h"
#include "walkAhead.h"
#include "workers.h"
#include "wormhole.h"
#include "worldState.h"

#include <AL/alc.h>
#include <AL/efx.h>
#include <AL/alut.h>
#include <GL/glew.h>
#include <SDL.h>
#include <boost/filesystem.hpp>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

const int HISTORYSIZE = 5000;
// The longest frame time the passes are given: an hour, beyond any stall
// short of a machine put to sleep, and short enough that no pass's sums of
// times can overflow or its per-millisecond steps run for long.
const int32_t LONGESTFRAME = 3600000;

// The game plays its sound straight, through no effect: a context without
// auxiliary sends keeps no send state for each of the voices it holds ready.
const ALCint SOUNDCONTEXT[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

// Opens the default sound device with the game's context, current; false
// (with nothing left open) when there is no device.
bool openSound(int& argc, char** argv)
{
    if (!alutInitWithoutContext(&argc, argv))
        return false;
    ALCdevice* device = alcOpenDevice(nullptr);
    // OpenAL Soft makes room for 256 voices with every context, whatever the
    // context asks for (some 8 MB), clears it, and writes a voice's room only
    // when a source plays on it: none has played yet, so the pages it only
    // cleared go back to the system, to come back as voices are used. (That
    // room is a block of its own only while the heap has no free block as
    // large: before the warm block is released.)
    ALCcontext* context = nullptr;
    if (device)
        callGivingBackClearedPages([&] { context = alcCreateContext(device, SOUNDCONTEXT); });
    if (context && alcMakeContextCurrent(context))
        return true;
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
    alutExit();
    return false;
}

void closeSound()
{
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
    alutExit();
}

void startEngineSound(GameState& game)
{
    // Without a sound device the game carries on silently.
    if (!game.soundStarted)
        return;
    alListener3f(AL_POSITION, 1.0f, 0.0f, -1.0f);
    ALuint buffer = alutCreateBufferFromFile("sounds/engine.wav");
    if (buffer == AL_NONE) {
        alutGetError();
        return;
    }
    alGenSources(1, &game.engineSource);
    alSourcei(game.engineSource, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(game.engineSource, AL_REFERENCE_DISTANCE, 500.0f);
    alSourcef(game.engineSource, AL_ROLLOFF_FACTOR, 1.0f);
    alSource3f(game.engineSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(game.engineSource, AL_LOOPING, AL_TRUE);
    if (game.volume >= 0)
        alSourcef(game.engineSource, AL_GAIN, static_cast<float>(game.volume) / 100.0f);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcePlay(game.engineSource);
    alSource3f(game.engineSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
}

// Ship type i spawned with faction i at a free spot near the origin.
void spawnShipOfType(Universe& universe, WorldState& world, size_t type, point at, unsigned faction)
{
    Ship ship(at, universe.shipTypes[type].name, faction, universe);
    world.ships.push_front(ship);
}

// Keeps the player's world populated: one ship of every type from 1 on when
// nine or fewer are left.
void topUpShips(Universe& universe)
{
    WorldState& world = playerWorld(universe);
    if (world.ships.size() > 9)
        return;
    point playerPosition = universe.player->position;
    for (size_t i = 1; i < universe.shipTypes.size(); ++i) {
        point at;
        do {
            at.x = closeRandLoc(2000);
            at.y = closeRandLoc(2000);
        } while (pointDistance(at, playerPosition) < 100.0f);
        std::cout << "Ival: " << i << std::endl;
        spawnShipOfType(universe, playerWorld(universe), i, at, static_cast<unsigned>(i));
    }
}

point aimPoint(const GameState& game)
{
    point p = game.universe->player->position;
    float halfHeight = game.viewHeight / 2.0f;
    float halfWidth = halfHeight * game.aspect;
    return mouseToGame(game.cursor, p.x - halfWidth, p.x + halfWidth, p.y - halfHeight, p.y + halfHeight);
}

void handleKey(GameState& game, const SDL_keysym& keysym)
{
    SDLKey key = keysym.sym;
    Universe& universe = *game.universe;
    switch (key) {
    case SDLK_n: game.depthScale *= 1.2f; break;
    case SDLK_m: game.depthScale /= 1.2f; break;
    case SDLK_c: playerWorld(universe).ships.clear(); break;
    case SDLK_e: {
        std::cout << "Firing event" << std::endl;
        std::vector<float> values = {1.0f, 6.4f, 9.4f, -94.0f};
        uiEvent(universe, values, game.fonts, game.script);
        std::cout << "Event completed" << std::endl;
        break;
    }
    case SDLK_F1: case SDLK_F2: case SDLK_F3: case SDLK_F4: case SDLK_F5: {
        std::string slot(1, static_cast<char>('1' + (key - SDLK_F1)));
        // The shift keys as they were when F was pressed: by the time a slow
        // frame handles the press, shift may already be up again, and a save
        // must never turn into a load that throws the game away.
        if (keysym.mod & KMOD_SHIFT)
            universe.saveGame(slot);
        else {
            frameInput().beforeLoad(slot);
            universe.loadGame(slot, game.script);
        }
        break;
    }
    default:
        if (key >= SDLK_1 && key <= SDLK_7)
            universe.player->setWeapon(static_cast<unsigned>(key - SDLK_1));
        break;
    }
}

// Handles every pending window event; false when the game must end.
bool handleEvents(GameState& game)
{
    SDL_Event event;
    while (frameInput().pollEvent(event)) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_q)
                return false;
            handleKey(game, event.key.keysym);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                for (uiDisplay& display : game.universe->uiDisplays)
                    display.mouseClick(game.cursor, *game.universe, game.script);
            } else if (event.button.button == SDL_BUTTON_WHEELUP) {
                game.viewHeight /= 1.2f;
            } else if (event.button.button == SDL_BUTTON_WHEELDOWN) {
                game.viewHeight *= 1.2f;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT)
                game.universe->player->buttonUp();
            break;
        default:
            break;
        }
    }
    return true;
}

void handlePointer(GameState& game, const PointerInput& pointer)
{
    Universe& universe = *game.universe;
    for (uiDisplay& display : universe.uiDisplays)
        display.mouseHover(game.cursor);
    if (frameInput().mouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT)) {
        for (uiDisplay& display : universe.uiDisplays)
            display.mouseDrag(game.cursor, game.dt, universe, game.script);
    }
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
    game.aim = aimPoint(game);
}

} // namespace

void placeCamera(const GameState& game, point p)
{
    float halfHeight = game.viewHeight / 2.0f;
    float halfWidth = halfHeight * game.aspect;
    float nearPlane = game.depthScale * 10000.0f;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, 200000.0);
    glTranslatef(-p.x, -p.y, 0.0f);
    glTranslatef(0.0f, 0.0f, -nearPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
}

namespace {

void screenProjection(double left, double right, double bottom, double top)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(left, right, bottom, top);
    glMatrixMode(GL_MODELVIEW);
}

// Draws each display, then gives it its update exchange; a finished display is
// removed and the next one takes its index.
void runDisplays(GameState& game)
{
    screenProjection(0.0, 100.0, 0.0, 100.0);
    std::vector<uiDisplay>& displays = game.universe->uiDisplays;
    size_t i = 0;
    while (i < displays.size()) {
        displays[i].draw();
        if (!displays[i].update(*game.universe, game.fonts, game.script))
            displays.erase(displays.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

} // namespace

WorldState& playerWorld(Universe& universe)
{
    size_t index = static_cast<size_t>(universe.player->getWorld());
    if (index >= universe.worlds.size())
        index = 0;
    return universe.worlds[index];
}

point mouseToGame(point c, float left, float right, float bottom, float top)
{
    return {left + c.x * (right - left) / 100.0f, bottom + c.y * (top - bottom) / 100.0f};
}

void processWormholes(Universe& universe, int now)
{
    // The pass keeps to the world it began in, even after a warp.
    WorldState& world = playerWorld(universe);
    for (Wormhole& wormhole : world.wormholes)
        wormhole.update(universe, now);
}

void processProjectiles(WorldState& world, Universe& universe, int dt, int now, ShipSearch search)
{
    drawbatch::SpritePass sprites;
    // No ship moves or leaves during this pass, so one grid serves all of it.
    std::optional<ShipGrid> grid;
    if (search == ShipSearch::GRID && world.ships.size() >= GRIDLEASTSHIPS)
        grid.emplace(world.ships, 100.0f);
    flyProjectiles(world, universe, dt, now, grid ? &*grid : nullptr);
}

void processStars(WorldState& world, Player* player, int dt)
{
    Star::updateAll(world.stars, world, player, dt);
}

void processShips(Universe& universe, Player* player, int dt, int now, ShipSearch search)
{
    WorldState& world = playerWorld(universe);
    drawbatch::SpritePass sprites;
    // Each ship moves in its own update, so the grid follows it there.
    std::optional<ShipGrid> grid;
    if (search == ShipSearch::GRID && world.ships.size() >= GRIDLEASTSHIPS)
        grid.emplace(world.ships, 100.0f);
    // Shared out where there are threads to share it; alone, each ship in turn costs less.
    if (grid && player != nullptr && workers::count() > 1) {
        flyShips(universe, world, *player, dt, now, *grid);
        return;
    }
    // The ships left, in order, for the next walk of the list to check.
    static std::vector<ShipList::iterator> left;
    left.clear();
    uint32_t order = 0;
    for (auto it = world.ships.begin(); it != world.ships.end(); ++order) {
        if (it->update(dt, now, universe, player, grid ? &*grid : nullptr)) {
            if (grid)
                grid->moved(order);
            it->draw();
            left.push_back(it++);
        } else {
            if (grid)
                grid->removed(order);
            it = world.ships.erase(it);
        }
    }
    keepOrder(world.ships, left);
}

bool openWindow() { return openWindow(GameSettings()); }

bool openWindow(const GameSettings& settings)
{
    // What the fixed textures take on the main thread once the game has
    // opened its window and sound (their storage, some 26 MB, and the
    // driver's buffers for their uploads), made resident ahead, on a
    // helper, while the window opens.
    warmHeap(64 << 20);
    // The game draws into the window's own framebuffer. Left to itself, the
    // 1.2 layer over SDL 2 gives an OpenGL program a framebuffer of its own
    // and copies it into the window at every swap: some 10 MB more, a copy of
    // the whole frame each frame, and that copy's shaders built as the first
    // frame is shown. A frame of another size than the window's is scaled by
    // the game's own presentation. The layer reads this as it starts; a
    // player's own setting of it stands. The original SDL 1.2 ignores it.
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    // The game's sound goes through its own library: the windowing library's
    // audio is never used, so it is not started (a few milliseconds, and a
    // start that an unusable audio setting would fail).
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL init failed: %s\n", SDL_GetError());
        endWarmHeap();
        return false;
    }
    std::cout << "SDL initialized" << std::endl;
    // The pictures are decoded while the window and its OpenGL context are
    // made: the fixed ones, then those the universe and the ship types name.
    // Not before the windowing library has started: it may fork a helper
    // then, and a child forked while a worker allocates can deadlock under
    // the memory checkers of the test builds.
    prefetchFixedTextures();
    prefetchPicturesNamedIn("test.xml");
    prefetchPicturesNamedIn("shipData.xml");
    std::atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_putenv(const_cast<char*>("SDL_VIDEO_CENTERED=center"));
    int width = w, height = h;
    Uint32 flags = SDL_OPENGL;
    if (settings.fullscreen) {
        // The desktop's resolution, reported before the first mode is set.
        const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
        if (desktop && desktop->current_w > 0 && desktop->current_h > 0) {
            width = desktop->current_w;
            height = desktop->current_h;
        }
        flags |= SDL_FULLSCREEN;
    } else if (settings.windowWidth > 0 && settings.windowHeight > 0) {
        width = settings.windowWidth;
        height = settings.windowHeight;
    }
    SDL_Surface* screen = SDL_SetVideoMode(width, height, 32, flags);
    if (!screen) {
        std::printf("Unable to set %d x %d 32b video: %s\n", width, height, SDL_GetError());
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
    // The frame keeps its own size; a window of another size shows it scaled.
    startPresentation(screen->w, screen->h);
    return true;
}

bool startGame(GameState& game, int argc, char** argv)
{
    // However start-up ends, what the data files named but the loaders never
    // asked for is dropped then. A game that starts hands the rest of the
    // warm block back after its first frame; one that does not closes its
    // sound device.
    struct LoadingEnd {
        GameState& game;
        bool started = false;
        ~LoadingEnd()
        {
            dropPrefetched();
            if (started)
                return;
            endWarmHeap();
            if (game.soundStarted)
                closeSound();
            game.soundStarted = false;
        }
    } loadingEnd{game};
    // The sound device first, while the warm block is still held (see openSound).
    game.soundStarted = openSound(argc, argv);
    releaseWarmHeap();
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
    // The warm pages serve the fixed textures, which write every page they
    // take. What is taken after them (shader state, the first frame's
    // buffers) fills its blocks only in part, and from fresh pages holds only
    // those it writes.
    trimWarmHeap();

    game.now = frameInput().ticks();
    frameInput().relativeMouseState(nullptr, nullptr);

    try {
        game.universe = new Universe();
    } catch (const std::exception& error) {
        // A data file that cannot be read or parsed ends the game cleanly.
        std::cout << error.what() << std::endl;
        return false;
    }

    game.cursor = {50.0f, 50.0f};

    std::cout << "Loading LUA" << std::endl;
    game.script = newScriptState();
    if (luaL_loadfile(game.script, "ui.lua") != 0 || lua_pcall(game.script, 0, LUA_MULTRET, 0) != 0)
        std::cout << "Error opening ui.lua" << std::endl;
    stackDump(game.script);

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    std::cout << "Loading font" << std::endl;
    game.font = new Font("subatomic.tsoonami.ttf");

    std::cout << "Initializing stars" << std::endl;
    initializeEmitters(*game.universe);
    if (!initializeStars(*game.universe, game.script)) {
        delete game.universe;
        game.universe = nullptr;
        return false;
    }

    game.universe->player = initializePlayer(*game.universe);
    std::cout << "Player initialized" << std::endl;

    game.fonts.assign(1, game.font);
    game.fpsTime = 0.0f;
    game.fpsFrames = 0.0f;
    game.viewHeight = 4000.0f;
    game.aspect = static_cast<float>(w) / static_cast<float>(h);
    game.depthScale = 1.0f;
    for (std::string& line : game.statsLines)
        line.clear();

    initLua(*game.universe, game.script);
    testXML();

    if (game.universe->shipTypes.empty())
        std::cout << "Error, no ship types: no computer ships will be spawned" << std::endl;
    else
        spawnShipOfType(*game.universe, playerWorld(*game.universe), 0, {50.0f, 50.0f}, 1);

    game.frameHistory.assign(HISTORYSIZE, 0);
    game.historyIndex = 0;

    startEngineSound(game);

    std::cout << getTime() << std::endl;
    setTime(0);
    std::cout << getTime() << std::endl;
    std::cout << "Done with that, now starting main loop" << std::endl;
    loadingEnd.started = true;
    return true;
}

namespace {

// One frame; the pointer is the caller's, or, when there is none, the motion
// and buttons the windowing library gathered up to this frame's events.
bool runFrame(GameState& game, uint32_t ticks, const PointerInput* given)
{
    Universe& universe = *game.universe;
    glLoadIdentity();

    // The tick counter's step, taken over its 32 bits so that its wrap after
    // 49 days is a step like another. A clock that runs back (only a damaged
    // recording's can) gives no time.
    const int32_t step = static_cast<int32_t>(ticks - game.now);
    game.dt = step < 0 ? 0 : std::min(step, LONGESTFRAME);
    game.now = ticks;
    int now = static_cast<int>(game.now);

    game.fpsTime += static_cast<float>(game.dt);
    game.fpsFrames += 1.0f;
    game.frameHistory[game.historyIndex] = game.dt;
    game.historyIndex = (game.historyIndex + 1) % HISTORYSIZE;
    if (game.fpsTime > 1000.0f) {
        game.statsLines[0] = "FPS: " + toString(game.fpsFrames / (game.fpsTime / 1000.0f));
        game.fpsTime = 0.0f;
        game.fpsFrames = 0.0f;
    }

    topUpShips(universe);

    if (!handleEvents(game))
        return false;

    PointerInput pointer;
    if (given)
        pointer = *given;
    else
        pointer.buttons = frameInput().relativeMouseState(&pointer.dx, &pointer.dy);
    handlePointer(game, pointer);

    universe.player->update(game.dt, game.aim, pointer.buttons, playerWorld(universe));

    placeCamera(game, universe.player->position);

    drawBackground();

    const Uint8* keys = frameInput().keyState();
    if (keys[SDLK_SPACE]) {
        game.aim = aimPoint(game);
        universe.player->shoot(game.now, playerWorld(universe), game.aim, game.dt);
    }

    glColor4fv(game.red);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    processWormholes(universe, now);
    universe.updateGravityWalls(game.dt);
    processProjectiles(playerWorld(universe), universe, game.dt, now, game.shipSearch);
    universe.player->drawTrail(now, universe);
    runTimer(now, playerWorld(universe), game.shipSearch);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    universe.player->draw();

    processStars(playerWorld(universe), universe.player, game.dt);
    processShips(universe, universe.player, game.dt, now, game.shipSearch);

    glColor4fv(game.green);
    game.aim = aimPoint(game);
    drawMouse(game.aim);
    drawBoundary();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    screenProjection(0.0, w, 0.0, h);
    drawDiagnostics(game);

    runDisplays(game);

    screenProjection(0.0, w, -h, 0.0);
    topLeftUI(playerWorld(universe), *universe.player);
    screenProjection(-w, 0.0, -h, 0.0);
    topRightUI(playerWorld(universe), *universe.player);

    frameInput().frameDrawn();
    presentFrame();
    endWarmHeap();
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

} // namespace

bool gameFrame(GameState& game, uint32_t ticks) { return runFrame(game, ticks, nullptr); }

bool gameFrame(GameState& game, uint32_t ticks, const PointerInput& pointer)
{
    return runFrame(game, ticks, &pointer);
}

void shutdownGame(GameState& game)
{
    if (game.soundStarted)
        closeSound();
    game.soundStarted = false;
    if (game.script)
        lua_close(game.script);
    game.script = nullptr;
}

int gameMain(int argc, char** argv)
{
    GameOptions options;
    std::string optionError;
    if (!parseOptions(argc, argv, options, optionError)) {
        std::cerr << "quonzel: " << optionError << "\n" << usageText();
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "quonzel " << gameVersion() << std::endl;
        return 0;
    }
    if (options.check)
        return runDataCheck(options.checkDir, options.checkSave);
    // Files named on the command line are the caller's, wherever the game then works.
    for (std::string* file : {&options.recordFile, &options.replayFile, &options.shotFile})
        if (!file->empty())
            *file = boost::filesystem::absolute(*file).string();
    // Installed, the game works in the player's own directory.
    if (!enterPlayerDir())
        return 1;
    // The game stays standing until the process exits.
    GameState game;
    game.settings = applyOptions(loadSettings(settingsFile()), options, game.rememberSettings);
    game.volume = game.settings.volume;
    if (!options.recordFile.empty() || !options.replayFile.empty())
        return runRecorder(options, game, argc, argv);
    int status = playGame(game, argc, argv, static_cast<uint32_t>(std::time(nullptr)), nullptr);
    std::cout.flush();
    std::exit(status);
}

int playGame(GameState& game, int argc, char** argv, uint32_t seed, FrameHooks* hooks)
{
    seedRandom(seed);
    std::cout << "Starting this thing" << std::endl;
    if (!openWindow(game.settings))
        return 1;
    // Remembered once the window they asked for has opened.
    if (game.rememberSettings && !saveSettings(settingsFile(), game.settings))
        std::cout << "Error, cannot write " << settingsFile() << std::endl;
    if (!startGame(game, argc, argv))
        return 1;
    while ((!hooks || hooks->beforeFrame(game)) && gameFrame(game, frameInput().ticks())) {
        if (hooks)
            hooks->afterFrame(game);
    }
    if (hooks)
        hooks->loopEnded(game);
    shutdownGame(game);
    return 0;
}
