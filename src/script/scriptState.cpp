// The script's state under its limits. The allocator keeps the state's
// memory below its ceiling, so a script that allocates without end gets Lua's
// "not enough memory" inside its own call; a count hook spends the budget of
// the call running and, once it is spent, raises at every instruction, so that
// neither a pcall of the script's own nor a coroutine can keep it running.
#include "scriptState.h"

#include "luaHelpers.h"

#include <lua.hpp>

#include <cstdlib>
#include <iostream>
#include <new>

namespace {

// Instructions between two visits of the hook.
const int HOOKSTEP = 1000;

// The book of one state, reached through the allocator's user pointer.
struct ScriptLimits {
    size_t inUse = 0;
    size_t ceiling = SCRIPTMEMORYCEILING;
    long budget = SCRIPTINSTRUCTIONBUDGET;
    long left = SCRIPTINSTRUCTIONBUDGET;
    int step = HOOKSTEP;
    bool spent = false;     // the call running has used up its budget
    bool lastSpent = false; // the call that just ended had, until reported
    bool opened = false;    // the state exists: its last free ends the book too
    bool held = false;      // the game's own bookkeeping: the ceiling does not apply
    const char* callName = "ui.lua";
};

void* scriptAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    ScriptLimits* limits = static_cast<ScriptLimits*>(ud);
    if (newSize == 0) {
        std::free(block);
        limits->inUse -= oldSize;
        // lua_close frees the state's own block last of all.
        if (limits->inUse == 0 && limits->opened) {
            delete limits;
        }
        return nullptr;
    }
    // Shrinking is never refused: Lua counts on it.
    if (newSize > oldSize && !limits->held &&
        (limits->inUse >= limits->ceiling || newSize - oldSize > limits->ceiling - limits->inUse)) {
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved) {
        limits->inUse = limits->inUse - oldSize + newSize;
    }
    return moved;
}

ScriptLimits* limitsOf(lua_State* L)
{
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == scriptAlloc ? static_cast<ScriptLimits*>(ud) : nullptr;
}

void countHook(lua_State* L, lua_Debug*)
{
    ScriptLimits* limits = limitsOf(L);
    if (!limits) {
        return;
    }
    // A coroutine keeps the count it was made with: charge what it ran.
    limits->left -= lua_gethookcount(L);
    if (limits->left > 0 && !limits->spent) {
        if (lua_gethookcount(L) != limits->step) {
            lua_sethook(L, countHook, LUA_MASKCOUNT, limits->step);
        }
        return;
    }
    limits->spent = true;
    lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    lua_pushfstring(L, "%s ran past its instruction budget", limits->callName);
    lua_error(L);
}

void freshBudget(lua_State* L, ScriptLimits& limits)
{
    limits.left = limits.budget;
    limits.spent = false;
    limits.step = static_cast<int>(limits.budget < HOOKSTEP ? (limits.budget > 0 ? limits.budget : 1) : HOOKSTEP);
    lua_sethook(L, countHook, LUA_MASKCOUNT, limits.step);
}

// Taking the hook away would take the budget with it.
int refuseSethook(lua_State* L) { return luaL_error(L, "debug.sethook is not available to the game's script"); }

int openLibraries(lua_State* L)
{
    luaL_openlibs(L);
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, refuseSethook);
        lua_setfield(L, -2, "sethook");
    }
    lua_pop(L, 1);
    return 0;
}

int runProtectedJob(lua_State* L)
{
    scriptdetail::ProtectedJob* job = static_cast<scriptdetail::ProtectedJob*>(lua_touserdata(L, 1));
    lua_pop(L, 1);
    // A C++ exception must not cross Lua's own frames: it becomes a Lua error.
    const char* failure = nullptr;
    try {
        job->run(job->body, L);
    } catch (const std::bad_alloc&) {
        failure = "not enough memory";
    } catch (...) {
        failure = "unexpected failure in the game";
    }
    if (failure) {
        lua_pushstring(L, failure);
        return lua_error(L);
    }
    return 0;
}

} // namespace

lua_State* newScriptState()
{
    ScriptLimits* limits = new ScriptLimits;
    lua_State* L = lua_newstate(scriptAlloc, limits);
    if (!L) {
        delete limits;
        return nullptr;
    }
    limits->opened = true;
    if (lua_cpcall(L, openLibraries, nullptr) != 0) {
        std::cout << "Lua event error, " << luaErrorText(L, -1) << std::endl;
        lua_pop(L, 1);
    }
    freshBudget(L, *limits);
    return L;
}

void holdScriptLimits(lua_State* L, bool hold)
{
    if (ScriptLimits* limits = limitsOf(L)) {
        limits->held = hold;
    }
    lua_gc(L, hold ? LUA_GCSTOP : LUA_GCRESTART, 0);
}

void setScriptLimits(lua_State* L, size_t memoryCeiling, long instructionBudget)
{
    ScriptLimits* limits = limitsOf(L);
    if (!limits) {
        return;
    }
    limits->ceiling = memoryCeiling;
    limits->budget = instructionBudget;
    freshBudget(L, *limits);
}

size_t scriptMemoryInUse(lua_State* L)
{
    ScriptLimits* limits = limitsOf(L);
    return limits ? limits->inUse : 0;
}

int callScript(lua_State* L, const char* name, int args)
{
    ScriptLimits* limits = limitsOf(L);
    if (limits) {
        limits->callName = name;
        freshBudget(L, *limits);
    }
    int status = lua_pcall(L, args, LUA_MULTRET, 0);
    if (status == LUA_ERRMEM) {
        // Lua does not collect when memory is refused: what the failed call
        // made would stand in the way of the next until a cycle ran.
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    if (limits) {
        // Whatever runs next (a chunk of a test, the next call) starts afresh.
        limits->lastSpent = limits->spent;
        freshBudget(L, *limits);
    }
    return status;
}

void reportScriptError(lua_State* L, const char* prefix)
{
    ScriptLimits* limits = limitsOf(L);
    if (limits && limits->lastSpent) {
        std::cout << "Error, " << limits->callName << " ran past its instruction budget" << std::endl;
    } else {
        std::cout << prefix << luaErrorText(L, -1) << std::endl;
    }
    if (limits) {
        limits->lastSpent = false;
    }
    lua_pop(L, 1);
}

int scriptdetail::runJob(lua_State* L, ProtectedJob& job) { return lua_cpcall(L, runProtectedJob, &job); }
