// Fuzz target: a saved game. The game starts from the shipped data as usual,
// then loads the input as a save slot, as the F keys do; the loaded game is
// played for a few frames, the script's host functions are asked about it,
// and it is saved and loaded once more.
//
// Input: the text of "universeSAV.xml", then a line holding exactly the
// separator below, then the text of "PlayerDataSAV.xml" (empty when the
// separator is missing).
#include "fuzzGame.h"
#include "fuzzSupport.h"

#include "loadGalaxy.h"
#include "startLua.h"
#include "worldState.h"

#include <lua.hpp>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const std::string SEPARATOR = "\n=====PlayerDataSAV.xml=====\n";
const int PLAYFRAMES = 8;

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

void startLoadAndPlay(const std::string& universeText, const std::string& playerText)
{
    std::unique_ptr<Universe> universe = fuzzsupport::buildUniverse(false);
    lua_State* L = luaL_newstate();
    if (initializeStars(*universe, L)) {
        universe->player = initializePlayer(*universe);
        initLua(*universe, L);

        boost::filesystem::create_directories("saves/9");
        fuzzsupport::writeFile("saves/9/universeSAV.xml", universeText);
        fuzzsupport::writeFile("saves/9/PlayerDataSAV.xml", playerText);
        try {
            universe->loadGame("9", L);
            askScriptHost(L);
            fuzzsupport::playFrames(*universe, PLAYFRAMES);
            askScriptHost(L);
            universe->saveGame("8");
            universe->loadGame("8", L);
            askScriptHost(L);
            fuzzsupport::playFrames(*universe, 2);
        } catch (const std::runtime_error&) {
            // A save that cannot be read ends the game with the message.
        }
    }
    universe.reset();
    lua_close(L);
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::InWorkspace inWorkspace;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find(SEPARATOR);
    std::string universeText = input.substr(0, split);
    std::string playerText = split == std::string::npos ? "" : input.substr(split + SEPARATOR.size());
    startLoadAndPlay(universeText, playerText);
    boost::system::error_code ignored;
    boost::filesystem::remove_all("saves", ignored);
    fuzzsupport::endInput();
    return 0;
}
