// The frame driven with a clock and input given by the test: timing figures,
// key and mouse events, the cursor and aim point, the ship top-up and quitting.
#include "gameMain.h"

#include "player.h"
#include "ship.h"
#include "worldState.h"

#include "playedGame.h"
#include "testSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <list>

namespace {

class GameFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        played = new testsupport::PlayedGame(1);
        game = &played->game;
        if (played->started)
            startShips = world().ships;
    }

    // The audio toolkit's mixer thread is stopped before the process ends.
    static void TearDownTestSuite() { played->stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(played->started) << played->startOutput;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }

    // Runs one frame dt milliseconds after the previous one.
    static bool frame(int dt, PointerInput pointer = PointerInput())
    {
        bool running = true;
        frameOutput = testsupport::captureStdout([&] { running = played->frame(static_cast<uint32_t>(dt), pointer); });
        return running;
    }

    static void pressKey(SDLKey key, SDLMod mod = KMOD_NONE)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    static void pressButton(Uint8 button)
    {
        SDL_Event event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = button;
        event.button.state = SDL_PRESSED;
        SDL_PushEvent(&event);
    }

    static WorldState& world() { return playerWorld(*game->universe); }

    static testsupport::PlayedGame* played;
    static GameState* game;
    static std::string frameOutput;
    static ShipList startShips;
};

testsupport::PlayedGame* GameFrame::played = nullptr;
GameState* GameFrame::game = nullptr;
std::string GameFrame::frameOutput;
ShipList GameFrame::startShips;

} // namespace

TEST_F(GameFrame, StartUpPrintsItsLinesInOrderAndPlacesTheFirstShip)
{
    const char* expected[] = {
        "Loading universe XML files", "Completed loading universe XML files", "Loading LUA",
        "Loading font", "Initializing stars", "Loading emitters", "Done slotting XML into real world data",
        "Player initialized", "Done with that, now starting main loop",
    };
    std::vector<std::string> printed = testsupport::lines(played->startOutput);
    size_t at = 0;
    for (const char* line : expected) {
        while (at < printed.size() && printed[at] != line)
            ++at;
        ASSERT_LT(at, printed.size()) << "missing or out of order: " << line;
    }
    // Game time is printed, set to 0 and printed again just before the loop.
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed[printed.size() - 2], "0");
    EXPECT_EQ(game->viewHeight, 4000.0f);
    EXPECT_EQ(game->frameHistory.size(), 5000u);
    // The first computer ship: the first ship type, faction 1, at (50, 50).
    ASSERT_EQ(startShips.size(), 1u);
    const Ship& first = startShips.front();
    EXPECT_EQ(first.shiptype, game->universe->shipTypes[0].name);
    EXPECT_EQ(first.faction, 1);
    EXPECT_EQ(first.position.x, 50.0f);
    EXPECT_EQ(first.position.y, 50.0f);
}

TEST_F(GameFrame, FpsLineRefreshesOnlyAfterMoreThanASecond)
{
    game->fpsTime = 0.0f;
    game->fpsFrames = 0.0f;
    game->statsLines[0] = "";
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(frame(25));
    // Exactly 1000 ms does not refresh the line; the next frame does.
    EXPECT_EQ(game->statsLines[0], "");
    EXPECT_FLOAT_EQ(game->fpsTime, 1000.0f);
    ASSERT_TRUE(frame(25));
    EXPECT_EQ(game->statsLines[0], "FPS: 40");
    EXPECT_EQ(game->fpsTime, 0.0f);
    // The history holds the newest durations just behind its index.
    EXPECT_EQ(game->frameHistory[(game->historyIndex + 4999) % 5000], 25);
}

TEST_F(GameFrame, KeysChangeZoomDepthAndWeapons)
{
    float height = game->viewHeight;
    float depth = game->depthScale;
    for (int i = 0; i < 3; ++i)
        pressButton(SDL_BUTTON_WHEELUP);
    pressKey(SDLK_n);
    pressKey(SDLK_n);
    pressKey(SDLK_m);
    ASSERT_TRUE(frame(16));
    EXPECT_NEAR(game->viewHeight, height / (1.2f * 1.2f * 1.2f), 0.01f);
    EXPECT_NEAR(game->depthScale, depth * 1.2f, 1e-5f);
    pressButton(SDL_BUTTON_WHEELDOWN);
    pressButton(SDL_BUTTON_WHEELDOWN);
    pressButton(SDL_BUTTON_WHEELDOWN);
    pressKey(SDLK_m);
    ASSERT_TRUE(frame(16));
    EXPECT_NEAR(game->viewHeight, height, 0.01f);
    EXPECT_NEAR(game->depthScale, depth, 1e-5f);

    Player& player = *game->universe->player;
    pressKey(SDLK_3);
    ASSERT_TRUE(frame(16));
    EXPECT_EQ(player.activeWeaponIndex, 2u);
    pressKey(SDLK_8);
    pressKey(SDLK_0);
    ASSERT_TRUE(frame(16));
    EXPECT_EQ(player.activeWeaponIndex, 2u);
    pressKey(SDLK_1);
    ASSERT_TRUE(frame(16));
    EXPECT_EQ(player.activeWeaponIndex, 0u);
}

