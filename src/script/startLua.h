// The Lua host: the registry entries through which the script's host functions
// find the game, the fourteen host functions, and initLua which installs them.
#pragma once

#include <cstdint>

struct lua_State;
class Universe;

/// Stores the registry entries and host functions, then calls the script's "addUI" once;
/// an error on the way is printed as a failed "addUI".
void initLua(Universe& universe, lua_State* L);
/// Stores "XMLUniverse" and the four player entries again, for a new universe root and player,
/// and counts the game in "iGameNumber" (1 for the game started, one more for each load).
void registerGameObjects(Universe& universe, lua_State* L);

/// Stores the float's address under the key.
void registryInsert(lua_State* L, float& value, const char* key);
/// Stores the address under the key.
void registryInsert(lua_State* L, int32_t* value, const char* key);
/// Stores the address under the key.
void registryInsert(lua_State* L, bool* value, const char* key);
/// Stores a Lua copy of the text under the key.
void registryInsert(lua_State* L, const char* value, const char* key);
/// The float behind a float entry; 0 when the entry is missing.
float getLuaFloat(lua_State* L, const char* key);

// Host functions, registered as the script's globals by initLua.
/// "getPlayerWorld": the player's world number.
int getPlayerWorld(lua_State* L);
/// "getIsPlayerLanded": 1 when landed, else 0.
int getIsPlayerLanded(lua_State* L);
/// "getPlayerLandedPlanetId": the planet landed on, -1 while flying.
int getPlayerLandedPlanetId(lua_State* L);
/// "getVal": the float behind "testVal".
int testRetrieve(lua_State* L);
/// "setVal": prints its first argument truncated to an integer.
int testSet(lua_State* L);
/// "disablePlayerInput": the flight keys are ignored.
int disableKeys(lua_State* L);
/// "enablePlayerInput": the flight keys work again.
int enableKeys(lua_State* L);
/// "debugDisplay": prints its last argument.
int debugDisplay(lua_State* L);
/// "testPass": a small goods-like table.
int testPass(lua_State* L);
