// The Lua host: the stack and table helpers, the registry entries and host
// functions, the planet data bridge, and the game's own ui.lua run against a
// small universe.
#include "luaHelpers.h"
#include "loadGalaxy.h"
#include "planetBridge.h"
#include "player.h"
#include "scriptState.h"
#include "startLua.h"
#include "font.h"
#include "testSupport.h"
#include "uiDisplay.h"
#include "worldState.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using testsupport::captureStdout;
using testsupport::lines;

namespace {

// A fresh script state as the game makes it, closed at the end.
struct LuaState {
    // The state from newScriptState belongs to this object, which closes it exactly once in its
    // destructor.
    LuaState() : L(newScriptState()) {}
    ~LuaState() { lua_close(L); }
    // A copy would hold the same pointer, and the second destructor would close an already closed
    // state, so copying is ruled out.
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    // Runs a chunk in the global environment. Values the chunk returns stay on the stack, which
    // the stack dump test relies on; chunks without a return leave the height unchanged. FAIL only
    // returns from this method, so the calling test is marked as failed but carries on with its
    // next statement.
    void run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string message = lua_tostring(L, -1);
            // The message is copied into a std::string before this pop, because Lua may free its
            // own string once it is off the stack.
            lua_pop(L, 1);
            FAIL() << message;
        }
    }
    lua_State* L;
};

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// ---------------------------------------------------------------------------
// Helpers

TEST(LuaHelpers, TableStringIndexBoundsAndConversions)
{
    // Three values on the stack make 1 to 3 and -1 to -3 the valid indexes, so 0, 4 and -4 in the
    // cases are the nearest ones outside. Index -3 and index 1 name the same table and must read
    // alike.
    LuaState lua;
    lua.run("t = {name = 'bottom', n = 2, b = true, s = 'text'}");
    lua_getglobal(lua.L, "t");
    lua_pushnumber(lua.L, 7);
    lua_pushstring(lua.L, "top");
    // Stack: table, 7, "top" (height 3).
    struct Case {
        int index;
        const char* key;
        const char* result;
        const char* message;
    } cases[] = {
        {0, "name", "", "Bad argument to getLuaTableString, stackIndex == 0"},
        {4, "name", "", "Bad argument to getLuaTableString, stackIndex 4 is bigger than stack size"},
        {-4, "name", "", "Bad argument to getLuaTableString, stackIndex -4 is smaller than negative stack size"},
        {-3, "name", "bottom", nullptr},
        {1, "name", "bottom", nullptr},
        {1, "n", "2", nullptr},
        {1, "b", "", nullptr},
        {1, "missing", "", nullptr},
        {-1, "name", "", nullptr}, // not a table: nothing to read
    };
    // Each case checks three things: the returned text, the exact line printed (a null message
    // means nothing may be printed), and that the stack still holds its three values, whichever
    // way the helper returned.
    for (const Case& c : cases) {
        std::string got;
        std::string out = captureStdout([&] { got = getLuaTableString(lua.L, c.key, c.index); });
        EXPECT_EQ(got, c.result) << c.index << " " << c.key;
        EXPECT_EQ(out, c.message ? std::string(c.message) + "\n" : "") << c.index;
        EXPECT_EQ(lua_gettop(lua.L), 3);
    }
    // The number in the table is still a number: only a copy was turned to text.
    lua_getfield(lua.L, 1, "n");
    EXPECT_EQ(lua_type(lua.L, -1), LUA_TNUMBER);
}

TEST(LuaHelpers, NumbersFlagsAndPulls)
{
    LuaState lua;
    lua.run("t = {half = '1.5', word = 'abc', up = 2.9, down = -2.9, huge = 1e20, no = false, yes = 0,"
            " real = 0.1, label = 12}");
    lua_getglobal(lua.L, "t");
    // A missing key and a text that is no number both read as 0, while the text '1.5' is
    // converted. The caller cannot tell a stored 0 from an absent value with this getter; the pull
    // functions below keep the two apart.
    EXPECT_EQ(getLuaTableFloat(lua.L, "missing", -1), 0.0f);
    EXPECT_EQ(getLuaTableFloat(lua.L, "half", -1), 1.5f);
    EXPECT_EQ(getLuaTableFloat(lua.L, "word", -1), 0.0f);
    // Flags follow Lua's own truth rule: only nil and false are false, so yes = 0 reads as true.
    EXPECT_FALSE(getLuaTableBool(lua.L, "missing", -1));
    EXPECT_FALSE(getLuaTableBool(lua.L, "no", -1));
    EXPECT_TRUE(getLuaTableBool(lua.L, "yes", -1));

    // Fractions are cut toward zero (2.9 gives 2, -2.9 gives -2), and 1e20, far beyond 32 bits, is
    // held at INT32_MAX. The target starts at 99, so the "missing" case shows that an absent key
    // leaves it untouched.
    struct IntCase {
        const char* key;
        int32_t expected;
    } ints[] = {{"up", 2}, {"down", -2}, {"missing", 99}, {"huge", INT32_MAX}};
    for (const IntCase& c : ints) {
        int32_t target = 99;
        pullLuaTable(lua.L, c.key, target);
        EXPECT_EQ(target, c.expected) << c.key;
    }
    float f = 5;
    pullLuaTable(lua.L, "missing", f);
    EXPECT_EQ(f, 5.0f);
    // Lua holds 0.1 as a double. The float target gets it rounded to 0.1f, while the double target
    // below must get the full value; a detour through float there would fail the exact comparison.
    pullLuaTable(lua.L, "real", f);
    EXPECT_EQ(f, 0.1f);
    double d = 0;
    pullLuaTable(lua.L, "real", d);
    EXPECT_EQ(d, 0.1);
    std::string s = "kept";
    // The key exists but holds false, which does not count as text, so the old content stays. A
    // number does count: label = 12 arrives as "12".
    pullLuaTable(lua.L, "no", s);
    EXPECT_EQ(s, "kept");
    pullLuaTable(lua.L, "label", s);
    EXPECT_EQ(s, "12");
    // Only the table itself is left, so every pull above removed the value it had fetched.
    EXPECT_EQ(lua_gettop(lua.L), 1);
}

TEST(LuaHelpers, WritersFillTheTableOnTop)
{
    LuaState lua;
    lua_newtable(lua.L);
    // Each writer expects the table on top of the stack and must leave it there, since the next
    // call, and finally lua_setglobal, look for it in the same place.
    pushBoolOnTable(lua.L, "flag", true);
    pushFloatOnTable(lua.L, "price", 2.5f);
    pushStringOnTable(lua.L, "name", "Ore");
    lua_setglobal(lua.L, "t");
    EXPECT_EQ(lua_gettop(lua.L), 0);
    // The equality test on price is exact because 2.5 has no rounding error as a float or as a
    // double.
    lua.run("assert(t.flag == true and t.price == 2.5 and t.name == 'Ore')");
}

