// Fuzz target: what the game reads from the windowing library, frame by
// frame, as a damaged recording would replay it: any clock (jumps of any size,
// backwards too), any keys held, any buttons and mouse motion, and key and
// button presses, the save and load keys among them. The shipped game is
// started once; each input begins from the same saved start and plays its
// frames through the game's own frame function.
//
// Input: one record a frame, of six bytes and sometimes four more:
//   clock    below 0xf8: the frame comes that many milliseconds after the last;
//            otherwise the next four bytes (little-endian) are added to the
//            tick counter as they stand, so it may jump to any value
//   keys     bit 0 w, 1 s, 2 a, 3 d, 4 space, 5 left shift, 6 right shift
//   buttons  the mouse button mask (bit 0 left, 1 middle, 2 right)
//   dx, dy   the relative motion, signed, times four
//   event    an index into the table of presses below, a key symbol as it
//            stands, or (0xf0 and above) no event
#include "fuzzSupport.h"

#include "gameMain.h"
#include "recorderInput.h"
#include "uiDisplay.h"
#include "worldState.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Frames beyond this many in one input are not played.
const size_t MOSTFRAMES = 128;
const char* const STARTSLOT = "start";

// A press: a key (with the shift state) or a mouse button going down or up.
struct Press {
    uint8_t type;
    int key;
    bool shift;
};

const Press PRESSES[] = {
    {SDL_KEYDOWN, SDLK_1, false}, {SDL_KEYDOWN, SDLK_2, false}, {SDL_KEYDOWN, SDLK_3, false},
    {SDL_KEYDOWN, SDLK_4, false}, {SDL_KEYDOWN, SDLK_5, false}, {SDL_KEYDOWN, SDLK_6, false},
    {SDL_KEYDOWN, SDLK_7, false}, {SDL_KEYDOWN, SDLK_n, false}, {SDL_KEYDOWN, SDLK_m, false},
    {SDL_KEYDOWN, SDLK_c, false}, {SDL_KEYDOWN, SDLK_e, false}, {SDL_KEYDOWN, SDLK_F1, false},
    {SDL_KEYDOWN, SDLK_F2, false}, {SDL_KEYDOWN, SDLK_F3, false}, {SDL_KEYDOWN, SDLK_F1, true},
    {SDL_KEYDOWN, SDLK_F2, true}, {SDL_KEYDOWN, SDLK_F3, true}, {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, false},
    {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, false}, {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP, false},
    {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN, false}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, false},
    {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, false},
};
const size_t PRESSCOUNT = sizeof PRESSES / sizeof PRESSES[0];

// The windowing library as the input tells it, one frame at a time.
class FuzzInput : public FrameInput {
public:
    uint32_t ticks() override { return clock; }

    bool pollEvent(SDL_Event& event) override
    {
        if (!pending)
            return false;
        event = next;
        pending = false;
        return true;
    }

    const Uint8* keyState() override { return keys; }

    uint8_t mouseState(int* x, int* y) override
    {
        if (x)
            *x = 0;
        if (y)
            *y = 0;
        return buttons;
    }

    uint8_t relativeMouseState(int* dx, int* dy) override
    {
        if (dx)
            *dx = motionX;
        if (dy)
            *dy = motionY;
        motionX = motionY = 0;
        return buttons;
    }

    /// Takes one frame's record from the input; false when it is used up.
    bool take(const uint8_t*& data, size_t& size)
    {
        if (size < 6)
            return false;
        uint8_t step = data[0];
        size_t used = 6;
        if (step < 0xf8) {
            clock += step;
        } else {
            if (size < 10)
                return false;
            uint32_t jump = 0;
            for (int k = 0; k < 4; ++k)
                jump |= static_cast<uint32_t>(data[6 + k]) << (8 * k);
            clock += jump;
            used = 10;
        }
        std::memset(keys, 0, sizeof keys);
        const int held[] = {SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_SPACE, SDLK_LSHIFT, SDLK_RSHIFT};
        for (int bit = 0; bit < 7; ++bit)
            if (data[1] & (1 << bit))
                keys[held[bit]] = 1;
        buttons = data[2] & 7;
        motionX = static_cast<int8_t>(data[3]) * 4;
        motionY = static_cast<int8_t>(data[4]) * 4;
        pending = makeEvent(data[5]);
        data += used;
        size -= used;
        return true;
    }

    uint32_t clock = 0;

private:
    bool makeEvent(uint8_t code)
    {
        if (code >= 0xf0)
            return false;
        std::memset(&next, 0, sizeof next);
        Press press = code < PRESSCOUNT ? PRESSES[code] : Press{SDL_KEYDOWN, code, false};
        // q would end the game, which the real loop does not come back from.
        if (press.type == SDL_KEYDOWN && press.key == SDLK_q)
            return false;
        next.type = press.type;
        if (press.type == SDL_KEYDOWN) {
            next.key.type = press.type;
            next.key.state = SDL_PRESSED;
            next.key.keysym.sym = static_cast<SDLKey>(press.key);
            next.key.keysym.mod = press.shift ? KMOD_LSHIFT : KMOD_NONE;
        } else {
            next.button.type = press.type;
            next.button.button = static_cast<uint8_t>(press.key);
            next.button.state = press.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        return true;
    }

    Uint8 keys[SDLK_LAST] = {};
    uint8_t buttons = 0;
    int motionX = 0;
    int motionY = 0;
    SDL_Event next;
    bool pending = false;
};

GameState* game = nullptr;
FuzzInput* input = nullptr;

// Puts the frame's own state back where a started game has it.
void resetView(GameState& g)
{
    g.dt = 0;
    g.viewHeight = 4000.0f;
    g.depthScale = 1.0f;
    g.cursor = {50.0f, 50.0f};
    g.aim = {0.0f, 0.0f};
    g.fpsTime = 0.0f;
    g.fpsFrames = 0.0f;
    g.frameHistory.assign(g.frameHistory.size(), 0);
    g.historyIndex = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    fuzzsupport::openGLContext();
    fuzzsupport::InWorkspace inWorkspace;
    input = new FuzzInput;
    setFrameInput(input);
    seedRandom(1);
    game = new GameState;
    if (!startGame(*game, 0, nullptr)) {
        std::fprintf(stderr, "fuzz: the shipped game does not start\n");
        std::exit(2);
    }
    fuzzsupport::quietDrawing(true);
    game->universe->saveGame(STARTSLOT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::InWorkspace inWorkspace;
    seedRandom(1);
    game->universe->loadGame(STARTSLOT, game->script);
    discardDisplays(game->universe->uiDisplays);
    resetView(*game);
    input->clock = 0;
    game->now = 0;
    for (size_t frame = 0; frame < MOSTFRAMES && input->take(data, size); ++frame) {
        try {
            gameFrame(*game, input->clock);
        } catch (const std::runtime_error& error) {
            // The game ends with the message where a frame throws; no input may
            // make it do so.
            std::fprintf(stderr, "fuzz: a frame threw: %s\n", error.what());
            std::abort();
        }
    }
    return 0;
}
