// Small toolkit for the tables that pass between the game and ui.lua: reading
// and writing string-keyed fields through the Lua stack, turning any stack
// value into text, and printing the stack for diagnosis.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

/// A Lua number as an int32: truncated toward zero, clamped to the int32
/// range, NaN as 0 (a script's number never makes an undefined conversion).
int32_t luaNumberToInt(double value);

/// The field of the table at a stack index as text; empty when absent, not text
/// or a number, or when the index is outside the stack (reported).
std::string getLuaTableString(lua_State* L, const std::string& key, int32_t stackIndex);
/// The field of the table at a negative stack index as a float; 0 when absent.
float getLuaTableFloat(lua_State* L, const std::string& key, int32_t stackIndex);
/// The Lua truth of the field of the table at a negative stack index; false when absent.
bool getLuaTableBool(lua_State* L, const std::string& key, int32_t stackIndex);

/// Stores the field of the table on top, truncated toward zero; unchanged when absent.
void pullLuaTable(lua_State* L, const std::string& key, int32_t& target);
/// Stores the field of the table on top as a float; unchanged when absent.
void pullLuaTable(lua_State* L, const std::string& key, float& target);
/// Stores the field of the table on top as text; unchanged when absent or not text or a number.
void pullLuaTable(lua_State* L, const std::string& key, std::string& target);
/// Stores the field of the table on top as a double; unchanged when absent.
void pullLuaTable(lua_State* L, const std::string& key, double& target);

/// Sets a boolean field of the table on top.
void pushBoolOnTable(lua_State* L, const std::string& key, bool value);
/// Sets a number field of the table on top.
void pushFloatOnTable(lua_State* L, const std::string& key, float value);
/// Sets a string field of the table on top.
void pushStringOnTable(lua_State* L, const std::string& key, const std::string& value);

/// A number, string or boolean at the index as text; anything else is reported and gives "".
std::string luaAnyToString(lua_State* L, int stackIndex);
/// Prints the value at the index (a type name for what is not a number, string or boolean).
void luaDisplay(lua_State* L, int stackIndex);
/// Prints every value on the stack, bottom first.
void stackDump(lua_State* L);

/// Pushes the global of that name (nil when there is none) without running
/// any metamethod of the globals table, so it cannot raise an error.
void pushLuaGlobal(lua_State* L, const char* name);
/// The error message at the index, or a note when the error value is not text.
std::string luaErrorText(lua_State* L, int stackIndex);