TEST(LuaHelpers, AnyToStringAndDisplay)
{
    LuaState lua;
    // Numbers come out with six significant digits, so 3.14159265 is shortened to 3.14159 and
    // 1000000 turns into 1e+06. Booleans become 1 and 0. A table has no text form: luaAnyToString
    // returns an empty string and reports an error, while luaDisplay prints the type name.
    lua.run("values = {3.14159265, 1000000, false, 'word', true, {}}");
    struct Case {
        int position;
        const char* text;
        const char* display;
        bool error;
    } cases[] = {
        {1, "3.14159", "3.14159", false}, {2, "1e+06", "1e+06", false}, {3, "0", "0", false},
        {4, "word", "word", false},       {5, "1", "1", false},         {6, "", "table", true},
    };
    for (const Case& c : cases) {
        // Every round pushes two values, the table and its element, and the pop of 2 at the end
        // takes both off, so index -1 is the element under test each time.
        lua_getglobal(lua.L, "values");
        lua_rawgeti(lua.L, -1, c.position);
        std::string text;
        std::string out = captureStdout([&] { text = luaAnyToString(lua.L, -1); });
        EXPECT_EQ(text, c.text) << c.position;
        EXPECT_EQ(out, c.error ? "Error, unable to convert LUA value to string in luaAnyToString\n" : "");
        EXPECT_EQ(captureStdout([&] { luaDisplay(lua.L, -1); }), c.display);
        lua_pop(lua.L, 2);
    }
    lua_pushnumber(lua.L, 5);
    luaAnyToString(lua.L, -1);
    EXPECT_EQ(lua_type(lua.L, -1), LUA_TNUMBER); // never converted in place
}

TEST(LuaHelpers, StackDumpLines)
{
    LuaState lua;
    // An empty stack still gets its heading and its closing line, with a blank line where the
    // values would be.
    EXPECT_EQ(captureStdout([&] { stackDump(lua.L); }), "Stack dump.  Size: 0\n\n End of stack dump\n");

    // The four returned values stay on the stack after the chunk and are what the dump lists, from
    // the bottom up. A table is shown by its name field.
    lua.run("return {name = 'Panel'}, 3, 'hello', true");
    EXPECT_EQ(lines(captureStdout([&] { stackDump(lua.L); })),
              (std::vector<std::string>{"Stack dump.  Size: 4", "Table Panel . 3 . `hello' . true . ",
                                        " End of stack dump"}));
    // Clears the first four values; otherwise the next dump would list eight.
    lua_settop(lua.L, 0);
    // A table with an empty name is treated like one with no name at all.
    lua.run("return {}, {name = ''}, nil, 0.5");
    EXPECT_EQ(lines(captureStdout([&] { stackDump(lua.L); }))[1],
              "Unnamed table . Unnamed table . nil . 0.5 . ");
    // Looking up the name field pushes a value for each table, so the unchanged height shows that
    // the dump takes those off again.
    EXPECT_EQ(lua_gettop(lua.L), 4);
}

// ---------------------------------------------------------------------------
// A small universe for the host: two worlds, four planets.

const char* smallUniverse = R"(<universe>
  <world name="Alpha" size="20000">
    <star name="Sol" xcoord="0" ycoord="0" radius="300" density="1" texture="14">
      <planet name="Ona" texture="10" radius="50" orbitRadius="1000" element1="10" element3="2.9" health="80"
              drillLevel1="2" factionOwner="0" elementStockpile1="30">
        <tradeGood name="Ore" price="12"/>
        <note text="not a good"/>
        <tradeGood name="Ice" price="3.5"/>
        <equipment name="Scanner" price="900"/>
        <tradeGood name="Grain" price="7"/>
      </planet>
      <planet name="Bare" texture="10" radius="40" orbitRadius="2000">
        <tradeGood name="Rumour"/>
      </planet>
    </star>
  </world>
  <world name="Beta" size="20000">
    <star name="Vega" xcoord="0" ycoord="0" radius="300" density="1" texture="14">
      <planet name="Cold" texture="10" radius="50" orbitRadius="1500">
        <tradeGood name="Good1" price="1"/><tradeGood name="Good2" price="2"/><tradeGood name="Good3" price="3"/>
        <tradeGood name="Good4" price="4"/><tradeGood name="Good5" price="5"/><tradeGood name="Good6" price="6"/>
        <tradeGood name="Good7" price="7.25"/>
      </planet>
      <planet name="Home" texture="10" radius="60" orbitRadius="2500" element2="44" health="55.5"
              qualityFactor1="0.25" defenceLevel="3">
        <extraData mood="calm" founded="2201"/>
      </planet>
    </star>
  </world>
</universe>
)";

// The game's host around that universe: the data files of the run-time
// directory with the small universe file, the galaxy loaded and the player
// built, and a Lua state. initLua is left to each test.
class SmallUniverse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test works in its own copy of the data files, so the universe file can be swapped
        // without touching the run-time directory.
        dir = testsupport::makeTempDir("quonzel-lua");
        namespace fs = boost::filesystem;
        // A default-constructed directory_iterator is the end marker. Only regular files directly
        // in the directory are copied, not subdirectories.
        for (fs::directory_iterator it(testsupport::runDir()), end; it != end; ++it) {
            if (fs::is_regular_file(it->path())) {
                fs::copy_file(it->path(), fs::path(dir) / it->path().filename());
            }
        }
        // Written after the copy loop: copy_file refuses to overwrite, so a test.xml already in
        // place would make the loop throw if the run-time directory held one as well.
        testsupport::writeFile(dir + "/test.xml", smallUniverse);
        workDir = std::make_unique<testsupport::ScopedWorkDir>(dir);
        captureStdout([&] {
            universe = std::make_unique<Universe>();
            initializeEmitters(*universe);
            // An ASSERT inside the lambda only leaves the lambda. SetUp itself goes on to the
            // check of the planet count below, which stops it when the galaxy did not load.
            ASSERT_TRUE(initializeStars(*universe, lua.L));
            universe->player = initializePlayer(*universe);
        });
        // Planet IDs count through the worlds in document order: Ona is 0, Bare 1, Cold 2 and Home
        // 3. The tests use these numbers directly, so a planet added to the universe text in front
        // of another shifts them.
        ASSERT_EQ(universe->planetDataList.size(), 4u);
    }

    void TearDown() override
    {
        // The universe is destroyed while the working directory is still in place. The Lua state
        // lives on until the fixture itself is destroyed, with registry entries that point into
        // the deleted universe, so no script may call a host function after this.
        universe.reset();
        workDir.reset();
    }

    // initLua with a script that answers the start-up call with nil.
    void host(const std::string& script = "function addUI(...) return nil end")
    {
        // The script has to define addUI before initLua runs, because initLua calls it.
        lua.run(script);
        captureStdout([&] { initLua(*universe, lua.L); });
    }

    // Runs a chunk and returns what it printed; fails the test on a Lua error.
    std::string run(const std::string& code)
    {
        // A Lua error fails the test inside the lambda, but the text printed up to then is still
        // returned.
        return captureStdout([&] { lua.run(code); });
    }

    // Declared first and so destroyed last, after the other members.
    LuaState lua;
    std::string dir;
    std::unique_ptr<testsupport::ScopedWorkDir> workDir;
    std::unique_ptr<Universe> universe;
};

