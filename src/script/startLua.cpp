// The Lua host: registry entries, host functions and their installation.
#include "startLua.h"

#include <lua.hpp>

void initLua(Universe&, lua_State*) {}
void registerGameObjects(Universe&, lua_State*) {}
void registryInsert(lua_State*, float&, const std::string&) {}
void registryInsert(lua_State*, int32_t*, const std::string&) {}
void registryInsert(lua_State*, bool*, const std::string&) {}
void registryInsert(lua_State*, const char*, const std::string&) {}
float getLuaFloat(lua_State*, const std::string&) { return 0; }
int getPlayerWorld(lua_State*) { return 0; }
int getIsPlayerLanded(lua_State*) { return 0; }
int getPlayerLandedPlanetId(lua_State*) { return 0; }
int testRetrieve(lua_State*) { return 0; }
int testSet(lua_State*) { return 0; }
int disableKeys(lua_State*) { return 0; }
int enableKeys(lua_State*) { return 0; }
int debugDisplay(lua_State*) { return 0; }
int testPass(lua_State*) { return 0; }
