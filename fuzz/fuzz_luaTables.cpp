// Fuzz target: the input is a script in the place of ui.lua. What it returns,
// what its "addUI" and "updateUI" answer and what it hands the planet
// functions all go through the game's Lua table helpers, the planet bridge
// and the UI displays, as in the game; the values the chunk returns are also
// put through every helper directly.
//
// The script runs in the game's own state, under the game's memory ceiling
// and instruction budget (smaller here), without anything that reaches files,
// the process or compiled code, so that it can neither touch the machine nor
// run away.
#include "fuzzSupport.h"

#include "font.h"
#include "loadGalaxy.h"
#include "luaHelpers.h"
#include "planetBridge.h"
#include "scriptState.h"
#include "startLua.h"
#include "uiDisplay.h"
#include "worldState.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const size_t MEMORYBUDGET = 64u << 20;
const long INSTRUCTIONBUDGET = 2000000;

struct Game {
    Universe* universe = nullptr;
    std::vector<Font*> fonts;
    std::vector<planetData> planets;
    std::vector<std::vector<luaStringPair>> extraData;
};

Game* game = nullptr;

void removeField(lua_State* L, const char* table, const char* field)
{
    lua_getglobal(L, table);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
}

// The game's own script state, with smaller limits and without what reaches
// files, the process or compiled code.
lua_State* newFuzzState()
{
    lua_State* L = newScriptState();
    setScriptLimits(L, MEMORYBUDGET, INSTRUCTIONBUDGET);
    holdScriptLimits(L, true);
    // debug reaches the registry's pointers and reads standard input.
    for (const char* name : {"os", "io", "package", "debug", "dofile", "loadfile", "load", "loadstring",
                             "require", "module"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    // Compiled chunks are not checked by Lua 5.1, and the matchers can take
    // time beyond any instruction count.
    for (const char* name : {"dump", "rep", "find", "match", "gmatch", "gsub"})
        removeField(L, "string", name);
    holdScriptLimits(L, false);
    return L;
}

const char* const KEYS[] = {"name", "type", "x1", "y2", "text", "font", "initialState", "curVal",
                            "delete", "new", "magic", "health", "element3", "factionOwner", ""};

// Every helper on the value at position i (1-based) of a stack of height top,
// which must leave the stack as it found it.
void probeValue(lua_State* L, int i, int top)
{
    for (const char* key : KEYS) {
        getLuaTableString(L, key, i);
        getLuaTableString(L, key, i - top - 1);
        lua_pushvalue(L, i);
        getLuaTableFloat(L, key, -1);
        getLuaTableBool(L, key, -1);
        int32_t whole = 7;
        float real = 7.0f;
        double wide = 7.0;
        std::string text = "unchanged";
        pullLuaTable(L, key, whole);
        pullLuaTable(L, key, real);
        pullLuaTable(L, key, wide);
        pullLuaTable(L, key, text);
        typeDecoder(L);
        lua_pop(L, 1);
    }
    luaAnyToString(L, i);
    luaDisplay(L, i);
    luaErrorText(L, i);
}

void probeStack(lua_State* L)
{
    int top = lua_gettop(L);
    getLuaTableString(L, "name", 0);
    getLuaTableString(L, "name", top + 1);
    getLuaTableString(L, "name", -top - 1);
    for (int i = 1; i <= top; ++i)
        probeValue(L, i, top);
    stackDump(L);
    if (lua_gettop(L) != top)
        std::abort(); // a helper left the stack changed
}

// The five planet functions, called as the script would, with the chunk's
// results as their arguments.
void callPlanetFunctions(lua_State* L)
{
    const lua_CFunction functions[] = {getPlanetData, setPlanetData, decodePlanetName, getPlanetTradeGoods,
                                       getPlanetEquipment};
    int top = lua_gettop(L);
    for (lua_CFunction function : functions) {
        holdScriptLimits(L, true); // making the function's value must not raise here
        bool room = lua_checkstack(L, top + 2);
        if (room)
            lua_pushcfunction(L, function);
        holdScriptLimits(L, false);
        if (!room)
            return;
        for (int i = 1; i <= top; ++i)
            lua_pushvalue(L, i);
        if (lua_pcall(L, top, LUA_MULTRET, 0) != 0)
            luaErrorText(L, -1);
        lua_settop(L, top);
    }
}

// Hover, press, drag and report every element of every display, then the
// update exchange, in the frame's order; a display left empty is dropped.
void driveDisplays(Universe& universe, lua_State* L)
{
    std::vector<uiDisplay>& displays = universe.uiDisplays;
    for (int round = 0; round < 3; ++round) {
        for (size_t d = 0; d < displays.size();) {
            std::vector<point> spots = {{50.0f, 50.0f}};
            for (uiDisplayBase* element : displays[d].elements)
                spots.push_back({(element->x1 + element->x2) / 2.0f, (element->y1 + element->y2) / 2.0f});
            for (point& spot : spots) {
                displays[d].mouseHover(spot);
                displays[d].mouseClick(spot, universe, L);
                int dt = 50;
                displays[d].mouseDrag(spot, dt, universe, L);
            }
            if (round == 2) {
                for (uiDisplayBase* element : displays[d].elements)
                    element->modified = true;
            }
            displays[d].draw();
            if (displays[d].update(universe, game->fonts, L))
                ++d;
            else
                displays.erase(displays.begin() + static_cast<std::ptrdiff_t>(d));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    fuzzsupport::openGLContext();
    fuzzsupport::InWorkspace inWorkspace;
    loadTextures();
    loadUITextures();
    game = new Game;
    game->fonts.push_back(new Font("subatomic.tsoonami.ttf"));
    game->universe = new Universe();
    initializeEmitters(*game->universe);
    initializeStars(*game->universe, nullptr);
    game->universe->player = initializePlayer(*game->universe);
    game->planets = game->universe->planetDataList;
    game->extraData = game->universe->extraPlanetData;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::InWorkspace inWorkspace;
    // Compiled chunks are refused: Lua 5.1 runs them unchecked, and the game
    // only ever loads its script as text.
    if (size > 0 && data[0] == LUA_SIGNATURE[0])
        return 0;
    Universe& universe = *game->universe;
    lua_State* L = newFuzzState();
    // The host functions are there for the chunk's own top level too (in the
    // game they come only after it has run), so that a script can reach the
    // planet functions without defining "addUI" first.
    initLua(universe, L);
    lua_settop(L, 0);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=ui.lua") == 0 &&
        lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
        // The helpers are probed outside any protected call, as the game never
        // does: with the collector resting and the ceiling lifted they cannot raise.
        holdScriptLimits(L, true);
        probeStack(L);
        holdScriptLimits(L, false);
        callPlanetFunctions(L);
    }
    lua_settop(L, 0);
    auto collect = [](lua_State* state) { lua_gc(state, LUA_GCCOLLECT, 0); };
    if (runProtected(L, collect) != 0) // a finalizer may raise
        lua_settop(L, 0);

    initLua(universe, L);
    std::vector<float> event = {1.0f, 6.4f, 9.4f, -94.0f};
    uiEvent(universe, event, game->fonts, L);
    driveDisplays(universe, L);
    if (lua_gettop(L) != 0)
        std::abort(); // the exchanges must leave the script's stack as they found it

    discardDisplays(universe.uiDisplays);
    lua_close(L);
    universe.planetDataList = game->planets;
    universe.extraPlanetData = game->extraData;
    return 0;
}