// ---------------------------------------------------------------------------
// Registry and host functions

TEST_F(SmallUniverse, InitLuaStoresEntriesAndCallsAddUIOnce)
{
    // The script counts its calls and arguments in globals that a later chunk can check. It
    // returns three values on purpose: the host must drop results it has no use for, which the
    // height check of 0 confirms. select('#') also counts nil arguments, so nargs == 0 means that
    // really nothing was passed.
    lua.run("calls = 0; function addUI(...) calls = calls + 1; nargs = select('#', ...); return 1, 2, 3 end");
    std::string out = captureStdout([&] { initLua(*universe, lua.L); });
    // The address differs on each run, so the expected text is built by streaming the same
    // pointer.
    EXPECT_EQ(lines(out)[0], "Add:" + [&] {
        std::ostringstream s;
        s << static_cast<void*>(universe->universeRoot);
        return s.str();
    }());
    EXPECT_EQ(lua_gettop(lua.L), 0);
    lua.run("assert(calls == 1 and nargs == 0)");

    // These names and the pointers in expected are matched by position; an entry added to one
    // array has to be added to the other at the same place and the loop bound raised.
    const char* pointerKeys[] = {"thisUniverse", "XMLUniverse", "iPlayerWorld", "bIsPlayerLanded",
                                 "bPlayerLandedPlanetId", "bPlayerInputMode"};
    void* expected[] = {universe.get(), universe->universeRoot, universe->player->getWorldPointer(),
                        universe->player->getLandedPointer(), universe->player->getPlanetIdPointer(),
                        universe->player->getInputPointer()};
    for (int i = 0; i < 6; i++) {
        lua_getfield(lua.L, LUA_REGISTRYINDEX, pointerKeys[i]);
        // The entries are raw pointers into the universe and its player, not copies. They go stale
        // when either object is replaced.
        EXPECT_EQ(lua_touserdata(lua.L, -1), expected[i]) << pointerKeys[i];
        lua_pop(lua.L, 1);
    }
    const char* globals[] = {"getPlayerWorld", "getIsPlayerLanded", "getPlayerLandedPlanetId",
                             "getDecodedPlanetName", "getVal", "setVal", "getPlanetTradeGoods",
                             "getPlanetEquipment", "disablePlayerInput", "enablePlayerInput", "debugDisplay",
                             "testPass", "getPlanetData", "setPlanetData"};
    for (const char* global : globals) {
        lua_getglobal(lua.L, global);
        // The check is for a C function, so a Lua function of the same name defined by a script
        // would not pass.
        EXPECT_TRUE(lua_iscfunction(lua.L, -1)) << global;
        lua_pop(lua.L, 1);
    }
}

TEST_F(SmallUniverse, FailingOrMissingAddUIIsReported)
{
    struct Case {
        const char* script;
        const char* line;
    } cases[] = {
        {"function addUI() error('boom') end", "Lua event error, [string \"function addUI() error('boom') end\"]:1: boom"},
        {"addUI = nil", "Lua event error, attempt to call a nil value"},
        {"function addUI() error({}) end", "Lua event error, (error value of type table)"},
    };
    for (const Case& c : cases) {
        // The cases differ in where the error text comes from: error('boom') gets the chunk name
        // and line put in front by Lua, calling a nil global from the host has no such position,
        // and a table as the error value has no text, so only its type is reported.
        lua.run(c.script);
        // A value that was on the stack before the call. It must be the only one left afterwards,
        // which shows that the error message was removed and nothing beneath it.
        lua_pushstring(lua.L, "below");
        std::vector<std::string> out = lines(captureStdout([&] { initLua(*universe, lua.L); }));
        // The first line is the "Add:" line that initLua prints on every start, the second is the
        // error report.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1], c.line);
        EXPECT_EQ(lua_gettop(lua.L), 1);
        lua_settop(lua.L, 0);
    }
}

TEST_F(SmallUniverse, PlayerFunctionsFollowThePlayer)
{
    host();
    Player& player = *universe->player;
    // A fresh player is not landed, has planet ID -1 and is in world 0.
    EXPECT_EQ(run("print(getIsPlayerLanded(), getPlayerLandedPlanetId(), getPlayerWorld())"), "0\t-1\t0\n");
    // 0 is a true value in Lua: a script must compare the number.
    EXPECT_EQ(run("print(getIsPlayerLanded() and 'truthy')"), "truthy\n");
    // One call sets both the landed flag and the planet ID, so two of the three printed values
    // change here and the third changes through activeWorld.
    player.setLanded(3);
    player.activeWorld = 1;
    EXPECT_EQ(run("print(getIsPlayerLanded(), getPlayerLandedPlanetId(), getPlayerWorld())"), "1\t3\t1\n");

    run("disablePlayerInput()");
    EXPECT_FALSE(player.keysOn);
    run("enablePlayerInput()");
    EXPECT_TRUE(player.keysOn);

    // A loaded game replaces the player; the entries are stored again for the new one.
    Player* loaded = nullptr;
    captureStdout([&] { loaded = initializePlayer(*universe); });
    loaded->activeWorld = 1;
    delete universe->player;
    universe->player = loaded;
    // The registry still points into the player just deleted. Until this call stores the new
    // addresses, no script may ask for anything about the player.
    registerGameObjects(*universe, lua.L);
    // The new player is in world 1 but not landed, so the old player's planet ID 3 must be gone.
    EXPECT_EQ(run("print(getPlayerWorld(), getPlayerLandedPlanetId())"), "1\t-1\n");
}

