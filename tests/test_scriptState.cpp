// The script's state under hostile scripts: Lua errors raised outside the
// script's own call (finalizers, memory refused) while the game builds
// reports, reads answers or runs host functions; scripts that never return;
// scripts that allocate without end; whole numbers through the planet bridge.
#include "scriptState.h"

#include "loadGalaxy.h"
#include "luaHelpers.h"
#include "player.h"
#include "startLua.h"
#include "testSupport.h"
#include "uiDisplay.h"
#include "worldState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

using testsupport::captureStdout;

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Finalizers that re-arm themselves for ever and, once the storm "rages",
// raise at every collection. After the first cycle the collector runs a
// whole cycle at every allocation check, so the first Lua value made after
// the storm rises meets the error.
const char* const STORM = R"(
    storm = "waiting"
    local function arm()
        local p = newproxy(true)
        getmetatable(p).__gc = function()
            if storm ~= "calm" then arm() end
            if storm == "raging" then error("finalizer raised") end
        end
    end
    collectgarbage("setpause", 0)
    collectgarbage("setstepmul", 1000000)
    arm() arm()
    collectgarbage("step")
)";

// The shipped universe with its planets and player, a script state made as
// the game makes it, and one display of three buttons.
class HostileScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ScopedWorkDir work(testsupport::runDir());
        captureStdout([&] {
            universe = std::make_unique<Universe>();
            initializeEmitters(*universe);
            ASSERT_TRUE(initializeStars(*universe, nullptr));
            universe->player = initializePlayer(*universe);
        });
        ASSERT_FALSE(universe->planetDataList.empty());
        // Long texts live on the heap: a copy skipped by an error would leak.
        universe->planetDataList[0].name = "a planet name well past any short-string buffer";
        universe->extraPlanetData[0] = {{"a key well past any short-string buffer", "and a value as long as that"}};
        L = newScriptState();
        ASSERT_NE(L, nullptr);
    }

    void TearDown() override
    {
        universe.reset();
        lua_close(L);
    }

    // Runs a chunk; a failure is returned, not raised.
    std::string run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) == 0) {
            return "";
        }
        std::string message = luaErrorText(L, -1);
        lua_pop(L, 1);
        return message;
    }

    // Sets the storm from the game's side, where nothing may raise.
    void storm(const char* state)
    {
        holdScriptLimits(L, true);
        lua_pushstring(L, state);
        lua_setglobal(L, "storm");
        holdScriptLimits(L, false);
    }

    uiDisplay& panel()
    {
        universe->uiDisplays.push_back(uiDisplay("panel"));
        for (const char* name : {"one", "two", "three"}) {
            universe->uiDisplays.back().addDisplay(new uiButton(10, 10, 20, 20, nullptr, "caption", 0), name);
        }
        universe->uiDisplays.back().elements[0]->modified = true;
        return universe->uiDisplays.back();
    }

    std::string update()
    {
        return captureStdout([&] { universe->uiDisplays.back().update(*universe, {}, L); });
    }

    std::string event()
    {
        std::vector<float> values{1, 6.4f, 9.4f, -94};
        return captureStdout([&] { uiEvent(*universe, values, {}, L); });
    }

    std::unique_ptr<Universe> universe;
    lua_State* L = nullptr;
};

const char* const UPDATEFAILED = "LUA encountered an error in uiDisplay update function: ";
const char* const EVENTFAILED = "Lua event error, ";

