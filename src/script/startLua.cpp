// The Lua host: the registry entries that lead the host functions to the
// universe and the player, the small host functions themselves, and initLua,
// which installs everything and gives the script its start-up call.
//
// Host functions may be left by a Lua error (a longjmp past this frame), so
// none of them keeps an object with a destructor alive while it could raise.
#include "startLua.h"

#include "luaHelpers.h"
#include "planetBridge.h"
#include "player.h"
#include "scriptState.h"
#include "worldState.h"

#include <lua.hpp>

#include <iostream>

namespace {

// The address stored under a registry key, or null when there is none.
void* registryPointer(lua_State* L, const char* key)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    void* address = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return address;
}

void registryInsertPointer(lua_State* L, void* address, const char* key)
{
    lua_pushstring(L, key);
    lua_pushlightuserdata(L, address);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Sets a global without consulting a metatable the script may have given
// the globals table: outside a protected call an error there would end the game.
void registerHostFunction(lua_State* L, const char* name, lua_CFunction function)
{
    lua_pushstring(L, name);
    lua_pushcfunction(L, function);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

struct HostFunction {
    const char* global;
    lua_CFunction function;
};

// The script's API, in the order it is registered.
const HostFunction hostFunctions[] = {
    {"getPlayerWorld", getPlayerWorld},
    {"getIsPlayerLanded", getIsPlayerLanded},
    {"getPlayerLandedPlanetId", getPlayerLandedPlanetId},
    {"getDecodedPlanetName", decodePlanetName},
    {"getVal", testRetrieve},
    {"setVal", testSet},
    {"getPlanetTradeGoods", getPlanetTradeGoods},
    {"getPlanetEquipment", getPlanetEquipment},
    {"disablePlayerInput", disableKeys},
    {"enablePlayerInput", enableKeys},
    {"debugDisplay", debugDisplay},
    {"testPass", testPass},
    {"getPlanetData", getPlanetData},
    {"setPlanetData", setPlanetData},
};

} // namespace

void registryInsert(lua_State* L, float& value, const char* key) { registryInsertPointer(L, &value, key); }

void registryInsert(lua_State* L, int32_t* value, const char* key) { registryInsertPointer(L, value, key); }

void registryInsert(lua_State* L, bool* value, const char* key) { registryInsertPointer(L, value, key); }

void registryInsert(lua_State* L, const char* value, const char* key)
{
    lua_pushstring(L, key);
    lua_pushstring(L, value);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

float getLuaFloat(lua_State* L, const char* key)
{
    float* value = static_cast<float*>(registryPointer(L, key));
    return value ? *value : 0.0f;
}

namespace {

void storeGameObjects(Universe& universe, lua_State* L)
{
    if (universe.player) {
        registryInsert(L, universe.player->getWorldPointer(), "iPlayerWorld");
        registryInsert(L, universe.player->getLandedPointer(), "bIsPlayerLanded");
        registryInsert(L, universe.player->getPlanetIdPointer(), "bPlayerLandedPlanetId");
        registryInsert(L, universe.player->getInputPointer(), "bPlayerInputMode");
    }
    registryInsertPointer(L, universe.universeRoot, "XMLUniverse");

    // The number of the game being played: 1 for the one started, one more for
    // each game loaded. A load drops every display without calling the
    // script, so this is how a script can tell that its panels are gone.
    lua_pushstring(L, "iGameNumber");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_Number games = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    lua_pushstring(L, "iGameNumber");
    lua_pushnumber(L, games + 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Stores the entries (and the universe's when asked). Entries left pointing at
// a player that a load has just deleted would be read after it is gone, so
// this must not fail: with the collector resting no finalizer can raise, and
// the few bytes it needs are granted.
void storeEntries(Universe& universe, lua_State* L, bool withUniverse)
{
    holdScriptLimits(L, true);
    auto store = [&universe, withUniverse](lua_State* state) {
        if (withUniverse) {
            registryInsertPointer(state, &universe, "thisUniverse");
        }
        storeGameObjects(universe, state);
    };
    if (runProtected(L, store) != 0) {
        std::cout << "Lua event error, " << luaErrorText(L, -1) << std::endl;
        lua_pop(L, 1);
    }
    holdScriptLimits(L, false);
}

} // namespace

void registerGameObjects(Universe& universe, lua_State* L) { storeEntries(universe, L, false); }

void initLua(Universe& universe, lua_State* L)
{
    storeEntries(universe, L, true);
    std::cout << "Add:" << static_cast<void*>(universe.universeRoot) << std::endl;

    auto start = [](lua_State* state) {
        for (const HostFunction& host : hostFunctions) {
            registerHostFunction(state, host.global, host.function);
        }
        pushLuaGlobal(state, "addUI");
        if (callScript(state, "addUI", 0) != 0) {
            reportScriptError(state, "Lua event error, ");
        }
    };
    if (runProtected(L, start) != 0) {
        reportScriptError(L, "Lua event error, ");
    }
}

int getPlayerWorld(lua_State* L)
{
    int32_t* world = static_cast<int32_t*>(registryPointer(L, "iPlayerWorld"));
    lua_pushnumber(L, world ? *world : 0);
    return 1;
}

int getIsPlayerLanded(lua_State* L)
{
    bool* landed = static_cast<bool*>(registryPointer(L, "bIsPlayerLanded"));
    lua_pushnumber(L, landed && *landed ? 1 : 0);
    return 1;
}

int getPlayerLandedPlanetId(lua_State* L)
{
    int32_t* planetId = static_cast<int32_t*>(registryPointer(L, "bPlayerLandedPlanetId"));
    lua_pushnumber(L, planetId ? *planetId : -1);
    return 1;
}

int testRetrieve(lua_State* L)
{
    lua_pushnumber(L, getLuaFloat(L, "testVal"));
    return 1;
}

int testSet(lua_State* L)
{
    std::cout << "Setting to" << luaNumberToInt(lua_tonumber(L, 1)) << std::endl;
    return 0;
}

int disableKeys(lua_State* L)
{
    bool* keysOn = static_cast<bool*>(registryPointer(L, "bPlayerInputMode"));
    if (keysOn) {
        *keysOn = false;
    }
    return 0;
}

int enableKeys(lua_State* L)
{
    bool* keysOn = static_cast<bool*>(registryPointer(L, "bPlayerInputMode"));
    if (keysOn) {
        *keysOn = true;
    }
    return 0;
}

int debugDisplay(lua_State* L)
{
    int type = lua_type(L, -1);
    if (lua_gettop(L) > 0 && (type == LUA_TSTRING || type == LUA_TNUMBER)) {
        std::cout << "Lua debug:" << lua_tostring(L, -1) << ":" << std::endl;
    } else {
        std::cout << "Lua display debug called, but non-string passed.  Type: "
                  << lua_typename(L, lua_gettop(L) > 0 ? type : LUA_TNONE) << std::endl;
    }
    return 0;
}

int testPass(lua_State* L)
{
    lua_newtable(L);
    pushStringOnTable(L, "name", "This is my name");
    pushFloatOnTable(L, "price", 70);
    return 1;
}