TEST_F(SmallUniverse, TestAndDebugFunctions)
{
    host();
    // setVal cuts toward zero and takes a missing or non-numeric argument as 0. debugDisplay looks
    // at the last argument only: with ('first', true) it complains about the boolean, with (true,
    // 'second') it prints the text. Numbers count as text here.
    struct Case {
        const char* code;
        const char* printed;
    } cases[] = {
        {"setVal(3.9)", "Setting to3\n"},
        {"setVal(-2.7)", "Setting to-2\n"},
        {"setVal()", "Setting to0\n"},
        {"setVal('x')", "Setting to0\n"},
        {"debugDisplay(2.5)", "Lua debug:2.5:\n"},
        {"debugDisplay('hi')", "Lua debug:hi:\n"},
        {"debugDisplay({})", "Lua display debug called, but non-string passed.  Type: table\n"},
        {"debugDisplay('first', true)", "Lua display debug called, but non-string passed.  Type: boolean\n"},
        {"debugDisplay(true, 'second')", "Lua debug:second:\n"},
        {"debugDisplay()", "Lua display debug called, but non-string passed.  Type: no value\n"},
        {"local t = testPass(); print(t.name, t.price)", "This is my name\t70\n"},
        {"print(getVal())", "0\n"}, // no "testVal" entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.code), c.printed) << c.code;
    }
    // 4.25 has an exact float form, so the printed text is not blurred by rounding. getVal gave 0
    // above because its entry did not exist yet.
    float value = 4.25f;
    registryInsert(lua.L, value, "testVal");
    EXPECT_EQ(run("print(getVal())"), "4.25\n");
    registryInsert(lua.L, "some text", "label");
    lua_getfield(lua.L, LUA_REGISTRYINDEX, "label");
    EXPECT_STREQ(lua_tostring(lua.L, -1), "some text");
    lua_pop(lua.L, 1);
}

// ---------------------------------------------------------------------------
// Planet bridge

TEST_F(SmallUniverse, GetPlanetDataReadsRecordsAndExtraData)
{
    host();
    // p and extra are globals on purpose: locals would end with this chunk, and the checks run in
    // the next one.
    run("p, extra = getPlanetData(0)");
    // Whole-number fields drop the fraction, so element3="2.9" in the universe text reads as 2.
    // next(extra) == nil means the second table exists but is empty, as Ona has no extraData
    // element.
    lua.run("assert(p.name == 'Ona' and p.element3 == 2 and p.element1 == 10 and p.health == 80 and"
            " p.factionOwner == 0 and p.drillLevel1 == 2 and next(extra) == nil)");
    // Attributes of extraData reach the script as text even when they look like numbers, hence
    // '2201' in quotes.
    run("p, extra = getPlanetData(3)");
    lua.run("assert(p.name == 'Home' and p.qualityFactor1 == 0.25 and p.element2 == 44 and"
            " extra.mood == 'calm' and extra.founded == '2201')");
    // One past the last planet, and a negative ID, give the fallback record.
    for (const char* id : {"4", "-1", "2^40"}) {
        // 2^40 does not fit in 32 bits. Its low 32 bits are all zero, so a plain cut to 32 bits
        // would turn it into ID 0 and return Ona instead of the fallback record.
        run(std::string("p, extra = getPlanetData(") + id + ")");
        // magic is compared with a tolerance because 3.7 has no exact binary form, and a value
        // that went through a float differs slightly from Lua's double.
        lua.run("assert(p.name == 'Fred' and math.abs(p.magic - 3.7) < 1e-6 and next(extra) == nil, 'id')");
    }
    // Text that is no number is read as ID 0, so 'x' gives Ona, while 9 is past the last planet
    // and gives the fallback name.
    EXPECT_EQ(run("print(getDecodedPlanetName(2), getDecodedPlanetName('x'), getDecodedPlanetName(9))"),
              "Cold\tOna\tFred\n");
    EXPECT_EQ(lua_gettop(lua.L), 0);
}

TEST_F(SmallUniverse, SetPlanetDataWithOnlyHealth)
{
    host();
    // A copy, not a reference, so the later write cannot change what it is compared with.
    planetData before = universe->planetDataList[0];
    // A table with a single field updates that field and leaves the rest of the record as it was.
    // The same key is also stored as text in the planet's extra data.
    std::string out = run("setPlanetData({health = 50}, 0)");
    planetData after = universe->planetDataList[0];
    EXPECT_EQ(after.health, 50.0f);
    after.health = before.health;
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.element3, before.element3);
    EXPECT_EQ(after.drillLevel1, before.drillLevel1);
    EXPECT_EQ(after.factionOwner, before.factionOwner);
    // Ona had no extra data before, so the one entry comes from this call.
    ASSERT_EQ(universe->extraPlanetData[0].size(), 1u);
    EXPECT_EQ(universe->extraPlanetData[0][0].key, "health");
    EXPECT_EQ(universe->extraPlanetData[0][0].value, "50");

    std::vector<std::string> printed = lines(out);
    // Stops the test here if too few lines were printed, since the checks below index into the
    // vector.
    ASSERT_GE(printed.size(), 12u);
    EXPECT_EQ(printed[0], "Top of set.");
    EXPECT_EQ(printed[1], "Stack dump.  Size: 2");
    // On entry the stack holds the table and the ID. The second dump reports size 1, because the
    // ID has been taken off by then.
    EXPECT_EQ(printed[2], "Unnamed table . 0 . ");
    EXPECT_EQ(printed[4], "Stack dump.  Size: 1");
    EXPECT_EQ(printed[7], "Doing stuff");
    // The types of the key and of the value; the pair itself follows on the next line.
    EXPECT_EQ(printed[8], "string - number");
    EXPECT_EQ(printed[9], "health 50");
    EXPECT_EQ(printed[10], "");
    EXPECT_EQ(printed.back(), "End of set");
}

