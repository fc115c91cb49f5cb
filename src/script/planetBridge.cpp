// Host functions that let the script read and change the planets' economy
// records and extra data, and list the goods the universe file gives a planet.
//
// These run inside the script's calls, and any Lua call that makes a value can
// raise an error (memory refused, a finalizer that raises) that longjmps past
// their frames. So no object with a destructor is alive across such a call:
// records and extra data are read in place, goods names straight from the
// document, and setPlanetData's own error comes before anything is built.
#include "planetBridge.h"

#include "luaHelpers.h"
#include "worldState.h"
#include "xmlAttributes.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// One field of the planet table and the record member it reaches; exactly
// one of the member pointers is set.
struct PlanetField {
    const char* key;
    int32_t planetData::*whole;
    float planetData::*real;
};

// Every number of the record except "magic", in the order they are written.
const PlanetField planetFields[] = {
    {"element1", &planetData::element1, nullptr},
    {"element2", &planetData::element2, nullptr},
    {"element3", &planetData::element3, nullptr},
    {"element4", &planetData::element4, nullptr},
    {"element5", &planetData::element5, nullptr},
    {"elementStockpile1", &planetData::elementStockpile1, nullptr},
    {"elementStockpile2", &planetData::elementStockpile2, nullptr},
    {"elementStockpile3", &planetData::elementStockpile3, nullptr},
    {"elementStockpile4", &planetData::elementStockpile4, nullptr},
    {"elementStockpile5", &planetData::elementStockpile5, nullptr},
    {"drillLevel1", &planetData::drillLevel1, nullptr},
    {"drillLevel2", &planetData::drillLevel2, nullptr},
    {"drillLevel3", &planetData::drillLevel3, nullptr},
    {"drillLevel4", &planetData::drillLevel4, nullptr},
    {"drillLevel5", &planetData::drillLevel5, nullptr},
    {"factionOwner", &planetData::factionOwner, nullptr},
    {"engineFactory", &planetData::engineFactory, nullptr},
    {"hullFactory", &planetData::hullFactory, nullptr},
    {"weaponFactory", &planetData::weaponFactory, nullptr},
    {"gravToolFactory", &planetData::gravToolFactory, nullptr},
    {"starbase", &planetData::starbase, nullptr},
    {"defenceLevel", &planetData::defenceLevel, nullptr},
    {"health", nullptr, &planetData::health},
    {"qualityFactor1", nullptr, &planetData::qualityFactor1},
    {"qualityFactor2", nullptr, &planetData::qualityFactor2},
};

Universe* universeOf(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "thisUniverse");
    Universe* universe = static_cast<Universe*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return universe;
}

// The planet ID in the last argument (0 when there is none or it is no
// number), truncated toward zero; removed from the stack when asked.
int32_t readPlanetId(lua_State* L, bool remove)
{
    if (lua_gettop(L) == 0) {
        return 0;
    }
    int32_t id = luaNumberToInt(lua_tonumber(L, -1));
    if (remove) {
        lua_pop(L, 1);
    }
    return id;
}

// The record of a planet ID, in place; the default record for an unknown one.
const planetData& recordOf(const Universe& universe, int32_t id)
{
    return id >= 0 && static_cast<size_t>(id) < universe.planetDataList.size() ? universe.planetDataList[id]
                                                                               : universe.defaultPlanetData;
}

// The extra data of a planet ID, in place; nothing for an unknown one.
const std::vector<luaStringPair>& extraOf(const Universe& universe, int32_t id)
{
    static const std::vector<luaStringPair> none;
    return id >= 0 && static_cast<size_t>(id) < universe.extraPlanetData.size() ? universe.extraPlanetData[id]
                                                                                : none;
}

// Pushes the planet table of a record. Whole numbers go out whole (a double
// holds every int32); only "magic" is narrowed to a float.
void pushPlanetTable(lua_State* L, const planetData& record)
{
    lua_newtable(L);
    pushStringOnTable(L, "name", record.name);
    pushFloatOnTable(L, "magic", static_cast<float>(record.magic));
    for (const PlanetField& field : planetFields) {
        if (field.whole) {
            pushNumberOnTable(L, field.key, record.*field.whole);
        } else {
            pushFloatOnTable(L, field.key, record.*field.real);
        }
    }
}

// Pushes the extra-data table: one string field per pair, later pairs winning.
void pushExtraTable(lua_State* L, const std::vector<luaStringPair>& pairs)
{
    lua_newtable(L);
    for (const luaStringPair& pair : pairs) {
        lua_pushlstring(L, pair.key.data(), pair.key.size());
        lua_pushlstring(L, pair.value.data(), pair.value.size());
        lua_rawset(L, -3);
    }
}

// Writes the planet table on top into the record, field by field; absent
// fields leave theirs alone.
void pullPlanetTable(lua_State* L, planetData& record)
{
    pullLuaTable(L, "name", record.name);
    pullLuaTable(L, "magic", record.magic);
    for (const PlanetField& field : planetFields) {
        if (field.whole) {
            pullLuaTable(L, field.key, record.*field.whole);
        } else {
            pullLuaTable(L, field.key, record.*field.real);
        }
    }
}

