// The script's Lua state and the limits it runs under: a memory ceiling kept
// by the state's own allocator, an instruction budget for every call into the
// script, and protected sections for the game's own work on the state.
#pragma once

#include <cstddef>
#include <type_traits>

struct lua_State;

/// The memory a script state may hold: 256 MB.
const size_t SCRIPTMEMORYCEILING = 256u << 20;
/// The Lua instructions one call into the script may run: 50 million.
const long SCRIPTINSTRUCTIONBUDGET = 50000000;

/// A state with the standard libraries, held to SCRIPTMEMORYCEILING and
/// SCRIPTINSTRUCTIONBUDGET; null when not even an empty state can be made.
lua_State* newScriptState();
/// Sets the ceiling and the budget of a state made by newScriptState (tests use small ones).
void setScriptLimits(lua_State* L, size_t memoryCeiling, long instructionBudget);
/// While held, the collector rests (no finalizer runs) and the ceiling does not apply:
/// for the game's few bytes of bookkeeping that must not fail.
void holdScriptLimits(lua_State* L, bool hold);
/// The bytes a state made by newScriptState holds; 0 for any other state.
size_t scriptMemoryInUse(lua_State* L);

/// lua_pcall of the function below args arguments, with any number of results,
/// under a fresh instruction budget; name is the script function it calls.
/// Run it inside a protected part: after memory was refused it collects, and
/// a finalizer may raise there.
int callScript(lua_State* L, const char* name, int args);
/// Prints the one line of a failed callScript and pops the error: the budget
/// line when the call ran past its budget, else prefix followed by the message.
void reportScriptError(lua_State* L, const char* prefix);

namespace scriptdetail {
struct ProtectedJob {
    void (*run)(void* body, lua_State* L);
    void* body;
};
int runJob(lua_State* L, ProtectedJob& job);
} // namespace scriptdetail

/// Runs body(L) as a protected call (lua_cpcall): a Lua error raised inside it
/// (memory refused, a finalizer that raises) ends the body and comes back as a
/// status other than 0 with the error value on top; on success the stack is as
/// it was. The body starts on an empty stack of its own, and between the calls
/// that can raise it keeps no object with a destructor alive: an error jumps
/// over its frame without running them.
template <class Body>
int runProtected(lua_State* L, Body& body)
{
    scriptdetail::ProtectedJob job{[](void* b, lua_State* state) { (*static_cast<Body*>(b))(state); }, &body};
    return scriptdetail::runJob(L, job);
}