TEST_F(SmallUniverse, SetPlanetDataRoundTripKeepsRecordAndCopiesEveryKey)
{
    host();
    planetData before = universe->planetDataList[3];
    // getPlanetData returns the record and the extra table, but Lua cuts a call that is not last
    // in the argument list to one value. The call is therefore setPlanetData(record, 3), and the
    // extra table never gets there.
    run("setPlanetData(getPlanetData(3), 3)");
    const planetData& after = universe->planetDataList[3];
    EXPECT_EQ(after.name, before.name);
    EXPECT_NEAR(after.magic, before.magic, 1e-6);
    EXPECT_EQ(after.element2, before.element2);
    EXPECT_EQ(after.defenceLevel, before.defenceLevel);
    EXPECT_EQ(after.factionOwner, before.factionOwner);
    EXPECT_EQ(after.health, before.health);
    EXPECT_EQ(after.qualityFactor1, before.qualityFactor1);

    const std::vector<luaStringPair>& extra = universe->extraPlanetData[3];
    // Every field of the record arrives as one text pair. The map below has the same size, which
    // shows that no key was stored twice.
    EXPECT_EQ(extra.size(), 27u);
    std::map<std::string, std::string> pairs;
    for (const luaStringPair& pair : extra) {
        pairs[pair.key] = pair.value;
    }
    EXPECT_EQ(pairs.size(), 27u);
    EXPECT_EQ(pairs["name"], "Home");
    // Six significant digits hide the float's rounding error, so the text is 3.7 and not a long
    // fraction.
    EXPECT_EQ(pairs["magic"], "3.7");
    EXPECT_EQ(pairs["health"], "55.5");
    EXPECT_EQ(pairs["factionOwner"], "-1");
    EXPECT_EQ(pairs["element2"], "44");
    EXPECT_EQ(pairs.count("mood"), 0u); // the file's extra data is replaced

    // Booleans and nested tables become text too (the table as empty text).
    std::string out = run("setPlanetData({docked = true, inner = {}}, 2)");
    EXPECT_TRUE(contains(out, "Error, unable to convert LUA value to string in luaAnyToString"));
    // Collected in a map because Lua does not fix the order in which a table's keys are visited.
    std::map<std::string, std::string> two;
    for (const luaStringPair& pair : universe->extraPlanetData[2]) {
        two[pair.key] = pair.value;
    }
    EXPECT_EQ(two["docked"], "1");
    EXPECT_EQ(two["inner"], "");
}

TEST_F(SmallUniverse, SetPlanetDataRejectsBadIdsAndNonTables)
{
    host();
    planetData before = universe->planetDataList[0];
    // With four planets the valid IDs are 0 to 3, so -1 and 4 are the nearest ones on either side.
    // The call reports the bad index and returns early, which is why the closing "End of set" line
    // is absent.
    for (const char* call : {"setPlanetData({health = 1}, -1)", "setPlanetData({health = 1}, 4)"}) {
        std::string out = run(call);
        EXPECT_TRUE(contains(out, "Bad index given for planet index\n")) << call;
        EXPECT_FALSE(contains(out, "End of set"));
    }
    EXPECT_EQ(universe->planetDataList[0].health, before.health);

    // A missing or non-table planet argument is a Lua error inside the script's call.
    for (const char* call : {"setPlanetData(0)", "setPlanetData('Ona', 0)", "setPlanetData()"}) {
        // The pcall catches the error within the script and keeps its outcome in the globals ok
        // and message, so run itself sees no Lua error and the next chunk can look at both.
        std::string code = std::string("ok, message = pcall(function() ") + call + " end)";
        run(code);
        lua.run("assert(not ok and message:find('planet table'), 'error')");
    }
    // Both the record and the extra data are checked, as a successful call would have changed each
    // of them.
    EXPECT_EQ(universe->planetDataList[0].health, before.health);
    EXPECT_TRUE(universe->extraPlanetData[0].empty());
}

// A host function's error inside the script's update call unwinds to the
// game's protected call: reported, nothing written, nothing leaked.
TEST_F(SmallUniverse, HostErrorInsideAnUpdateIsContained)
{
    host("function addUI() return nil end"
         " function updateUI() local t = {health = 1}; setPlanetData('not a table', 0); return t end");
    // The display is built by hand, since this script's addUI answers nil and opens none.
    universe->uiDisplays.push_back(uiDisplay("panel"));
    universe->uiDisplays.back().addDisplay(new uiButton(1, 1, 5, 5, nullptr, "", 0), "b");
    // Stands in for user input: a changed element gives update something to report to updateUI,
    // which then raises the error.
    universe->uiDisplays.back().elements[0]->modified = true;
    // Starts as false, so the true expected below can only come from update: a failing script must
    // not make the display disappear.
    bool keep = false;
    std::string out = captureStdout([&] { keep = universe->uiDisplays.back().update(*universe, {}, lua.L); });
    EXPECT_TRUE(keep);
    EXPECT_TRUE(contains(out, "LUA encountered an error in uiDisplay update function: "));
    EXPECT_TRUE(contains(out, "planet table"));
    // Still the health from the universe text; the script's own table with health = 1 was never
    // handed over.
    EXPECT_EQ(universe->planetDataList[0].health, 80.0f);
    EXPECT_EQ(lua_gettop(lua.L), 0);
}

TEST_F(SmallUniverse, GoodsListsInDocumentOrder)
{
    host();
    // The functions return one table per item as separate results, and the braces collect them
    // into a list. Ona's note and equipment elements sit between its goods and must not appear
    // among them or disturb their order.
    std::string out = run("goods = {getPlanetTradeGoods(0)}; gear = {getPlanetEquipment(0)}");
    lua.run("assert(#goods == 3 and goods[1].name == 'Ore' and goods[1].price == 12 and"
            " goods[2].name == 'Ice' and goods[2].price == 3.5 and goods[3].name == 'Grain')");
    lua.run("assert(#gear == 1 and gear[1].name == 'Scanner' and gear[1].price == 900)");
    std::vector<std::string> printed = lines(out);
    ASSERT_GE(printed.size(), 11u);
    EXPECT_EQ(printed[0], "Getting trade goods");
    EXPECT_EQ(printed[1], "Target planet: 0");
    // rfind with position 0 can only match at the start, so this tests the beginning of the line
    // and leaves the varying address out.
    EXPECT_EQ(printed[2].rfind("New add:0x", 0), 0u);
    EXPECT_EQ(printed[3], "Target found");
    EXPECT_EQ(printed[4], "Pushing: Ore x 12");
    EXPECT_EQ(printed[5], "Pushing: Ice x 3.5");
    EXPECT_EQ(printed[6], "Pushing: Grain x 7");
    EXPECT_EQ(printed[7], "3 pieces pushed");
    EXPECT_EQ(printed[8], "Getting equipment");
    EXPECT_EQ(printed[11], "Planet found");
    EXPECT_EQ(printed[13], "1 pieces pushed");
    EXPECT_EQ(printed[14].rfind("Stack dump.", 0), 0u);

    // Bare's only good has no price attribute, which reads as 0 and does not drop the item.
    run("bare = {getPlanetTradeGoods(1)}");
    lua.run("assert(#bare == 1 and bare[1].name == 'Rumour' and bare[1].price == 0)");
    // A negative ID gives the single number -1 in place of a list, and the search for the planet
    // is not begun.
    EXPECT_EQ(run("print(getPlanetTradeGoods(-1), getPlanetEquipment(-1))"),
              "Getting trade goods\nTarget planet: -1\nGetting equipment\nTarget planet: -1\n-1\t-1\n");
    // An ID past the last planet is different from a negative one: the search runs, finds nothing
    // and returns no values at all, so both counts are 0.
    out = run("none = select('#', getPlanetTradeGoods(4)) + select('#', getPlanetEquipment(7))");
    lua.run("assert(none == 0)");
    EXPECT_TRUE(contains(out, "No pieces pushed"));
    EXPECT_FALSE(contains(out, "Planet found"));
}

