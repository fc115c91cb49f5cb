// Host functions that read and write the planets' economy for the script.
#include "planetBridge.h"

#include <lua.hpp>

int getPlanetData(lua_State*) { return 0; }
int setPlanetData(lua_State*) { return 0; }
int decodePlanetName(lua_State*) { return 0; }
int getPlanetTradeGoods(lua_State*) { return 0; }
int getPlanetEquipment(lua_State*) { return 0; }
