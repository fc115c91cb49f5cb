// Small toolkit for the tables that pass between the game and ui.lua: reading
// and writing string-keyed fields through the Lua stack, turning any stack
// value into text, and printing the stack for diagnosis.
//
// The readers push their key (a Lua string: memory, and so a possible error)
// and the writers build Lua values: both belong inside a protected call. The
// conversions to text, stackDump and luaErrorText never raise.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

/// A Lua number as an int32: truncated toward zero, clamped to the int32
/// range, NaN as 0 (a script's number never makes an undefined conversion).
int32_t luaNumberToInt(double value);

/// The field of the table at a stack index as text; empty when absent, not text
/// or a number, or when the index is outside the stack (reported).
std::string getLuaTableString(lua_State* L, const char* key, int32_t stackIndex);
/// The field of the table at a negative stack index as a float; 0 when absent.
float getLuaTableFloat(lua_State* L, const char* key, int32_t stackIndex);
/// The Lua truth of the field of the table at a negative stack index; false when absent.
bool getLuaTableBool(lua_State* L, const char* key, int32_t stackIndex);

/// Pushes the field of the table at a positive stack index and returns its text
/// (empty when it is neither text nor a number), which stays valid while the
/// pushed value stays on the stack; no C++ string is made, so nothing is left
/// behind should a later call raise.
const char* pushLuaTableText(lua_State* L, const char* key, int table, size_t& size);

/// Stores the field of the table on top, truncated toward zero; unchanged when absent.
void pullLuaTable(lua_State* L, const char* key, int32_t& target);
/// Stores the field of the table on top as a float; unchanged when absent.
void pullLuaTable(lua_State* L, const char* key, float& target);
/// Stores the field of the table on top as text; unchanged when absent or not text or a number.
void pullLuaTable(lua_State* L, const char* key, std::string& target);
/// Stores the field of the table on top as a double; unchanged when absent.
void pullLuaTable(lua_State* L, const char* key, double& target);

/// Sets a boolean field of the table on top.
void pushBoolOnTable(lua_State* L, const char* key, bool value);
/// Sets a number field of the table on top.
void pushFloatOnTable(lua_State* L, const char* key, float value);
/// Sets a number field of the table on top at full precision (whole numbers stay exact).
void pushNumberOnTable(lua_State* L, const char* key, double value);
/// Sets a string field of the table on top.
void pushStringOnTable(lua_State* L, const char* key, const std::string& value);
/// Sets a string field of the table on top from a C string.
void pushStringOnTable(lua_State* L, const char* key, const char* value);

/// A number, string or boolean at the index as text; anything else is reported and gives "".
std::string luaAnyToString(lua_State* L, int stackIndex);
/// Prints the value at the index (a type name for what is not a number, string or boolean).
void luaDisplay(lua_State* L, int stackIndex);
/// Prints every value on the stack, bottom first; never raises a Lua error.
void stackDump(lua_State* L);

/// Pushes the global of that name (nil when there is none) without running
/// any metamethod of the globals table, so it cannot raise an error.
void pushLuaGlobal(lua_State* L, const char* name);
/// The error message at the index, or a note when the error value is not text;
/// never raises a Lua error.
std::string luaErrorText(lua_State* L, int stackIndex);