// ---------------------------------------------------------------------------
// The game's ui.lua, driven as the main loop drives it.

class ShipComputer : public SmallUniverse {
protected:
    void SetUp() override
    {
        // The base class comes first, because the font and ui.lua are opened by bare file name and
        // need the working directory it sets.
        SmallUniverse::SetUp();
        // The textures are kept in a global list that outlives a single test, so they are loaded
        // only when it is still empty.
        if (uiTextures.empty()) {
            captureStdout([] { loadUITextures(); });
        }
        // Shared by all tests of this class: the first one loads it and the rest reuse it.
        static Font* font = nullptr;
        if (!font) {
            // As at start-up: glyph rows are byte-packed.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            captureStdout([] { font = new Font("subatomic.tsoonami.ttf"); });
        }
        fonts = {font};
        // Running ui.lua defines addUI, so it has to come before initLua calls that function.
        ASSERT_EQ(luaL_dofile(lua.L, "ui.lua"), 0) << lua_tostring(lua.L, -1);
        startOutput = captureStdout([&] { initLua(*universe, lua.L); });
    }

    // The e key.
    void pressE()
    {
        // The values are passed on through uiEvent. No frame is run here, so the display it opens
        // can be examined before any exchange with the script.
        std::vector<float> values{1, 6.4f, 9.4f, -94};
        captureStdout([&] { uiEvent(*universe, values, fonts, lua.L); });
    }