// The whole of a set once its arguments are known to be good: the record,
// then the extra data rebuilt as a text copy of every pair of the table. Past
// the record nothing here can raise (the walk, the printing and the text
// conversions make no Lua values), so the pairs are gathered in a local list.
void writePlanet(lua_State* L, Universe& universe, uint32_t id)
{
    pullPlanetTable(L, universe.planetDataList[id]);
    stackDump(L);
    std::cout << "Doing stuff" << std::endl;

    std::vector<luaStringPair> pairs;
    int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        std::printf("%s - %s\n", luaL_typename(L, -2), luaL_typename(L, -1));
        std::fflush(stdout);
        luaDisplay(L, -2);
        std::cout << " ";
        luaDisplay(L, -1);
        std::cout << "\n\n";
        luaStringPair pair;
        pair.key = luaAnyToString(L, -2);
        pair.value = luaAnyToString(L, -1);
        pairs.push_back(pair);
        lua_pop(L, 1);
    }
    if (id < universe.extraPlanetData.size()) {
        universe.extraPlanetData[id] = pairs;
    }
    std::cout << "End of set" << std::endl;
}

// How the two goods lists differ; the walk itself is shared.
struct GoodsList {
    const char* firstLine;
    bool keepId;
    bool keepRoot;
    const char* foundLine;
    const char* childName;
    bool dumpAfter;
    const char* notFoundLine; // null: say nothing
};

const GoodsList tradeGoods = {"Getting trade goods", true, true, "Target found", "tradeGood", false,
                              "No pieces pushed"};
const GoodsList equipment = {"Getting equipment", false, false, "Planet found", "equipment", true, nullptr};

// Pushes one goods table per child of the planet's element, in document order.
int pushGoods(lua_State* L, rapidxml::xml_node<>* planet, const GoodsList& list)
{
    int count = 0;
    for (rapidxml::xml_node<>* child = planet->first_node(); child; child = child->next_sibling()) {
        if (std::strcmp(child->name(), list.childName) != 0) {
            continue;
        }
        float price = getValF(child, "price");
        // The name is read in place: a string held here would outlive an error.
        rapidxml::xml_attribute<>* name = child->first_attribute("name");
        const char* goodName = name ? name->value() : "";
        size_t nameSize = name ? name->value_size() : 0;
        std::cout << "Pushing: ";
        std::cout.write(goodName, static_cast<std::streamsize>(nameSize));
        std::cout << " x " << price << std::endl;
        if (!lua_checkstack(L, 4)) {
            break; // more goods than the script could receive
        }
        lua_newtable(L);
        lua_pushstring(L, "name");
        lua_pushlstring(L, goodName, nameSize);
        lua_rawset(L, -3);
        pushFloatOnTable(L, "price", price);
        count++;
    }
    std::cout << count << " pieces pushed" << std::endl;
    if (list.dumpAfter) {
        stackDump(L);
    }
    return count;
}

// The planet element with the given ID: the id-th "planet" under a "star"
// under a "world" of the universe element; null when there is none.
rapidxml::xml_node<>* findPlanet(rapidxml::xml_node<>* root, int32_t id)
{
    if (!root || id < 0) {
        return nullptr;
    }
    int32_t count = 0;
    for (rapidxml::xml_node<>* world = root->first_node("world"); world; world = world->next_sibling("world")) {
        for (rapidxml::xml_node<>* star = world->first_node("star"); star; star = star->next_sibling("star")) {
            for (rapidxml::xml_node<>* planet = star->first_node("planet"); planet;
                 planet = planet->next_sibling("planet")) {
                if (count == id) {
                    return planet;
                }
                count++;
            }
        }
    }
    return nullptr;
}

int planetGoods(lua_State* L, const GoodsList& list)
{
    std::cout << list.firstLine << std::endl;
    int32_t id = readPlanetId(L, !list.keepId);
    std::cout << "Target planet: " << id << std::endl;
    if (id == -1) {
        lua_pushnumber(L, -1);
        return 1;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, "XMLUniverse");
    rapidxml::xml_node<>* root = static_cast<rapidxml::xml_node<>*>(lua_touserdata(L, -1));
    if (!list.keepRoot) {
        lua_pop(L, 1);
    }
    std::cout << "New add:" << static_cast<void*>(root) << std::endl;
    rapidxml::xml_node<>* planet = findPlanet(root, id);
    if (!planet) {
        if (list.notFoundLine) {
            std::cout << list.notFoundLine << std::endl;
        }
        return 0;
    }
    std::cout << list.foundLine << std::endl;
    return pushGoods(L, planet, list);
}

} // namespace

int getPlanetData(lua_State* L)
{
    int32_t id = readPlanetId(L, true);
    Universe* universe = universeOf(L);
    if (!universe) {
        return 0;
    }
    pushPlanetTable(L, recordOf(*universe, id));
    pushExtraTable(L, extraOf(*universe, id));
    return 2;
}

int setPlanetData(lua_State* L)
{
    std::cout << "Top of set." << std::endl;
    stackDump(L);
    int32_t id = readPlanetId(L, true);
    if (lua_gettop(L) == 0 || !lua_istable(L, -1)) {
        return luaL_error(L, "setPlanetData needs a planet table before the planet ID");
    }
    Universe* universe = universeOf(L);
    if (!universe || id < 0 || static_cast<uint32_t>(id) >= universe->planetDataList.size()) {
        std::cout << "Bad index given for planet index" << std::endl;
        return 0;
    }
    writePlanet(L, *universe, static_cast<uint32_t>(id));
    return 0;
}

int decodePlanetName(lua_State* L)
{
    int32_t id = readPlanetId(L, true);
    Universe* universe = universeOf(L);
    if (!universe) {
        return 0;
    }
    const std::string& name = recordOf(*universe, id).name;
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int getPlanetTradeGoods(lua_State* L) { return planetGoods(L, tradeGoods); }

int getPlanetEquipment(lua_State* L) { return planetGoods(L, equipment); }
