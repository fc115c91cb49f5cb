// The script's window on the planets' economy: their records and extra data,
// their names, and the trade goods and equipment the universe file lists.
#pragma once

struct lua_State;

/// "getPlanetData": the planet table and the extra-data table of a planet ID.
int getPlanetData(lua_State* L);
/// "setPlanetData": writes a planet table into the record and replaces the extra data.
int setPlanetData(lua_State* L);
/// "getDecodedPlanetName": the name of a planet ID.
int decodePlanetName(lua_State* L);
/// "getPlanetTradeGoods": one goods table per trade good of the planet.
int getPlanetTradeGoods(lua_State* L);
/// "getPlanetEquipment": one goods table per equipment item of the planet.
int getPlanetEquipment(lua_State* L);