TEST_F(GameFrame, CursorIsClampedAndGivesTheAimPoint)
{
    PointerInput farLeft;
    farLeft.dx = -2000;
    farLeft.dy = -2000;  // upward on the screen
    ASSERT_TRUE(frame(16, farLeft));
    EXPECT_EQ(game->cursor.x, 0.0f);
    EXPECT_EQ(game->cursor.y, 100.0f);
    point p = game->universe->player->position;
    // The aim point sits on the view's left and top edges around the player.
    EXPECT_NEAR(game->aim.x, p.x - game->viewHeight / 2 * game->aspect, 1.0f);
    EXPECT_NEAR(game->aim.y, p.y + game->viewHeight / 2, 1.0f);

    PointerInput toCentre;
    toCentre.dx = static_cast<int>(50 / 0.15f + 0.5f);
    toCentre.dy = static_cast<int>(50 / 0.15f + 0.5f);
    ASSERT_TRUE(frame(16, toCentre));
    EXPECT_NEAR(game->cursor.x, 50.0f, 0.2f);
    EXPECT_NEAR(game->cursor.y, 50.0f, 0.2f);
}

TEST_F(GameFrame, ClearingTheShipsIsFollowedByTheTopUp)
{
    size_t types = game->universe->shipTypes.size();
    ASSERT_GE(types, 2u);
    pressKey(SDLK_c);
    ASSERT_TRUE(frame(16));
    EXPECT_TRUE(world().ships.empty());
    ASSERT_TRUE(frame(16));
    // One ship of every type but the first, each with the faction of its type number.
    EXPECT_EQ(world().ships.size(), types - 1);
    std::vector<std::string> printed = testsupport::lines(frameOutput);
    ASSERT_GE(printed.size(), types - 1);
    EXPECT_EQ(printed[0], "Ival: 1");
    const std::vector<shipDataStruct>& shipTypes = game->universe->shipTypes;
    for (const Ship& ship : world().ships) {
        EXPECT_GE(pointDistance(ship.position, game->universe->player->position), 100.0f);
        size_t type = 0;
        while (type < shipTypes.size() && shipTypes[type].name != ship.shiptype)
            ++type;
        EXPECT_GE(type, 1u) << ship.shiptype;
        EXPECT_EQ(ship.faction, static_cast<int32_t>(type)) << ship.shiptype;
    }

    // Ten ships are left alone; nine are topped up.
    ShipList& ships = world().ships;
    while (ships.size() < 10)
        ships.push_back(ships.front());
    ships.resize(10, ships.front());
    ASSERT_TRUE(frame(16));
    EXPECT_EQ(ships.size(), 10u);
    ships.pop_back();
    ASSERT_TRUE(frame(16));
    EXPECT_EQ(ships.size(), 9u + types - 1);
}

TEST_F(GameFrame, ShiftWithAFunctionKeySavesAndTheKeyAloneLoads)
{
    std::string dir = testsupport::makeTempDir("quonzel-slots");
    testsupport::ScopedWorkDir work(dir);
    // The shift state that counts is the one the press carried: it may be
    // up again by the time the frame handles the press.
    pressKey(SDLK_F3, KMOD_RSHIFT);
    ASSERT_TRUE(frame(16));
    EXPECT_FALSE(testsupport::readFile(dir + "/saves/3/universeSAV.xml").empty());
    EXPECT_EQ(frameOutput.find("Loading game"), std::string::npos);

    pressKey(SDLK_F3);
    ASSERT_TRUE(frame(16));
    EXPECT_NE(frameOutput.find("Loading game"), std::string::npos);
    pressKey(SDLK_F4);
    ASSERT_TRUE(frame(16));
    EXPECT_NE(frameOutput.find("Error, bad save path 4"), std::string::npos);
}

TEST_F(GameFrame, QuitKeyAndCloseRequestEndTheLoop)
{
    pressKey(SDLK_q);
    EXPECT_FALSE(frame(16));
    SDL_Event close = {};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    EXPECT_FALSE(frame(16));
    EXPECT_TRUE(frame(16));
}