    // The display pass of one frame: draw, exchange, drop a finished display.
    void frame()
    {
        captureStdout([&] {
            std::vector<uiDisplay>& displays = universe->uiDisplays;
            // Erasing moves the next display into slot i, so the index only advances when the
            // display is kept. Advancing in both cases would skip the neighbour of each dropped
            // one.
            for (size_t i = 0; i < displays.size();) {
                displays[i].draw();
                if (!displays[i].update(*universe, fonts, lua.L)) {
                    displays.erase(displays.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    i++;
                }
            }
        });
        // Checked after every frame, so a value left behind by an exchange shows up in the frame
        // that caused it.
        ASSERT_EQ(lua_gettop(lua.L), 0);
    }

    // Returns the first match, which is the older panel when two are open. The pointer is good
    // only until the next exchange, as that may rebuild the elements, so tests look an element up
    // again after each frame.
    uiDisplayBase* find(const std::string& name)
    {
        for (uiDisplay& display : universe->uiDisplays) {
            for (uiDisplayBase* element : display.elements) {
                if (element->name == name) {
                    return element;
                }
            }
        }
        return nullptr;
    }

    std::string textOf(const std::string& name)
    {
        uiDisplayBase* element = find(name);
        // dynamic_cast of a null pointer gives null, so a missing element passes both casts and
        // ends as "(missing)".
        if (auto* box = dynamic_cast<uiBox*>(element)) {
            return box->text;
        }
        if (auto* button = dynamic_cast<uiButton*>(element)) {
            return button->text;
        }
        return element ? "(not text)" : "(missing)";
    }

    // A left click on the element's centre, then the frame that reports it.
    void click(const std::string& name, float dx = 0, float dy = 0)
    {
        uiDisplayBase* element = find(name);
        ASSERT_NE(element, nullptr) << name;
        // dx and dy move the point away from the centre, which the market test uses to hit the
        // arrows at the ends of the scroller.
        point p{(element->x1 + element->x2) / 2 + dx, (element->y1 + element->y2) / 2 + dy};
        // Every open display gets the click, whichever one owns the element. Two panels lying over
        // each other therefore both receive it.
        for (uiDisplay& display : universe->uiDisplays) {
            display.mouseClick(p, *universe, lua.L);
        }
        // mouseClick only notes the click on the element; the script hears of it and can answer
        // during this frame's update.
        frame();
    }

    std::vector<Font*> fonts;
    // What initLua printed during set-up, kept because the output is gone by the time a test body
    // starts.
    std::string startOutput;
};

TEST_F(ShipComputer, StartUpAnswerCreatesNothing)
{
    // At start-up addUI is called without arguments, and ui.lua must take that as no request for a
    // panel.
    EXPECT_TRUE(universe->uiDisplays.empty());
    EXPECT_FALSE(contains(startOutput, "Lua event error"));
    EXPECT_EQ(lua_gettop(lua.L), 0);
}

TEST_F(ShipComputer, FlyingPanelAndEAgainRefreshesIt)
{
    pressE();
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    EXPECT_EQ(universe->uiDisplays[0].name, "shipComputer");
    EXPECT_EQ(textOf("status"), "Flying");
    // World names come from the universe file beside the script.
    EXPECT_EQ(textOf("world"), "World: Alpha");
    // The owner line belongs to a planet, so it is absent in flight, while the close and lock
    // buttons are there in either state.
    EXPECT_EQ(find("owner"), nullptr);
    EXPECT_NE(find("close"), nullptr);
    EXPECT_NE(find("lockKeys"), nullptr);
    size_t count = universe->uiDisplays[0].size();
    frame(); // untouched: nothing changes
    EXPECT_EQ(universe->uiDisplays[0].size(), count);

    // e while open shows the game as it is now: a fresh copy over the old one.
    universe->player->setLanded(0);
    pressE();
    ASSERT_EQ(universe->uiDisplays.size(), 2u);
    // The older panel is still open under the plain name, so the new one gets a number to keep the
    // names distinct.
    EXPECT_EQ(universe->uiDisplays[1].name, "shipComputer 2");
    // Reads from one given display. textOf would stop at the first match and always report the
    // older panel.
    auto statusOf = [](const uiDisplay& display) {
        for (uiDisplayBase* element : display.elements)
            if (element->name == "status")
                return dynamic_cast<uiBox*>(element)->text;
        return std::string("(missing)");
    };
    EXPECT_EQ(statusOf(universe->uiDisplays[1]), "Landed on Ona");
    // The first click on the panel takes the old copy away; the fresh one stays as it was.
    click("refresh");
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    EXPECT_EQ(universe->uiDisplays[0].name, "shipComputer 2");
    EXPECT_EQ(statusOf(universe->uiDisplays[0]), "Landed on Ona");
    click("close");
    EXPECT_TRUE(universe->uiDisplays.empty());
    // With no panel left the plain name is free again, so no number is added.
    pressE(); // closed: opens under its own name again
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    EXPECT_EQ(universe->uiDisplays[0].name, "shipComputer");
}

TEST_F(ShipComputer, LandedPanelShowsThePlanet)
{
    // Set before the key press, because the panel is filled from the game's state at the moment it
    // opens.
    universe->player->setLanded(0);
    pressE();
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    EXPECT_EQ(textOf("status"), "Landed on Ona");
    EXPECT_EQ(textOf("owner"), "Owner: Free Pilots");
    EXPECT_EQ(textOf("healthLabel"), "Health 80");
    EXPECT_EQ(dynamic_cast<uiBar*>(find("healthBar"))->curVal, 80.0f);
    EXPECT_EQ(textOf("dep1Amount"), "10");
    // The universe text says 2.9 for this deposit; the planet record holds whole numbers, so the
    // panel shows 2.
    EXPECT_EQ(textOf("dep3Amount"), "2");
    EXPECT_EQ(textOf("dep1Stock"), "30");
    EXPECT_EQ(textOf("dep1Drill"), "2");
    // Each visible row is joined as name|price, so a heading shows up with nothing after the bar.
    // The full list has six rows, two headings, three goods and the Scanner, and the Scanner is
    // the one beyond the five shown.
    std::vector<std::string> market;
    for (int r = 1; r <= 5; r++) {
        market.push_back(textOf("row" + std::to_string(r) + "Name") + "|" + textOf("row" + std::to_string(r) + "Price"));
    }
    EXPECT_EQ(market, (std::vector<std::string>{"- Trade goods -|", "Ore|12 cr", "Ice|3.5 cr", "Grain|7 cr",
                                                "- Equipment -|"}));
    EXPECT_NE(find("marketScroll"), nullptr); // six rows, five shown
    // The first deposit is selected when the panel opens. The left number is the stored level, the
    // right one the level the slider would set, so both are 2 before anything is moved.
    EXPECT_EQ(textOf("drillText"), "Ferrite: level 2 -> 2");
    // Every element lies inside the window, below the map panel of the top-right corner and
    // above the frame-time graph along the bottom (3 pixels a millisecond: 16 % of the window
    // is a frame of 50 ms).
    for (uiDisplayBase* element : universe->uiDisplays[0].elements) {
        EXPECT_GE(element->x1, 0.0f) << element->name;
        EXPECT_LE(element->x2, 100.0f) << element->name;
        EXPECT_GE(element->y1, 16.0f) << element->name;
        EXPECT_LE(element->y2, 80.0f) << element->name;
    }
}

TEST_F(ShipComputer, DescriptionsAreWrappedInFull)
{
    const std::string description =
        "A graveyard of hulks stripped by salvage crews, where the beacons of a thousand wrecks still call "
        "for help that never comes; an extraordinarily-long-word-that-no-line-can-hold ends it.";
    // Written straight into the planet's extra data, since none of the planets in the universe
    // text has a description.
    universe->extraPlanetData[0] = {{"description", description}, {"population", "12"}};
    universe->player->setLanded(0);
    pressE();
    std::string joined;
    int lines = 0;
    // The lines are named note1, note2 and so on without a gap, so the first missing name ends the
    // loop.
    for (int i = 1; find("note" + std::to_string(i)); ++i) {
        std::string line = textOf("note" + std::to_string(i));
        EXPECT_LE(line.size(), 34u) << line;
        // The population has its own line among the notes and is kept out of the joined text,
        // which is compared with the description alone.
        if (line.rfind("Population", 0) == 0) {
            EXPECT_EQ(line, "Population: 12");
            continue;
        }
        joined += line + " ";
        ++lines;
    }
    EXPECT_GE(lines, 5);
    // An ellipsis would mean that the text had been cut short to fit.
    EXPECT_EQ(joined.find("..."), std::string::npos);
    // Every character is there, in order (a word too long for a line runs on over the next).
    std::string squeezed, expected;
    // Spaces are left out of both texts: wrapping swallows them at line ends, and the joining
    // above adds one after each line, even in the middle of the long split word.
    for (char c : joined)
        if (c != ' ')
            squeezed += c;
    for (char c : description)
        if (c != ' ')
            expected += c;
    EXPECT_EQ(squeezed, expected);
    // The controls keep their places below it.
    EXPECT_NE(find("apply"), nullptr);
    // Long notes must not push the market out of the panel either.
    EXPECT_NE(find("row1Name"), nullptr);
}

TEST_F(ShipComputer, LongMarketScrolls)
{
    // Cold has seven goods and no equipment, so the list has eight rows with the heading. Five are
    // visible, which leaves three steps of scrolling.
    universe->player->setLanded(2);
    pressE();
    ASSERT_NE(find("marketScroll"), nullptr);
    auto rowsShown = [&] { return textOf("row1Name") + "," + textOf("row5Name") + "," + textOf("row5Price"); };
    EXPECT_EQ(rowsShown(), "- Trade goods -,Good4,4 cr");
    auto* scroll = dynamic_cast<uiScroller*>(find("marketScroll"));
    // The offset from the scroller's centre to a point one unit above its lower edge; y grows
    // upward, so it is negative. It is kept as a number because the scroller may be rebuilt after
    // the first click.
    float bottomArrow = -(scroll->y2 - scroll->y1) / 2 + 1;
    click("marketScroll", 0, bottomArrow);
    EXPECT_EQ(rowsShown(), "Good1,Good5,5 cr");
    click("marketScroll", 0, bottomArrow);
    click("marketScroll", 0, bottomArrow);
    // Three steps down is the end: rows four to eight are visible, Good3 to Good7. The price 7.25
    // is shown with one decimal, as 7.2.
    EXPECT_EQ(rowsShown(), "Good3,Good7,7.2 cr");
    click("marketScroll", 0, bottomArrow); // at the end already
    EXPECT_EQ(rowsShown(), "Good3,Good7,7.2 cr");
    // The negated offset lands one unit below the upper edge, on the opposite arrow, and moves the
    // list back by one row.
    click("marketScroll", 0, -bottomArrow); // the top arrow
    EXPECT_EQ(rowsShown(), "Good2,Good6,6 cr");
}

TEST_F(ShipComputer, ApplyWritesTheDrillLevelAndKeepsExtraData)
{
    universe->player->setLanded(3);
    pressE();
    // Home has 44 of the second element and no drill level in the file, so the text starts at
    // level 0 on both sides.
    click("drillPick"); // the second deposit
    EXPECT_EQ(textOf("drillText"), "Cuprite: level 0 -> 0");
    // Drag the slider's track to 70 %: the track runs inside the two arrows.
    auto* drill = dynamic_cast<uiSlider*>(find("drillSlider"));
    ASSERT_NE(drill, nullptr);
    // The arrows take up arrowWidth at either end, so positions are measured between their inner
    // edges. A point at 70 % of that stretch has to read as 7.
    float start = drill->x1 + drill->arrowWidth, end = drill->x2 - drill->arrowWidth;
    point p{start + 0.7f * (end - start), (drill->y1 + drill->y2) / 2};
    int dt = 16;
    universe->uiDisplays[0].mouseDrag(p, dt, *universe, lua.L);
    frame();
    // Found anew, since the exchange in frame may have replaced the slider that drill points to.
    EXPECT_EQ(dynamic_cast<uiSlider*>(find("drillSlider"))->curVal, 7.0f);
    EXPECT_EQ(dynamic_cast<uiSlider*>(find("drillSlider"))->arrowWidth, 3.0f); // the arrows keep their length
    EXPECT_EQ(textOf("drillText"), "Cuprite: level 0 -> 7");
    // Moving the slider only changes the plan on the panel; the planet keeps its level until Apply
    // is clicked.
    EXPECT_EQ(universe->planetDataList[3].drillLevel2, 0);

    click("apply");
    EXPECT_EQ(universe->planetDataList[3].drillLevel2, 7);
    EXPECT_EQ(universe->planetDataList[3].element2, 44); // nothing else written
    EXPECT_EQ(textOf("stored"), "Stored: level 7");
    EXPECT_EQ(textOf("dep2Drill"), "7");
    std::map<std::string, std::string> extra;
    for (const luaStringPair& pair : universe->extraPlanetData[3]) {
        extra[pair.key] = pair.value;
    }
    // setPlanetData replaces a planet's extra data with the keys it is given. mood and founded can
    // only survive because the script passes them along with the new level. The map sorts by key,
    // so the stored order does not matter.
    EXPECT_EQ(extra, (std::map<std::string, std::string>{{"drillLevel2", "7"}, {"founded", "2201"}, {"mood", "calm"}}));
}

TEST_F(ShipComputer, LockToggleAndCloseDropsTheDisplay)
{
    pressE();
    // The click goes through the script, which switches the player's keys and answers with the
    // button's new label. Both are checked, so a label that drifts from the real state is noticed.
    click("lockKeys");
    EXPECT_FALSE(universe->player->keysOn);
    EXPECT_EQ(textOf("lockKeys"), "Keys locked");
    click("lockKeys");
    EXPECT_TRUE(universe->player->keysOn);
    EXPECT_EQ(textOf("lockKeys"), "Lock keys");

    // Landing while the panel is open shows on the next exchange.
    universe->player->setLanded(0);
    // The landing alone does not alter an open panel; the click starts an exchange, and the
    // script's answer brings the new status.
    click("refresh");
    EXPECT_EQ(textOf("status"), "Landed on Ona");

    click("close");
    EXPECT_TRUE(universe->uiDisplays.empty());
    pressE(); // opens again once closed
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    EXPECT_EQ(textOf("status"), "Landed on Ona");

    // Close gives back the keys that Lock took.
    click("lockKeys");
    ASSERT_FALSE(universe->player->keysOn);
    // Without this release the player would be left with dead keys and no panel on which to unlock
    // them.
    click("close");
    EXPECT_TRUE(universe->uiDisplays.empty());
    EXPECT_TRUE(universe->player->keysOn);
}

TEST_F(ShipComputer, OpensAgainAfterALoadDroppedIt)
{
    pressE();
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    // A game saved with the keys locked: the load drops every display and replaces the
    // universe root and the player, whose keys are locked.
    click("lockKeys");
    ASSERT_FALSE(universe->player->keysOn);
    captureStdout([&] {
        // Saved while the keys are locked, so the lock is part of the stored game.
        universe->saveGame("1");
        universe->loadGame("1", lua.L);
    });
    // The script is not told that its panel is gone. The next key press must still open one, under
    // the plain name and not as a second copy.
    ASSERT_TRUE(universe->uiDisplays.empty());
    pressE();
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    EXPECT_EQ(universe->uiDisplays[0].name, "shipComputer");
    EXPECT_EQ(textOf("status"), "Flying");
    // The Lock button shows what the keys really do.
    EXPECT_EQ(textOf("lockKeys"), "Lock keys");
    // The lock from the saved game must not remain once the new panel is open, so the label and
    // the real state both say the keys are free.
    EXPECT_TRUE(universe->player->keysOn);
}

// Draws the panel as the main loop does and looks at the screen; with
// QUONZEL_UI_SHOT set, the frame is also written there as a PPM picture.
TEST_F(ShipComputer, PanelDrawsOnTheRightOfTheScreen)
{
    universe->player->setLanded(0);
    pressE();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Both axes run from 0 to 100, the same scale in which the elements keep their corners, so x =
    // 50 is the middle of the window.
    gluOrtho2D(0, 100, 0, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A black background means that each bright pixel counted below was drawn by the panel.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    frame();
    // Waits until all drawing is done before the pixels are read.
    glFinish();
    std::vector<unsigned char> rgb(1280 * 1024 * 3);
    // Rows are read without padding, to match the buffer of 1280 * 3 bytes a row and the index
    // arithmetic in lit.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame was drawn but never swapped to the front, so it is still in the back buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1280, 1024, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // Counts the bright pixels in the columns from x0 up to but not including x1, over the full
    // height. A pixel is bright when its three channels add up to more than 120 of 765, so very
    // dark shades do not count.
    auto lit = [&](int x0, int x1) {
        int count = 0;
        for (int y = 0; y < 1024; y++) {
            for (int x = x0; x < x1; x++) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * 1280 + x) * 3];
                count += p[0] + p[1] + p[2] > 120 ? 1 : 0;
            }
        }
        return count;
    };
    // Column 740 of 1280 is about 58 % of the width; nothing of the panel may be drawn to the left
    // of it.
    EXPECT_EQ(lit(0, 740), 0);        // the flight view stays clear
    EXPECT_GT(lit(750, 1270), 20000); // frame, texts, bars and buttons
    // getenv returns null when the variable is not set, and then no picture is written.
    if (const char* shot = std::getenv("QUONZEL_UI_SHOT")) {
        std::string header = "P6\n1280 1024\n255\n";
        std::string image;
        // OpenGL delivers the bottom row first, while a PPM picture starts with the top row, so
        // the rows are appended in reverse.
        for (int y = 1023; y >= 0; y--) {
            image.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * 1280 * 3]), 1280 * 3);
        }
        testsupport::writeFile(shot, header + image);
    }
}

} // namespace
