// Field access, text conversion and the stack printer used by every exchange
// with the script.
#include "luaHelpers.h"

#include "basics.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// Looks the key up in the table at a stack index and leaves the value (nil
// when the index holds no table) on top. A raw lookup: a script's metatable
// must not be able to raise an error here, where no protected call guards us.
void pushField(lua_State* L, const char* key, int stackIndex)
{
    // A push would shift a negative index, so it is made absolute first: with five values on the
    // stack, -2 becomes 5 - 2 + 1 = 4. Pseudo-indices, at or below LUA_REGISTRYINDEX, stay
    // negative and so get nil from the test below.
    int table = stackIndex < 0 && stackIndex > LUA_REGISTRYINDEX ? lua_gettop(L) + stackIndex + 1 : stackIndex;
    if (table < 1 || table > lua_gettop(L) || !lua_istable(L, table)) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, key);
    // The raw get swaps the key for its value, so both paths leave exactly one extra value and
    // callers pop one.
    lua_rawget(L, table);
}

// A number as Lua writes it, without asking Lua (which would make a string).
std::string numberText(lua_Number value)
{
    char text[64];
    std::snprintf(text, sizeof text, LUA_NUMBER_FMT, value);
    return text;
}

// The text of the value at the index when it is a string or a number; the
// value itself is left as it is.
bool valueText(lua_State* L, int index, std::string& out)
{
    int type = lua_type(L, index);
    // Numbers are taken first because lua_tolstring would turn the stack slot itself into a
    // string, which breaks a lua_next walk when the slot holds its key.
    if (type == LUA_TNUMBER) {
        out = numberText(lua_tonumber(L, index));
        return true;
    }
    if (type != LUA_TSTRING) {
        // The output stays untouched here; the string overload of pullLuaTable relies on that to
        // keep its target.
        return false;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // The explicit length keeps text with embedded zero bytes whole.
    out.assign(text, length);
    return true;
}

bool topText(lua_State* L, std::string& out) { return valueText(L, -1, out); }

// The "name" of the table at a positive index, found by walking the table
// rather than by pushing the key, so that it cannot raise an error.
std::string tableName(lua_State* L, int table)
{
    std::string name;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        size_t length = 0;
        // The type test comes first so that a numeric key is never converted in place, which would
        // confuse the next lua_next.
        const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tolstring(L, -2, &length) : nullptr;
        if (key && length == 4 && std::memcmp(key, "name", 4) == 0) {
            valueText(L, -1, name);
            // Leaving early means the key is still on the stack along with the value; a walk that
            // runs to its end leaves neither.
            lua_pop(L, 2);
            break;
        }
        // Only the value goes: lua_next needs the key to find the following entry.
        lua_pop(L, 1);
    }
    return name;
}

} // namespace

int32_t luaNumberToInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    // Only values strictly inside the int32 limits arrive here, so the cast is defined: -2.7 gives
    // -2.
    return static_cast<int32_t>(value);
}

std::string getLuaTableString(lua_State* L, const char* key, int32_t stackIndex)
{
    // With three values on the stack, 3 and -3 pass the checks, while 4 and -4 are reported and
    // nothing is pushed.
    int height = lua_gettop(L);
    if (stackIndex == 0) {
        std::cout << "Bad argument to getLuaTableString, stackIndex == 0" << std::endl;
        return "";
    }
    if (stackIndex > height) {
        std::cout << "Bad argument to getLuaTableString, stackIndex " << stackIndex << " is bigger than stack size"
                  << std::endl;
        return "";
    }
    if (stackIndex < -height) {
        std::cout << "Bad argument to getLuaTableString, stackIndex " << stackIndex
                  << " is smaller than negative stack size" << std::endl;
        return "";
    }
    pushField(L, key, stackIndex);
    std::string result;
    topText(L, result);
    lua_pop(L, 1);
    return result;
}

float getLuaTableFloat(lua_State* L, const char* key, int32_t stackIndex)
{
    pushField(L, key, stackIndex);
    // A numeric string counts too, so "2.5" reads as 2.5; any other value that is not a number
    // gives 0.
    float result = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return result;
}

bool getLuaTableBool(lua_State* L, const char* key, int32_t stackIndex)
{
    pushField(L, key, stackIndex);
    // Only nil and false are false in Lua, so a field holding 0 or an empty string reads as true.
    bool result = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

const char* pushLuaTableText(lua_State* L, const char* key, int table, size_t& size)
{
    // The value stays pushed on every path, even when the result is empty, so the caller has one
    // value to pop.
    pushField(L, key, table);
    size = 0;
    int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return "";
    }
    return lua_tolstring(L, -1, &size); // a number turns to text in our own copy only
}

