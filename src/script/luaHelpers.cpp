// Field access, text conversion and the stack printer used by every exchange
// with the script.
#include "luaHelpers.h"

#include "basics.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// Looks the key up in the table at a stack index and leaves the value (nil
// when the index holds no table) on top. A raw lookup: a script's metatable
// must not be able to raise an error here, where no protected call guards us.
void pushField(lua_State* L, const std::string& key, int stackIndex)
{
    int table = stackIndex < 0 && stackIndex > LUA_REGISTRYINDEX ? lua_gettop(L) + stackIndex + 1 : stackIndex;
    if (table < 1 || table > lua_gettop(L) || !lua_istable(L, table)) {
        lua_pushnil(L);
        return;
    }
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, table);
}

// The text of the value on top when it is a string or a number.
bool topText(lua_State* L, std::string& out)
{
    int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return false;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length); // converts only our own copy
    out.assign(text, length);
    return true;
}

} // namespace

int32_t luaNumberToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

std::string getLuaTableString(lua_State* L, const std::string& key, int32_t stackIndex)
{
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

float getLuaTableFloat(lua_State* L, const std::string& key, int32_t stackIndex)
{
    pushField(L, key, stackIndex);
    float result = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return result;
}

bool getLuaTableBool(lua_State* L, const std::string& key, int32_t stackIndex)
{
    pushField(L, key, stackIndex);
    bool result = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

void pullLuaTable(lua_State* L, const std::string& key, int32_t& target)
{
    pushField(L, key, -1);
    if (!lua_isnil(L, -1)) {
        target = luaNumberToInt(lua_tonumber(L, -1));
    }
    lua_pop(L, 1);
}

void pullLuaTable(lua_State* L, const std::string& key, float& target)
{
    pushField(L, key, -1);
    if (!lua_isnil(L, -1)) {
        target = static_cast<float>(lua_tonumber(L, -1));
    }
    lua_pop(L, 1);
}

void pullLuaTable(lua_State* L, const std::string& key, std::string& target)
{
    pushField(L, key, -1);
    topText(L, target);
    lua_pop(L, 1);
}

void pullLuaTable(lua_State* L, const std::string& key, double& target)
{
    pushField(L, key, -1);
    if (!lua_isnil(L, -1)) {
        target = lua_tonumber(L, -1);
    }
    lua_pop(L, 1);
}

void pushBoolOnTable(lua_State* L, const std::string& key, bool value)
{
    lua_pushlstring(L, key.data(), key.size());
    lua_pushboolean(L, value ? 1 : 0);
    lua_rawset(L, -3);
}

void pushFloatOnTable(lua_State* L, const std::string& key, float value)
{
    lua_pushlstring(L, key.data(), key.size());
    lua_pushnumber(L, static_cast<double>(value));
    lua_rawset(L, -3);
}

void pushStringOnTable(lua_State* L, const std::string& key, const std::string& value)
{
    lua_pushlstring(L, key.data(), key.size());
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

std::string luaAnyToString(lua_State* L, int stackIndex)
{
    switch (lua_type(L, stackIndex)) {
    case LUA_TNUMBER:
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
            std::string tableName = getLuaTableString(L, "name", i);
            if (tableName.empty()) {
                std::printf("Unnamed table");
            } else {
                std::printf("Table %s", tableName.c_str());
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
    lua_rawget(L, LUA_GLOBALSINDEX);
}

std::string luaErrorText(lua_State* L, int stackIndex)
{
    int type = lua_type(L, stackIndex);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        lua_pushvalue(L, stackIndex);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    return std::string("(error value of type ") + lua_typename(L, type) + ")";
}