// Each place where the game works on the state while a finalizer raises: the
// line is printed as for a failing script, the stack is left as it was, and
// once the storm is over the same exchange works again.
TEST_F(HostileScript, RaisingFinalizersAreReportedAndTheGameGoesOn)
{
    struct Case {
        const char* place;
        const char* script;   // after the storm is armed
        bool rageFirst;       // the storm rages before the exchange starts
        bool viaEvent;        // the e key's event, else a display update
        const char* prefix;
    } cases[] = {
        {"the update's report tables", "function updateUI() end", true, false, UPDATEFAILED},
        {"the update's answers",
         "answers = {} for i = 1, 20 do answers[i] = {name = 'two', x1 = i, y1 = 1, x2 = 5, y2 = 5} end"
         " function updateUI() storm = 'raging' return unpack(answers) end",
         false, false, UPDATEFAILED},
        {"uiEvent before the call", "function addUI() return nil end", true, true, EVENTFAILED},
        {"addElement",
         "answer = {} for i = 1, 200 do answer[i] = {type = 'button', name = i, text = i + 0.5} end"
         " answer[201] = 'built' function addUI() storm = 'raging' return unpack(answer) end",
         false, true, EVENTFAILED},
        {"getPlanetData", "function updateUI() storm = 'raging' for i = 1, 50 do getPlanetData(0) end end", false,
         false, UPDATEFAILED},
        {"getDecodedPlanetName",
         "function updateUI() storm = 'raging' for i = 1, 50 do getDecodedPlanetName(0) end end", false, false,
         UPDATEFAILED},
        {"setPlanetData",
         "function updateUI() storm = 'raging' for i = 1, 50 do setPlanetData({health = 5, word = 'text'}, 0) end"
         " end",
         false, false, UPDATEFAILED},
        {"the goods lists",
         "function updateUI() storm = 'raging' for i = 1, 50 do getPlanetTradeGoods(0) getPlanetEquipment(0) end"
         " end",
         false, false, UPDATEFAILED},
        {"testPass", "function updateUI() storm = 'raging' for i = 1, 50 do testPass() end end", false, false,
         UPDATEFAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        TearDown();
        SetUp();
        ASSERT_EQ(run("function addUI() return nil end"), "");
        captureStdout([&] { initLua(*universe, L); });
        ASSERT_EQ(run(STORM), "");
        ASSERT_EQ(run(c.script), "");
        if (!c.viaEvent) {
            panel();
        }
        if (c.rageFirst) {
            storm("raging");
        }
        std::string out = c.viaEvent ? event() : update();
        EXPECT_TRUE(contains(out, std::string(c.prefix))) << out;
        EXPECT_TRUE(contains(out, "finalizer raised")) << out;
        EXPECT_EQ(lua_gettop(L), 0);

        storm("calm");
        ASSERT_EQ(run("function updateUI() return nil end function addUI() return {type = 'box'}, 'calm' end"), "");
        if (!c.viaEvent) {
            universe->uiDisplays.back().elements[0]->modified = true;
        }
        out = c.viaEvent ? event() : update();
        EXPECT_FALSE(contains(out, "finalizer raised")) << out;
        EXPECT_FALSE(contains(out, c.prefix)) << out;
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// The registry entries are renewed after a load even while finalizers raise:
// an entry left pointing into the replaced player would be read after it is gone.
TEST_F(HostileScript, RegistryEntriesAreStoredWhateverTheFinalizersDo)
{
    ASSERT_EQ(run("function addUI() return nil end"), "");
    ASSERT_EQ(run(STORM), "");
    storm("raging");
    std::string out = captureStdout([&] { initLua(*universe, L); });
    EXPECT_TRUE(contains(out, "Lua event error, ")) << out;

    Player* replaced = universe->player;
    captureStdout([&] { universe->player = initializePlayer(*universe); });
    delete replaced;
    storm("raging");
    captureStdout([&] { registerGameObjects(*universe, L); });
    const struct {
        const char* key;
        void* address;
    } entries[] = {
        {"iPlayerWorld", universe->player->getWorldPointer()},
        {"bIsPlayerLanded", universe->player->getLandedPointer()},
        {"bPlayerLandedPlanetId", universe->player->getPlanetIdPointer()},
        {"bPlayerInputMode", universe->player->getInputPointer()},
        {"XMLUniverse", universe->universeRoot},
        {"thisUniverse", universe.get()},
    };
    storm("calm");
    for (const auto& entry : entries) {
        lua_getfield(L, LUA_REGISTRYINDEX, entry.key);
        EXPECT_EQ(lua_touserdata(L, -1), entry.address) << entry.key;
        lua_pop(L, 1);
    }
}

// The report tables of an update need memory the ceiling no longer grants:
// the exchange fails with Lua's message, inside its protected part.
TEST_F(HostileScript, MemoryRefusedWhileReportingIsAnErrorOfThatUpdate)
{
    ASSERT_EQ(run("function updateUI(name, ...) reported = select('#', ...) end"), "");
    for (int i = 0; i < 40; i++) {
        panel();
    }
    uiDisplay& display = panel();
    for (uiDisplayBase* element : display.elements) {
        element->modified = true;
    }
    run("collectgarbage('collect')");
    setScriptLimits(L, scriptMemoryInUse(L) + 256, SCRIPTINSTRUCTIONBUDGET);
    std::string out = update();
    EXPECT_TRUE(contains(out, std::string(UPDATEFAILED) + "not enough memory")) << out;
    EXPECT_EQ(lua_gettop(L), 0);
    for (uiDisplayBase* element : display.elements) {
        EXPECT_FALSE(element->modified);
    }

    setScriptLimits(L, SCRIPTMEMORYCEILING, SCRIPTINSTRUCTIONBUDGET);
    display.elements[1]->modified = true;
    out = update();
    EXPECT_FALSE(contains(out, UPDATEFAILED)) << out;
    EXPECT_EQ(run("assert(reported == 3)"), "");
}

// Scripts that never return, however they try to outlast the budget: the call
// fails with the budget's line naming the function, and the next call, with a
// fresh budget, runs.
TEST_F(HostileScript, EveryCallHasAnInstructionBudget)
{
    const char* const loops[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "pcall(debug.sethook) while true do end",
        "local t = {} for i = 1, 1e12 do t[i % 100] = i end",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        setScriptLimits(L, SCRIPTMEMORYCEILING, 200000);
        std::string body = std::string("if spin then ") + loop + " end";
        ASSERT_EQ(run("spin = true function addUI(...) " + body + " return nil end function updateUI() " + body +
                      " end"),
                  "");
        std::string out = captureStdout([&] { initLua(*universe, L); });
        EXPECT_TRUE(contains(out, "Error, addUI ran past its instruction budget\n")) << out;
        out = event();
        EXPECT_TRUE(contains(out, "Error, addUI ran past its instruction budget\n")) << out;
        universe->uiDisplays.clear();
        panel();
        out = update();
        EXPECT_TRUE(contains(out, "Error, updateUI ran past its instruction budget\n")) << out;
        EXPECT_FALSE(contains(out, UPDATEFAILED)) << out;
        EXPECT_EQ(lua_gettop(L), 0);

        ASSERT_EQ(run("spin = false"), "");
        universe->uiDisplays.back().elements[0]->modified = true;
        out = update() + event();
        EXPECT_FALSE(contains(out, "instruction budget")) << out;
        discardDisplays(universe->uiDisplays);
    }

    // The game's own budget leaves room for real work: a million rounds of a loop.
    setScriptLimits(L, SCRIPTMEMORYCEILING, SCRIPTINSTRUCTIONBUDGET);
    ASSERT_EQ(run("function addUI() local n = 0 for i = 1, 1000000 do n = n + i % 7 end done = n return nil end"),
              "");
    std::string out = event();
    EXPECT_FALSE(contains(out, "instruction budget")) << out;
    EXPECT_EQ(run("assert(done == 2999998)"), "");
}

// A script that allocates without end is stopped at its ceiling with Lua's
// message; what it held goes back once it lets go, and it runs on.
TEST_F(HostileScript, MemoryCeilingStopsAScriptThatAllocatesWithoutEnd)
{
    const size_t ceiling = 16u << 20;
    setScriptLimits(L, ceiling, SCRIPTINSTRUCTIONBUDGET);
    ASSERT_EQ(run("n = 0 function updateUI() if hoard then local t = {} while true do"
                   " n = n + 1 t[n] = string.rep(tostring(n), 200) end end end"),
              "");
    ASSERT_EQ(run("hoard = true"), "");
    panel();
    std::string out = update();
    EXPECT_TRUE(contains(out, std::string(UPDATEFAILED) + "not enough memory\n")) << out;
    lua_getglobal(L, "n");
    EXPECT_GT(lua_tonumber(L, -1) * 800, ceiling / 2); // it did fill the state
    lua_pop(L, 1);
    // What it made is collected at once, so the state can be used again.
    EXPECT_LT(scriptMemoryInUse(L), 1u << 20);

    ASSERT_EQ(run("hoard = false"), "");
    universe->uiDisplays.back().elements[0]->modified = true;
    out = update();
    EXPECT_FALSE(contains(out, UPDATEFAILED)) << out;

    // The game's own ceiling: a 300 MB string is more than it grants.
    setScriptLimits(L, SCRIPTMEMORYCEILING, SCRIPTINSTRUCTIONBUDGET);
    ASSERT_EQ(run("function updateUI() s = string.rep('x', 300 * 2^20) end"), "");
    universe->uiDisplays.back().elements[0]->modified = true;
    out = update();
    EXPECT_TRUE(contains(out, std::string(UPDATEFAILED) + "not enough memory\n")) << out;
    EXPECT_LT(scriptMemoryInUse(L), 8u << 20);
}

// Whole numbers cross the bridge whole, beyond the 2^24 a float holds
// exactly; only "magic" is narrowed to a float.
TEST_F(HostileScript, PlanetIntegersSurviveTheRoundTripExactly)
{
    ASSERT_EQ(run("function addUI() return nil end"), "");
    captureStdout([&] { initLua(*universe, L); });
    struct Field {
        const char* key;
        int32_t planetData::*member;
    } fields[] = {
        {"element1", &planetData::element1},           {"element2", &planetData::element2},
        {"element3", &planetData::element3},           {"element4", &planetData::element4},
        {"element5", &planetData::element5},           {"elementStockpile1", &planetData::elementStockpile1},
        {"elementStockpile2", &planetData::elementStockpile2}, {"elementStockpile3", &planetData::elementStockpile3},
        {"elementStockpile4", &planetData::elementStockpile4}, {"elementStockpile5", &planetData::elementStockpile5},
        {"drillLevel1", &planetData::drillLevel1},     {"drillLevel2", &planetData::drillLevel2},
        {"drillLevel3", &planetData::drillLevel3},     {"drillLevel4", &planetData::drillLevel4},
        {"drillLevel5", &planetData::drillLevel5},     {"factionOwner", &planetData::factionOwner},
        {"engineFactory", &planetData::engineFactory}, {"hullFactory", &planetData::hullFactory},
        {"weaponFactory", &planetData::weaponFactory}, {"gravToolFactory", &planetData::gravToolFactory},
        {"starbase", &planetData::starbase},           {"defenceLevel", &planetData::defenceLevel},
    };
    planetData& record = universe->planetDataList[1];
    const int32_t values[] = {123456789, 16777217, INT32_MAX, INT32_MIN, -123456789, 2147483001};
    int32_t expected[sizeof fields / sizeof fields[0]];
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) {
        expected[i] = values[i % 6] - static_cast<int32_t>(i % 6 < 3 ? i : 0);
        record.*fields[i].member = expected[i];
    }
    record.elementStockpile1 = expected[5] = 123456789;
    record.magic = 0.1;
    record.health = 16777217.0f; // a float field keeps whatever the float held
    float health = record.health;

    EXPECT_EQ(run("p = getPlanetData(1) assert(p.elementStockpile1 == 123456789, 'read through a float')"), "");
    captureStdout([&] { EXPECT_EQ(run("setPlanetData(getPlanetData(1), 1)"), ""); });
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) {
        EXPECT_EQ(record.*fields[i].member, expected[i]) << fields[i].key;
    }
    EXPECT_EQ(record.health, health);
    EXPECT_EQ(record.magic, static_cast<double>(0.1f));
}

} // namespace