void pullLuaTable(lua_State* L, const char* key, int32_t& target)
{
    pushField(L, key, -1);
    // Only nil keeps the target. A field that is present but not numeric, such as true or "abc",
    // stores 0; the float and double overloads do the same.
    if (!lua_isnil(L, -1)) {
        target = luaNumberToInt(lua_tonumber(L, -1));
    }
    lua_pop(L, 1);
}

void pullLuaTable(lua_State* L, const char* key, float& target)
{
    pushField(L, key, -1);
    if (!lua_isnil(L, -1)) {
        target = static_cast<float>(lua_tonumber(L, -1));
    }
    lua_pop(L, 1);
}

void pullLuaTable(lua_State* L, const char* key, std::string& target)
{
    pushField(L, key, -1);
    // Unlike the numeric overloads, a field of the wrong type, such as a boolean or a table,
    // leaves the target as it was.
    topText(L, target);
    lua_pop(L, 1);
}

void pullLuaTable(lua_State* L, const char* key, double& target)
{
    pushField(L, key, -1);
    if (!lua_isnil(L, -1)) {
        target = lua_tonumber(L, -1);
    }
    lua_pop(L, 1);
}

void pushBoolOnTable(lua_State* L, const char* key, bool value)
{
    lua_pushstring(L, key);
    lua_pushboolean(L, value ? 1 : 0);
    // With key and value pushed, the table sits at -3. The raw set pops both without running a
    // metamethod, leaving the table on top for the next field.
    lua_rawset(L, -3);
}

void pushFloatOnTable(lua_State* L, const char* key, float value) { pushNumberOnTable(L, key, value); }

void pushNumberOnTable(lua_State* L, const char* key, double value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

void pushStringOnTable(lua_State* L, const char* key, const std::string& value)
{
    lua_pushstring(L, key);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

void pushStringOnTable(lua_State* L, const char* key, const char* value)
{
    lua_pushstring(L, key);
    // The copy ends at the first zero byte, and a null pointer pushes nil, which clears the field.
    lua_pushstring(L, value);
    lua_rawset(L, -3);
}

std::string luaAnyToString(lua_State* L, int stackIndex)
{
    switch (lua_type(L, stackIndex)) {
    case LUA_TNUMBER:
        // The float step rounds large whole numbers: 16777217 becomes 16777216 before it is turned
        // into text.
        return toString(static_cast<float>(lua_tonumber(L, stackIndex)));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, stackIndex, &length);
        return std::string(text, length);
    }
    case LUA_TBOOLEAN:
        return toString(lua_toboolean(L, stackIndex) ? 1.0f : 0.0f);
    default:
        std::cout << "Error, unable to convert LUA value to string in luaAnyToString" << std::endl;
        return "";
    }
}

void luaDisplay(lua_State* L, int stackIndex)
{
    switch (lua_type(L, stackIndex)) {
    case LUA_TNUMBER:
        // Reading the number leaves the slot unconverted, so a key can be displayed in the middle
        // of a lua_next walk.
        std::cout << lua_tonumber(L, stackIndex);
        break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, stackIndex, &length);
        std::cout.write(text, static_cast<std::streamsize>(length));
        break;
    }
    case LUA_TBOOLEAN:
        std::cout << (lua_toboolean(L, stackIndex) ? 1 : 0);
        break;
    default:
        std::cout << lua_typename(L, lua_type(L, stackIndex));
        break;
    }
}

void stackDump(lua_State* L)
{
    int height = lua_gettop(L);
    std::printf("Stack dump.  Size: %d\n", height);
    for (int i = 1; i <= height; i++) {
        int type = lua_type(L, i);
        switch (type) {
        case LUA_TBOOLEAN:
            std::printf(lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            std::printf("%g", lua_tonumber(L, i));
            break;
        case LUA_TSTRING:
            std::printf("`%s'", lua_tostring(L, i));
            break;
        case LUA_TTABLE: {
            // The walk inside pops all it pushes, so the height taken above and the index stay
            // right.
            std::string name = tableName(L, i);
            if (name.empty()) {
                std::printf("Unnamed table");
            } else {
                std::printf("Table %s", name.c_str());
            }
            break;
        }
        default:
            std::printf("%s", lua_typename(L, type));
            break;
        }
        std::printf(" . ");
    }
    std::printf("\n End of stack dump\n");
    std::fflush(stdout);
}

void pushLuaGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    // The globals index is a pseudo-index, so pushing the name does not shift it; the raw get
    // replaces the name with the value.
    lua_rawget(L, LUA_GLOBALSINDEX);
}

std::string luaErrorText(lua_State* L, int stackIndex)
{
    std::string text;
    if (valueText(L, stackIndex, text)) {
        return text;
    }
    // An error raised with a table reads "(error value of type table)". The value stays on the
    // stack for the caller to pop.
    return std::string("(error value of type ") + lua_typename(L, lua_type(L, stackIndex)) + ")";
}
