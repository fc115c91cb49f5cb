// Fuzz target: a saved game. The game starts from the shipped data once per
// process, as usual; each input is loaded into it as a save slot, as the F
// keys do (a load replaces the whole world, so every input meets the game as
// the first did). When the load went through, the loaded game is played for a
// few frames, the script's host functions are asked about it, and it is saved
// and loaded once more; a save the game refuses leaves it as it was.
//
// Input: the text of "universeSAV.xml", then a line holding exactly the
// separator below, then the text of "PlayerDataSAV.xml" (empty when the
// separator is missing).
#include "fuzzGame.h"
#include "fuzzSupport.h"

#include "loadGalaxy.h"
#include "scriptState.h"
#include "startLua.h"
#include "worldState.h"

#include <lua.hpp>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const std::string SEPARATOR = "\n=====PlayerDataSAV.xml=====\n";
// Enough frames for every weapon slot to fire once and for walls to be laid
// with both buttons and let go.
const int PLAYFRAMES = 7;

// The host functions that read through the registry entries a load renews.
void askScriptHost(lua_State* L)
{
    const lua_CFunction functions[] = {getPlayerWorld, getIsPlayerLanded, getPlayerLandedPlanetId, disableKeys,
                                       enableKeys};
    for (lua_CFunction function : functions) {
        lua_pushcfunction(L, function);
        lua_pcall(L, 0, LUA_MULTRET, 0);
        lua_settop(L, 0);
    }
}

struct Game {
    std::unique_ptr<Universe> universe;
    lua_State* L = nullptr;
};
Game* game = nullptr;

// The number of games played so far, which each load that goes through counts up.
double gameNumber(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "iGameNumber");
    double number = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return number;
}

void startGame()
{
    game = new Game;
    game->universe = fuzzsupport::buildUniverse(false);
    game->L = newScriptState();
    if (!initializeStars(*game->universe, game->L)) {
        std::fprintf(stderr, "fuzz: the shipped data builds no galaxy\n");
        std::exit(2);
    }
    game->universe->player = initializePlayer(*game->universe);
    initLua(*game->universe, game->L);
}

void loadAndPlay(const std::string& universeText, const std::string& playerText)
{
    Universe& universe = *game->universe;
    lua_State* L = game->L;
    fuzzsupport::startInput(universe);
    fuzzsupport::writeFile(savesRoot() + "/9/universeSAV.xml", universeText);
    fuzzsupport::writeFile(savesRoot() + "/9/PlayerDataSAV.xml", playerText);
    double before = gameNumber(L);
    try {
        universe.loadGame("9", L);
        if (gameNumber(L) == before)
            return; // refused: the game goes on untouched
        askScriptHost(L);
        fuzzsupport::playFrames(universe, PLAYFRAMES);
        askScriptHost(L);
        // No slot 8 of an earlier input may stand in for this one's save.
        boost::system::error_code ignored;
        boost::filesystem::remove_all(savesRoot() + "/8", ignored);
        universe.saveGame("8");
        universe.loadGame("8", L);
        askScriptHost(L);
        fuzzsupport::playFrames(universe, 2);
    } catch (const std::runtime_error&) {
        // A save that cannot be read ends the game with the message; the
        // next input gets the game started afresh.
        delete game->universe.release();
        lua_close(L);
        startGame();
    }
}

// Makes a seed from a game actually played and saved: the universe file
// named by QUONZEL_FUZZ_SEED_UNIVERSE (the shipped one when unset) with ships,
// shots and walls in it, written to the file named by QUONZEL_FUZZ_WRITE_SEED.
void writeSeed(const std::string& seedFile, const std::string& universeFile)
{
    std::string previous = fuzzsupport::readFile("test.xml");
    if (!universeFile.empty())
        fuzzsupport::writeFile("test.xml", fuzzsupport::readFile(universeFile));
    {
        std::unique_ptr<Universe> universe = fuzzsupport::buildUniverse(false);
        if (initializeStars(*universe, nullptr)) {
            universe->player = initializePlayer(*universe);
            fuzzsupport::playFrames(*universe, PLAYFRAMES);
            universe->saveGame("seed");
        }
    }
    fuzzsupport::endInput();
    fuzzsupport::writeFile("test.xml", previous);
    std::string seed = fuzzsupport::readFile("saves/seed/universeSAV.xml") + SEPARATOR +
                       fuzzsupport::readFile("saves/seed/PlayerDataSAV.xml");
    boost::system::error_code ignored;
    boost::filesystem::remove_all("saves", ignored);
    fuzzsupport::writeFile(seedFile, seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    fuzzsupport::openGLContext();
    // Paths from the environment are taken relative to where the fuzzer started.
    const char* seedFile = std::getenv("QUONZEL_FUZZ_WRITE_SEED");
    const char* universeFile = std::getenv("QUONZEL_FUZZ_SEED_UNIVERSE");
    std::string seedPath = seedFile ? boost::filesystem::absolute(seedFile).string() : "";
    std::string universePath = universeFile ? boost::filesystem::absolute(universeFile).string() : "";
    fuzzsupport::InWorkspace inWorkspace;
    fuzzsupport::prepareGame();
    if (!seedPath.empty())
        writeSeed(seedPath, universePath);
    startGame();
    boost::filesystem::create_directories(savesRoot() + "/9");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::InWorkspace inWorkspace;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find(SEPARATOR);
    std::string universeText = input.substr(0, split);
    std::string playerText = split == std::string::npos ? "" : input.substr(split + SEPARATOR.size());
    // Slot 9 is written afresh by every input and slot 8 cleared before each
    // save, so the slots stay between inputs: clearing them would cost a
    // walk of the directories each time.
    loadAndPlay(universeText, playerText);
    fuzzsupport::endInput(*game->universe, false);
    return 0;
}
