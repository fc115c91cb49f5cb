// Script-built displays: the creation exchange, the elements and their
// input, import and export, the update exchange, sliders and scrollers, and
// what the elements put on screen.
#include "uiDisplay.h"

#include "font.h"
#include "luaHelpers.h"
#include "scriptState.h"
#include "testSupport.h"
#include "worldState.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

using testsupport::captureStdout;
using testsupport::lines;

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The one font of the test program, built on first use.
std::vector<Font*> fontList()
{
    // One font is built on the first call and kept for the whole run, so repeated calls return the
    // same pointer. The creation test relies on that when it compares an element's font with
    // fontList()[0]. Building it needs a current GL context.
    static Font* font = nullptr;
    if (!font) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // as at start-up: glyph rows are byte-packed
        // The first call can come from inside the capture of event() or update(), whose text some
        // tests compare exactly, so whatever the constructor prints is captured and dropped here.
        captureStdout([] { font = new Font(testsupport::runDir() + "/subatomic.tsoonami.ttf"); });
    }
    return {font};
}

// A universe parsed from the run-time directory's data (no worlds needed
// here) and a Lua state whose script the test gives.
class Displays : public ::testing::Test {
protected:
    // The change of working directory has to come before the Universe is constructed, because its
    // data files are looked up from there, and it lasts until this function returns.
    void SetUp() override
    {
        L = newScriptState();
        testsupport::ScopedWorkDir work(testsupport::runDir());
        captureStdout([&] { universe = std::make_unique<Universe>(); });
    }

    // Releases in the reverse order of SetUp: the displays and their elements go with the universe
    // before the Lua state is closed.
    void TearDown() override
    {
        universe.reset();
        lua_close(L);
    }

    // Runs a chunk and leaves whatever it returns on the Lua stack. Scripts that define functions
    // return nothing, but the import test passes "return {...}" to put a table on top for
    // importVals, and must pop it afterwards. FAIL() only leaves this helper, so the calling test
    // goes on after a broken script.
    void script(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0) {
            // The message is copied before the pop, since Lua may free the string once it is off
            // the stack.
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            FAIL() << message;
        }
    }

    // The e key's event, as the main loop sends it; returns what was printed.
    std::string event()
    {
        // The first value is the event type, which shows up in the output as "Event type 1
        // calling"; all four are passed on to addUI as its arguments.
        std::vector<float> values{1, 6.4f, 9.4f, -94};
        return captureStdout([&] { uiEvent(*universe, values, fontList(), L); });
    }

    // One update exchange of a display; returns what was printed.
    std::string update(uiDisplay& display, bool& keep)
    {
        // The value returned by the display goes to keep: false means that the answers removed its
        // last element and the caller can drop it.
        return captureStdout([&] { keep = display.update(*universe, fontList(), L); });
    }

    // A display of the universe made by hand, holding the given elements.
    uiDisplay& panel(std::initializer_list<std::pair<uiDisplayBase*, const char*>> elements)
    {
        // Elements are handed over as raw pointers from new and keep the order of the list, so
        // elements[0] is the first one given. The returned reference points into uiDisplays, and a
        // later call may move the displays, so a test that makes two panels goes back to indexing.
        universe->uiDisplays.push_back(uiDisplay("panel"));
        for (const auto& element : elements) {
            universe->uiDisplays.back().addDisplay(element.first, element.second);
        }
        return universe->uiDisplays.back();
    }

    // Evaluates an expression and returns it as text. Lua converts only strings and numbers here,
    // so a boolean would come back as "(nil)"; that is why callers wrap booleans in tostring(). A
    // faulty expression returns Lua's error message, which then shows in the failed comparison.
    std::string luaString(const char* expression)
    {
        std::string code = std::string("return ") + expression;
        luaL_dostring(L, code.c_str());
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(nil)";
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = nullptr;
    std::unique_ptr<Universe> universe;
    Universe* u() { return universe.get(); }
};

point at(float x, float y) { return point{x, y}; }

// ---------------------------------------------------------------------------
// Creation exchange

TEST_F(Displays, EmptyEventCallsNothing)
{
    // The script sets a flag rather than raising an error, so a call to addUI would be seen even
    // if its failure were swallowed. With no values there is no event type either, and nothing is
    // printed.
    script("called = false; function addUI() called = true end");
    std::vector<float> none;
    EXPECT_EQ(captureStdout([&] { uiEvent(*universe, none, fontList(), L); }), "");
    EXPECT_EQ(luaString("tostring(called)"), "false");
}

TEST_F(Displays, AnswersWithoutADisplay)
{
    // A null lastLine marks the answer that raises an error, which prints an error line instead of
    // the usual stack dump. The others run without error but yield no display: nil declines, a
    // name alone has no elements, and the last two give no string as the final result.
    struct Case {
        const char* answer;
        const char* lastLine;
    } cases[] = {
        {"return nil", " End of stack dump"},
        {"return 'onlyName'", " End of stack dump"},
        {"return {type = 'box', name = 'b'}, 5", " End of stack dump"},
        {"return", " End of stack dump"},
        {"error('broken')", nullptr},
    };
    for (const Case& c : cases) {
        script(std::string("function addUI(...) ") + c.answer + " end");
        // A value already on the stack stands in for a caller's data. The count of 1 afterwards
        // shows that uiEvent took off exactly what it had put on, whether the script succeeded or
        // failed.
        lua_pushstring(L, "below");
        std::string out = event();
        EXPECT_TRUE(universe->uiDisplays.empty()) << c.answer;
        EXPECT_EQ(lua_gettop(L), 1) << c.answer;
        lua_settop(L, 0);
        std::vector<std::string> printed = lines(out);
        // This line is printed before the script is called, so it comes first even when the call
        // fails.
        EXPECT_EQ(printed[0], "Event type 1 calling");
        if (!c.lastLine) {
            EXPECT_TRUE(contains(out, "Lua event error, ")) << out;
            continue;
        }
        // Only two answers count as an undefined name: a number in the last place and no result at
        // all. A nil answer is a quiet refusal without the message. The bare "return" is compared
        // whole because other answers start with the same word.
        bool rejected = std::string(c.answer).find(", 5") != std::string::npos || std::string(c.answer) == "return";
        EXPECT_EQ(contains(out, "Error, display name undefined in LUA, aborting, LUA stack dump follows"), rejected)
            << c.answer;
        EXPECT_EQ(printed.back(), c.lastLine);
    }
}

TEST_F(Displays, EventValuesReachTheScript)
{
    script("function addUI(...) args = {...} return nil end");
    event();
    EXPECT_EQ(luaString("#args"), "4");
    // The second and third values are formatted to two decimals because 6.4f and 9.4f are not
    // exact once widened to Lua's numbers; 1 and -94 are exact and can be compared directly.
    EXPECT_EQ(luaString("args[1] .. ' ' .. string.format('%.2f %.2f', args[2], args[3]) .. ' ' .. args[4]"),
              "1 6.40 9.40 -94");
}

TEST_F(Displays, ElementsAreBuiltLastAnsweredFirst)
{
    // Results are taken from the top of the Lua stack down. 'Panel', returned last, is read first
    // as the display's name, then the tables from third to first, so elements[0] is the last
    // table. Elements reached by index elsewhere after a creation depend on this reversal.
    script("function addUI(...) return"
           " {type = 'box', name = 'first', x1 = 1, y1 = 1, x2 = 2, y2 = 2, text = 'one'},"
           " {type = 'bar', name = 'second', x1 = 1, y1 = 1, x2 = 2, y2 = 2},"
           " {type = 'text', name = 'third', x1 = 1, y1 = 1, x2 = 2, y2 = 2}, 'Panel' end");
    std::string out = event();
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    uiDisplay& display = universe->uiDisplays[0];
    EXPECT_EQ(display.name, "Panel");
    ASSERT_EQ(display.size(), 3u);
    EXPECT_EQ(display.elements[0]->name, "third");
    EXPECT_EQ(display.elements[1]->name, "second");
    EXPECT_EQ(display.elements[2]->name, "first");
    EXPECT_TRUE(dynamic_cast<uiBox*>(display.elements[0])->textOnly);
    EXPECT_NE(dynamic_cast<uiBar*>(display.elements[1]), nullptr);
    EXPECT_EQ(dynamic_cast<uiBox*>(display.elements[2])->text, "one");
    // Three tables and the name make the four stack entries.
    EXPECT_TRUE(contains(out, "LUA called\nStack dump.  Size: 4\n"));
    EXPECT_TRUE(contains(out, "Set name: Panel\n"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Displays, BadElementTablesAreDroppedAndTheRestBuilt)
{
    // Three of the four entries are unusable: type names are case-sensitive, so 'Button' is
    // unknown, 7 is not a table, and one table has no type. Each costs only itself, and 'ok' is
    // still built.
    script("function addUI(...) return {type = 'Button', name = 'capital'}, 7, {name = 'untyped'},"
           " {type = 'button', name = 'ok', x1 = 1, y1 = 1, x2 = 5, y2 = 5}, 'Panel' end");
    std::string out = event();
    ASSERT_EQ(universe->uiDisplays.size(), 1u);
    ASSERT_EQ(universe->uiDisplays[0].size(), 1u);
    EXPECT_EQ(universe->uiDisplays[0].elements[0]->name, "ok");
    size_t count = 0;
    // Counts the reports by searching again from one character past the previous match. The local
    // variable at hides the helper function of the same name within this loop.
    for (size_t at = out.find("Error, bad LUA UI element number.  Full stack dump follows.\n"); at != std::string::npos;
         at = out.find("Error, bad LUA UI element number.", at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Displays, CreationTablesAreReadWithSoundFallbacks)
{
    // The tables carry values that need correcting: corners given high to low, a font index of 3
    // or -1 for a list of one font, and a state that is out of range or not whole. The slider
    // names no arrowWidth, while the scroller does.
    script("function addUI(...) return"
           " {type = 'button', name = 'reversed', x1 = 9, y1 = 8, x2 = 1, y2 = 2, font = 3, initialState = 7,"
           "  text = 'Go'},"
           " {type = 'button', name = 'down', x1 = 1, y1 = 2, x2 = 9, y2 = 8, font = -1, initialState = 2.7},"
           " {type = 'slider', name = 's', x1 = 10, y1 = 10, x2 = 50, y2 = 14, leftVal = 0, rightVal = 10,"
           "  curVal = 3},"
           " {type = 'scroller', name = 'sc', x1 = 0, y1 = 0, x2 = 5, y2 = 40, arrowWidth = 2, leftVal = 1,"
           "  rightVal = 9, curVal = 4}, 'Panel' end");
    event();
    uiDisplay& display = universe->uiDisplays.at(0);
    ASSERT_EQ(display.size(), 4u);
    auto* scroller = dynamic_cast<uiScroller*>(display.elements[0]);
    auto* slider = dynamic_cast<uiSlider*>(display.elements[1]);
    auto* down = dynamic_cast<uiButton*>(display.elements[2]);
    auto* reversed = dynamic_cast<uiButton*>(display.elements[3]);
    ASSERT_TRUE(scroller && slider && down && reversed);
    EXPECT_EQ(reversed->state, 0); // 7 is no state
    // 2.7 is truncated to 2, the state for down without hover.
    EXPECT_EQ(down->state, 2);
    EXPECT_EQ(reversed->font, fontList()[0]); // index outside the list
    EXPECT_EQ(down->font, fontList()[0]);
    EXPECT_EQ(reversed->text, "Go");
    // Each axis is sorted by itself, so 9,8 to 1,2 becomes 1,2 to 9,8, the same box as the other
    // button.
    EXPECT_EQ(std::vector<float>({reversed->x1, reversed->y1, reversed->x2, reversed->y2}),
              std::vector<float>({down->x1, down->y1, down->x2, down->y2}));
    EXPECT_FALSE(slider->vertical);
    // Without an arrowWidth in the table the arrows are as long as the element is thick: 14 - 10 =
    // 4.
    EXPECT_EQ(slider->arrowWidth, 4.0f);
    EXPECT_EQ(slider->curVal, 3.0f);
    EXPECT_TRUE(scroller->vertical);
    EXPECT_EQ(scroller->arrowWidth, 2.0f);
    // A scroller starts its repeat timer at 0, a slider at -1000, which gives the slider a long
    // wait before a held arrow repeats.
    EXPECT_EQ(scroller->repeatTimer, 0);
    EXPECT_EQ(slider->repeatTimer, -1000);
}

// ---------------------------------------------------------------------------
// Elements

TEST(Elements, MouseOverExcludesEdges)
{
    // Both axes are compared strictly, so a point on the border belongs to no element and two
    // elements that share an edge can never both claim it.
    point low = at(10, 10), high = at(20, 20);
    struct Case {
        point p;
        bool inside;
    } cases[] = {{at(15, 15), true}, {at(10, 15), false}, {at(20, 15), false}, {at(15, 10), false},
                 {at(15, 20), false}, {at(10.01f, 19.99f), true}, {at(25, 15), false}};
    for (Case& c : cases) {
        EXPECT_EQ(mouseOver2(c.p, low, high), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST_F(Displays, ButtonHoverAndClickCycle)
{
    // The state combines two facts: 1 is added while the cursor is over the button and 2 while it
    // is down. Hovering changes the first and a click inside flips the second, giving 0, 1, 3, 2,
    // 3, 1 in this sequence.
    uiButton button(10, 10, 20, 20, nullptr, "", 0);
    point over = at(15, 15), away = at(50, 50), edge = at(10, 15);
    button.handleMouseHover(over);
    EXPECT_EQ(button.state, 1);
    button.handleMouseClick(over, *universe, L);
    EXPECT_EQ(button.state, 3);
    EXPECT_TRUE(button.modified);
    button.handleMouseHover(away);
    EXPECT_EQ(button.state, 2);
    button.handleMouseHover(over);
    EXPECT_EQ(button.state, 3);
    button.handleMouseClick(over, *universe, L);
    EXPECT_EQ(button.state, 1);
    // Cleared by hand, as an update exchange would do, so that the next two clicks can show they
    // leave both the state and the flag alone.
    button.modified = false;
    button.handleMouseClick(edge, *universe, L);
    button.handleMouseClick(away, *universe, L);
    EXPECT_EQ(button.state, 1);
    EXPECT_FALSE(button.modified);
}

TEST_F(Displays, ImportsAndExports)
{
    // An exported list begins with the type number: 1 button, 2 slider, 3 bar, 4 scroller, 5 box.
    // A text-only label also exports 5. The button's state is exported without its hover part, so
    // state 1 goes out as 0. The bar's corners 5,6 and 1,2 come out sorted, and the slider's arrow
    // length of 0 has become its thickness, 4.
    uiButton button(1, 2, 3, 4, nullptr, "Go", 1);
    uiBar bar(5, 6, 1, 2, 0, 10, 4);
    uiBox box(1, 1, 2, 2, "label", nullptr, false);
    uiBox label(1, 1, 2, 2, "words", nullptr, true);
    uiSlider slider(10, 10, 50, 14, 0, 0, 10, 2);
    uiScroller scroller(0, 0, 5, 40, 2, 1, 9, 4);
    struct Case {
        uiDisplayBase* element;
        std::vector<float> floats;
        std::vector<std::string> strings;
    } cases[] = {
        {&button, {1, 0, 1, 2, 3, 4}, {"Go"}},
        {&bar, {3, 1, 2, 5, 6, 0, 10, 4}, {}},
        {&box, {5, 1, 1, 2, 2}, {"label"}},
        {&label, {5, 1, 1, 2, 2}, {"words"}},
        {&slider, {2, 10, 10, 50, 14, 4, 0, 10, 2}, {}},
        {&scroller, {4, 0, 0, 5, 40, 2, 1, 9, 4}, {}},
    };
    for (Case& c : cases) {
        std::vector<float> floats;
        std::vector<std::string> strings;
        c.element->exportVals(floats, strings);
        EXPECT_EQ(floats, c.floats) << c.floats[0];
        EXPECT_EQ(strings, c.strings) << c.floats[0];
    }

    // Imports read every key; a missing one reads as 0 or the empty text.
    script("return {x1 = 30, y1 = 40, x2 = 20, y2 = 10, state = 1, text = 'New', leftVal = 2, rightVal = 4,"
           " curVal = 3, arrowWidth = 1}");
    point over = at(2, 3);
    button.handleMouseHover(over);
    EXPECT_EQ(button.state, 1);
    button.importVals(L);
    // The script's 0 or 1 means up or down, so 1 is stored as 2.
    EXPECT_EQ(button.state, 2); // down; the hover variant returns with the next hover pass
    EXPECT_EQ(std::vector<float>({button.x1, button.y1, button.x2, button.y2}),
              std::vector<float>({20, 10, 30, 40}));
    EXPECT_EQ(button.text, "New");
    bar.importVals(L);
    EXPECT_EQ(bar.curVal, 3.0f);
    slider.importVals(L);
    EXPECT_EQ(slider.arrowWidth, 1.0f);
    // The new box is 10 wide and 30 high, a shape that would be upright if the slider were
    // constructed with it.
    EXPECT_FALSE(slider.vertical); // an import does not judge the orientation again
    lua_pop(L, 1);
    // An absent state and a boolean one both read as 0, so a script must send a number to keep a
    // button down. Text and corners left out of the table are likewise overwritten, not kept.
    for (const char* answer : {"return {state = 0}", "return {}", "return {state = true}"}) {
        script(answer);
        button.importVals(L);
        EXPECT_EQ(button.state, 0) << answer;
        EXPECT_EQ(button.text, "");
        EXPECT_EQ(button.x2, 0.0f);
        lua_pop(L, 1);
    }
}

TEST(Elements, BoxCommands)
{
    uiBox box(5, 5, 6, 6, "old", nullptr, false);
    // The first number of a command selects it: 0 sets the colour from three floats, 1 moves the
    // box to four corner values, 2 takes the first string as the text.
    std::vector<float> move{1, 9, 9, 1, 1};
    std::vector<std::string> none;
    // The printed x1 is the sorted one: 9 was sent, but 1 is the lower of the two x values.
    EXPECT_EQ(captureStdout([&] { box.modify(move, none); }), "Box mod hit\nx1 1\n");
    EXPECT_EQ(std::vector<float>({box.x1, box.y1, box.x2, box.y2}), std::vector<float>({1, 1, 9, 9}));
    std::vector<float> colour{0, 0.1f, 0.2f, 0.3f};
    captureStdout([&] { box.modify(colour, none); });
    EXPECT_EQ(box.colour[2], 0.3f);
    std::vector<float> retext{2};
    std::vector<std::string> words{"new"};
    captureStdout([&] { box.modify(retext, words); });
    EXPECT_EQ(box.text, "new");
    // A command that is too short, or comes without its string, prints its heading and changes
    // nothing; the checks below find the earlier corner and text intact.
    std::vector<float> shortMove{1, 2, 3};
    std::vector<float> empty;
    EXPECT_EQ(captureStdout([&] {
                  box.modify(shortMove, none);
                  box.modify(empty, none);
                  box.modify(retext, none);
              }),
              "Box mod hit\nBox mod hit\nBox mod hit\n");
    EXPECT_EQ(box.x2, 9.0f);
    EXPECT_EQ(box.text, "new");
}

// ---------------------------------------------------------------------------
// Update exchange

TEST_F(Displays, UntouchedDisplayNeverCallsTheScript)
{
    script("calls = 0; function updateUI() calls = calls + 1 end");
    // No element is marked as modified, so the exchange ends after its first line. An empty
    // display takes the same way out and still returns true: only deleting the last element in an
    // answer makes update return false.
    uiDisplay& display = panel({{new uiButton(1, 1, 5, 5, nullptr, "", 0), "b"}});
    bool keep = false;
    EXPECT_EQ(update(display, keep), "Top of uiDisplay update\n");
    EXPECT_TRUE(keep);
    uiDisplay empty("empty");
    EXPECT_EQ(captureStdout([&] { keep = empty.update(*universe, fontList(), L); }), "Top of uiDisplay update\n");
    EXPECT_TRUE(keep);
    EXPECT_EQ(luaString("calls"), "0");
}

TEST_F(Displays, ReportsCarryEveryElementAndOnlyTheClickedOneIsModified)
{
    // Keeps the arguments in a global for later inspection. The count comes from select, which
    // also counts nil arguments, unlike the length of the table.
    script("function updateUI(name, ...) got = {name = name, n = select('#', ...), ...} end");
    uiDisplay& display = panel({{new uiButton(1, 1, 5, 5, nullptr, "A", 0), "a"},
                                {new uiButton(10, 1, 15, 5, nullptr, "B", 0), "b"},
                                {new uiSlider(20, 1, 40, 3, 0, 0, 10, 5), "s"}});
    // The point is inside the second button alone. Its click flag triggers the call, yet all three
    // elements are reported, with modified true for just that one.
    point onB = at(12, 3);
    display.mouseClick(onB, *universe, L);
    bool keep = false;
    std::string out = update(display, keep);
    EXPECT_TRUE(keep);
    EXPECT_EQ(luaString("got.name .. ' ' .. got.n"), "panel 3");
    EXPECT_EQ(luaString("tostring(got[1].modified) .. tostring(got[2].modified) .. tostring(got[3].modified)"),
              "falsetruefalse");
    // Read in pieces this is name b, state 1 for down, text B, x1 10 and y2 5.
    EXPECT_EQ(luaString("got[2].name .. got[2].state .. got[2].text .. got[2].x1 .. got[2].y2"), "b1B105");
    EXPECT_EQ(luaString("got[3].curVal .. ' ' .. got[3].arrowWidth .. ' ' .. got[3].x2"), "5 2 40");
    std::vector<std::string> printed = lines(out);
    EXPECT_EQ(printed[0], "Top of uiDisplay update");
    EXPECT_EQ(printed[1], "i:0, type1");
    EXPECT_EQ(printed[3], "i:2, type2");
    EXPECT_EQ(printed[4], "Exports done");
    // The five entries are the function, the display's name and three tables; numArgs is 4 because
    // the function itself is not an argument.
    EXPECT_EQ(printed[5], "Stack dump.  Size: 5");
    EXPECT_EQ(printed[6], "function . `panel' . Table a . Table b . Table s . ");
    EXPECT_EQ(printed[8], "numArgs 4");
    EXPECT_EQ(printed[9], "pcall done, top of uidisplay organization");
    // The flags are cleared by the exchange, so one click leads to one call and not to one per
    // frame.
    for (uiDisplayBase* element : display.elements) {
        EXPECT_FALSE(element->modified);
    }
    // The next frame, nothing changed: no call.
    EXPECT_EQ(update(display, keep), "Top of uiDisplay update\n");
}

TEST_F(Displays, AnswersDeleteImportAndAdd)
{
    // Only the number 1 deletes; true and 2 are ignored and the rest of the table is imported. The
    // new flag follows Lua's truth rule, so 0 counts as set and false does not. A new element is
    // appended, and its table is also applied to elements already bearing that name, which is why
    // the first "a" moves to x1 = 2. With x1 = 5 alone, x2 reads as 0 and sorting makes x1 0.
    struct Case {
        const char* answer;
        size_t elementsAfter;
        float x1After; // of the element named "a", -1 when it is gone
        bool keep;
    } cases[] = {
        {"{name = 'a', delete = 1}", 0, -1, false},
        {"{name = 'a', delete = true, x1 = 7, y1 = 7, x2 = 8, y2 = 8}", 1, 7, true},
        {"{name = 'a', delete = 2, x1 = 6, y1 = 7, x2 = 8, y2 = 8}", 1, 6, true},
        {"{name = 'a', x1 = 5}", 1, 0, true}, // missing corners import as 0
        {"{name = 'nobody', x1 = 5}", 1, 1, true},
        {"{name = 'extra', new = 0, type = 'box', x1 = 1, y1 = 1, x2 = 3, y2 = 3}", 2, 1, true},
        {"{name = 'a', new = true, type = 'text', x1 = 2, y1 = 2, x2 = 3, y2 = 3}", 2, 2, true},
        {"{name = 'a', new = false, delete = 1}", 0, -1, false},
    };
    for (const Case& c : cases) {
        universe->uiDisplays.clear();
        uiDisplay& display = panel({{new uiButton(1, 1, 5, 5, nullptr, "", 0), "a"}});
        // Marked by hand, because without a modified element the script would not be asked at all.
        display.elements[0]->modified = true;
        script(std::string("function updateUI() return ") + c.answer + " end");
        bool keep = true;
        std::string out = update(display, keep);
        EXPECT_EQ(keep, c.keep) << c.answer;
        EXPECT_EQ(display.size(), c.elementsAfter) << c.answer;
        if (c.x1After >= 0) {
            ASSERT_FALSE(display.elements.empty());
            EXPECT_EQ(display.elements[0]->name, "a");
            EXPECT_EQ(display.elements[0]->x1, c.x1After) << c.answer;
        }
        EXPECT_EQ(lua_gettop(L), 0) << c.answer;
        // Clears the elements here, before the next round discards the display that holds them.
        display.clear();
    }
}

TEST_F(Displays, OneAnswerMovesEveryElementOfThatName)
{
    uiDisplay& display = panel({{new uiBox(1, 1, 2, 2, "", nullptr, false), "twin"},
                                {new uiBox(3, 3, 4, 4, "", nullptr, false), "twin"},
                                {new uiBox(5, 5, 6, 6, "", nullptr, false), "other"}});
    // The changed element only triggers the call. Answers are matched by name over the whole
    // display, so the unchanged twins are the ones that move.
    display.elements[2]->modified = true;
    script("function updateUI() return {name = 'twin', x1 = 50, y1 = 50, x2 = 60, y2 = 60, text = 'both'} end");
    bool keep;
    std::string out = update(display, keep);
    EXPECT_EQ(display.elements[0]->x1, 50.0f);
    EXPECT_EQ(display.elements[1]->x1, 50.0f);
    EXPECT_EQ(display.elements[2]->x1, 5.0f);
    EXPECT_TRUE(contains(out, "Table match twin\nTable match twin\n"));
}

TEST_F(Displays, NonTableResultsAreReportedLastFirst)
{
    uiDisplay& display = panel({{new uiBox(1, 1, 2, 2, "", nullptr, false), "a"},
                                {new uiBox(1, 1, 2, 2, "", nullptr, false), "b"}});
    display.elements[0]->modified = true;
    // Answers are handled from the top of the stack, last result first: the string is reported,
    // then b is deleted, then a. The bad entry does not stop the others, and with both elements
    // gone the display asks to be dropped.
    script("function updateUI() return {name = 'a', delete = 1}, {name = 'b', delete = 1}, 'oops' end");
    bool keep = true;
    std::string out = update(display, keep);
    EXPECT_FALSE(keep);
    size_t error = out.find("Error in uidisplay, update function: LUA script returned non-table type: string\n");
    size_t deleteB = out.find("Deleting b\n");
    size_t deleteA = out.find("Deleting a\n");
    ASSERT_NE(error, std::string::npos);
    EXPECT_LT(error, deleteB);
    EXPECT_LT(deleteB, deleteA);
}

TEST_F(Displays, FailingUpdateIsReportedOncePerChange)
{
    uiDisplay& display = panel({{new uiButton(1, 1, 5, 5, nullptr, "", 0), "a"}});
    display.elements[0]->modified = true;
    // The modified flag is cleared even though the call fails, so the second update is silent. The
    // error is therefore not printed on each frame, and the change is not sent again until
    // something else modifies the element. A failure also keeps the display.
    script("function updateUI() error('bad update') end");
    bool keep = false;
    std::string out = update(display, keep);
    EXPECT_TRUE(contains(out, "LUA encountered an error in uiDisplay update function: "));
    EXPECT_TRUE(contains(out, "bad update"));
    EXPECT_TRUE(keep);
    EXPECT_EQ(update(display, keep), "Top of uiDisplay update\n");
    EXPECT_EQ(lua_gettop(L), 0);
}

// An element whose export is whatever the test says, for the reporting rules.
class fixedExport : public uiBox {
public:
    fixedExport(std::vector<float> f, std::vector<std::string> s)
        : uiBox(0, 0, 1, 1, "", nullptr, false), floats(std::move(f)), strings(std::move(s))
    {
    }
    // Replaces both outputs completely. The reporting code goes by the type number in the first
    // float, so this one box can pass for any kind of element.
    void exportVals(std::vector<float>& outFloats, std::vector<std::string>& outStrings) override
    {
        outFloats = floats;
        outStrings = strings;
    }
    std::vector<float> floats;
    std::vector<std::string> strings;
};

TEST_F(Displays, ShortOrStrangeExportsAreLeftOut)
{
    // The least each type needs, counting the type number: button 6 floats, slider and scroller 9,
    // bar 8, box and text 5; button, box and text also need a string. The rejected rows fall short
    // of these, apart from 9.5, which is no type.
    struct Case {
        std::vector<float> floats;
        std::vector<std::string> strings;
        const char* message; // null: reported
    } cases[] = {
        {{}, {}, "Error, no floats returned from exportVals call, failed element export"},
        {{1, 0, 1, 1, 2, 2}, {}, "Error, not enough strings in button"},
        {{1, 0, 1, 1, 2}, {"t"}, "Error, not enough floats in button"},
        {{2, 1, 1, 2, 2, 1, 0, 1}, {}, "Error, not enough floats in slider"},
        {{3, 1, 1, 2, 2, 0, 1}, {}, "Error, not enough floats in bar"},
        {{4, 1, 1, 2, 2}, {}, "Error, not enough floats in scroller"},
        {{5, 1, 1, 2, 2}, {}, "Error, not enough strings in box"},
        {{6, 1, 1, 2}, {"t"}, "Error, not enough floats in text"},
        {{9.5f}, {}, "Error, bad element number type9.5"},
        {{6, 1, 1, 2, 2}, {"t"}, nullptr},
        {{4, 1, 1, 2, 2, 1, 0, 5, 2}, {}, nullptr},
    };
    script("function updateUI(name, ...) count = select('#', ...) end");
    for (const Case& c : cases) {
        universe->uiDisplays.clear();
        uiDisplay& display = panel({{new fixedExport(c.floats, c.strings), "x"}});
        display.elements[0]->modified = true;
        bool keep;
        std::string out = update(display, keep);
        if (c.message) {
            EXPECT_TRUE(contains(out, std::string(c.message) + "\n")) << c.message << "\n" << out;
            // The script is still called when the only element is left out: it gets the display's
            // name and no tables, hence 0 and not nil.
            EXPECT_EQ(luaString("count"), "0") << c.message;
        } else {
            EXPECT_EQ(luaString("count"), "1");
        }
        display.clear();
    }
}

TEST_F(Displays, DisplayExportAndModifyHandEachElementItsOwnPair)
{
    uiDisplay& display = panel({{new uiBox(1, 1, 2, 2, "first", nullptr, false), "a"},
                                {new uiBar(1, 1, 2, 2, 0, 1, 1), "b"}});
    std::vector<std::vector<float>> floats;
    std::vector<std::vector<std::string>> strings;
    EXPECT_EQ(captureStdout([&] { display.exportVals(floats, strings); }), "Size:2\n");
    // The display's name is put in front of each element's own strings, so a bar, which has none,
    // still gets one entry.
    EXPECT_EQ(strings[0], (std::vector<std::string>{"panel", "first"}));
    EXPECT_EQ(strings[1], (std::vector<std::string>{"panel"}));
    EXPECT_EQ(floats[1].front(), 3.0f);
    // There is one command list for two elements. The caller's vector is extended to the number of
    // elements, so the bar gets an empty command and the size checked below is 2.
    std::vector<std::vector<float>> commands{{2}};
    std::vector<std::vector<std::string>> texts{{"second"}};
    captureStdout([&] { display.modify(commands, texts); });
    EXPECT_EQ(dynamic_cast<uiBox*>(display.elements[0])->text, "second");
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(Displays, ClicksReachEveryDisplayInOrder)
{
    uiDisplay& first = panel({{new uiButton(1, 1, 9, 9, nullptr, "", 0), "a"}});
    (void)first;
    // Buttons a and b overlap at 5,5 while c is elsewhere. A click is not used up by the first
    // display that takes it, so both overlapping buttons change.
    panel({{new uiButton(2, 2, 8, 8, nullptr, "", 0), "b"}, {new uiButton(50, 50, 60, 60, nullptr, "", 0), "c"}});
    point p = at(5, 5);
    for (uiDisplay& display : universe->uiDisplays) {
        display.mouseClick(p, *universe, L);
    }
    EXPECT_TRUE(universe->uiDisplays[0].elements[0]->modified);
    EXPECT_TRUE(universe->uiDisplays[1].elements[0]->modified);
    EXPECT_FALSE(universe->uiDisplays[1].elements[1]->modified);
}

// ---------------------------------------------------------------------------
// Sliders and scrollers

TEST_F(Displays, SliderGeometryAndArrowClicks)
{
    // The element splits along x into the near arrow 10 to 14, the track 14 to 46 and the far
    // arrow 46 to 50.
    uiSlider slider(10, 10, 50, 14, 0, 0, 10, 0);
    EXPECT_FALSE(slider.vertical);
    EXPECT_EQ(slider.arrowWidth, 4.0f);
    point nearArrow = at(12, 12), farArrow = at(48, 12), track = at(30, 12);
    slider.handleMouseClick(nearArrow, *universe, L);
    // The value is already at its low end and stays there, but the arrow click still marks the
    // slider as modified.
    EXPECT_EQ(slider.curVal, 0.0f);
    EXPECT_TRUE(slider.modified);
    slider.modified = false;
    slider.handleMouseClick(farArrow, *universe, L);
    EXPECT_EQ(slider.curVal, 1.0f);
    EXPECT_TRUE(slider.modified);
    slider.modified = false;
    slider.handleMouseClick(track, *universe, L); // the drag pass sets the value, not the click
    EXPECT_EQ(slider.curVal, 1.0f);
    EXPECT_FALSE(slider.modified);

    uiScroller scroller(10, 10, 50, 14, 0, 0, 10, 0);
    scroller.handleMouseClick(track, *universe, L);
    // Unlike the slider, a scroller is marked by a click on its track. Its value still waits for
    // the drag: (30 - 14) / 32 of the range 0 to 10 is 5.
    EXPECT_TRUE(scroller.modified);
    EXPECT_EQ(scroller.curVal, 0.0f);
    int dt = 16;
    scroller.handleMouseDrag(track, dt, *universe, L);
    EXPECT_FLOAT_EQ(scroller.curVal, 5.0f);
}

TEST_F(Displays, HeldArrowRepeatsAfterADelay)
{
    uiSlider slider(10, 10, 50, 14, 0, 0, 100, 0);
    point farArrow = at(48, 12);
    int dt = 17; // 60 frames a second
    std::vector<int> stepFrames;
    float last = slider.curVal;
    for (int frame = 1; frame <= 120; frame++) {
        // The button is pressed once and then held, so there is one click, followed by a drag pass
        // and a draw on each frame.
        if (frame == 1) {
            slider.handleMouseClick(farArrow, *universe, L);
        }
        slider.handleMouseDrag(farArrow, dt, *universe, L);
        // Drawing is part of the timing: a draw with no drag pass since the last one ends the hold
        // and puts the timer back to -1000.
        slider.draw();
        if (slider.curVal != last) {
            stepFrames.push_back(frame);
            last = slider.curVal;
        }
    }
    // The press steps at once; -1000 + 73 * 18 first passes 300 (about 1.2 s),
    // then every 17 frames (306 ms).
    EXPECT_EQ(stepFrames, (std::vector<int>{1, 73, 90, 107}));
    EXPECT_EQ(slider.curVal, 4.0f);

    // A frame without the button resets the wait.
    slider.draw();
    EXPECT_EQ(slider.repeatTimer, -1000);
    EXPECT_FALSE(slider.repeatHeld);
}

TEST_F(Displays, DragAcrossTheTrack)
{
    struct Case {
        float x;
        float low;
        float high;
    } cases[] = {
        {14.01f, 0.0f, 0.01f},  // just inside the near edge
        {30.0f, 5.0f, 5.0f},    // the middle
        {45.99f, 9.99f, 10.0f}, // just inside the far edge
    };
    for (const Case& c : cases) {
        // The track runs from 14 to 46, so a cursor at 14.01 gives 0.01 / 32 * 10, about 0.003,
        // and 45.99 gives about 9.997. The bounds in the table leave room for float rounding.
        uiSlider slider(10, 10, 50, 14, 0, 0, 10, 3);
        point outside = at(60, 12), cursor = at(c.x, 12);
        int dt = 16;
        slider.handleMouseDrag(outside, dt, *universe, L); // pressed outside: nothing yet
        EXPECT_EQ(slider.curVal, 3.0f);
        // The drag began outside the element but takes effect once the cursor is on the track; no
        // earlier click on the slider is needed.
        slider.handleMouseDrag(cursor, dt, *universe, L);
        EXPECT_GT(slider.curVal, c.low - 1e-4f) << c.x;
        EXPECT_LE(slider.curVal, c.high + 1e-4f) << c.x;
        EXPECT_TRUE(slider.modified);
    }
    // Exactly on an inner arrow edge nothing changes.
    uiSlider slider(10, 10, 50, 14, 0, 0, 10, 3);
    point edge = at(14, 12);
    int dt = 16;
    slider.handleMouseDrag(edge, dt, *universe, L);
    EXPECT_EQ(slider.curVal, 3.0f);
    EXPECT_FALSE(slider.modified);
}

TEST_F(Displays, UprightElementsWorkAlongY)
{
    struct Case {
        // The orientation depends on the corners as given, before sorting. An element lies flat
        // when x2 - x1 is greater than y2 - y1: 40 against 4 does, while 10 against 10 and -40
        // against 4 do not.
        float x1, y1, x2, y2;
        bool vertical;
    } shapes[] = {{0, 0, 10, 10, true}, {50, 10, 10, 14, true}, {10, 10, 50, 14, false}, {10, 10, 14, 50, true}};
    for (const Case& c : shapes) {
        EXPECT_EQ(uiSlider(c.x1, c.y1, c.x2, c.y2, 0, 0, 1, 0).vertical, c.vertical) << c.x1 << "," << c.x2;
        EXPECT_EQ(uiScroller(c.x1, c.y1, c.x2, c.y2, 0, 0, 1, 0).vertical, c.vertical);
    }
    // Right to left: the arrows still get the element's thickness, never a negative length.
    EXPECT_EQ(uiSlider(50, 10, 10, 14, 0, 0, 1, 0).arrowWidth, 40.0f);

    // Both upright elements map the cursor along y, their low end at the bottom.
    uiSlider slider(10, 10, 14, 50, 0, 0, 10, 3);
    uiScroller scroller(10, 10, 14, 50, 0, 0, 10, 3);
    EXPECT_EQ(slider.arrowWidth, 4.0f);
    int dt = 16;
    for (uiDisplayBase* element : std::vector<uiDisplayBase*>{&slider, &scroller}) {
        point middle = at(12, 30), nearArrow = at(12, 12), farArrow = at(12, 48);
        // The drag sets (30 - 14) / 32 * 10 = 5, the near arrow takes it to 4 and two clicks on
        // the far arrow to 6. Starting from 3, the result also shows that the drag came first.
        element->handleMouseDrag(middle, dt, *universe, L);
        element->handleMouseClick(nearArrow, *universe, L);
        element->handleMouseClick(farArrow, *universe, L);
        element->handleMouseClick(farArrow, *universe, L);
    }
    EXPECT_FLOAT_EQ(slider.curVal, 6.0f);
    EXPECT_FLOAT_EQ(scroller.curVal, 6.0f);
}

TEST_F(Displays, EqualEndsOrNoTrackLeaveTheValueAlone)
{
    // The cursor is well inside this track, but both ends are 5, so no position can mean another
    // value and the slider is not even marked.
    uiSlider flat(10, 10, 50, 14, 0, 5, 5, 5);
    uiScroller cramped(10, 10, 18, 14, 4, 0, 10, 3); // 2 arrows fill it: no track
    point middle = at(30, 12), inCramped = at(14, 12);
    int dt = 16;
    flat.handleMouseDrag(middle, dt, *universe, L);
    cramped.handleMouseDrag(inCramped, dt, *universe, L);
    EXPECT_EQ(flat.curVal, 5.0f);
    EXPECT_FALSE(flat.modified);
    EXPECT_EQ(cramped.curVal, 3.0f);
}

// ---------------------------------------------------------------------------
// What the elements draw

// Counts pixels of the back buffer in a window-pixel rectangle that match a test.
template <class Test> int countPixels(int x0, int y0, int x1, int y1, Test test)
{
    int width = x1 - x0, height = y1 - y0;
    std::vector<unsigned char> rgb(static_cast<size_t>(width * height * 3));
    // Rows must be packed without padding to fit the buffer. At the default alignment of 4 a row
    // of 30 pixels, 90 bytes, would take up 92, shifting the colours and writing past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The tests never swap buffers, so the picture is still in the back buffer. Coordinates count
    // from the lower left, and x1 and y1 themselves are excluded.
    glReadBuffer(GL_BACK);
    glReadPixels(x0, y0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int count = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        count += test(rgb[i], rgb[i + 1], rgb[i + 2]) ? 1 : 0;
    }
    return count;
}

// The limits leave room for rounding, and no pixel can pass both this test and isGrey, since green
// cannot be under 60 and over 150.
bool isRed(int r, int g, int b) { return r > 200 && g < 60 && b < 60; }
bool isGrey(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

// The display projection of the main loop: 0..100 over the window.
void uiProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 100, 0, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Blending may still be on from other drawing; without it the pixels hold the elements' plain
    // colours, which the colour tests expect.
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST(Drawing, BarsFillToTheirValue)
{
    // At half value the red ends at 30 units, pixel 384: the sample at 300 to 330 is inside it and
    // the one at 600 to 645 is not.
    struct Case {
        float left, right, cur;
        bool redAtMiddle;
        bool redNearRight;
    } cases[] = {
        {0, 10, 5, true, false},
        {0, 10, 10, true, true},
        {0, 10, 0, false, false},
        {5, 5, 5, false, false}, // equal ends: outline only
    };
    for (const Case& c : cases) {
        uiProjection();
        // The box spans window pixels 128..640 across and 102..205 up.
        uiBar bar(10, 10, 50, 20, c.left, c.right, c.cur);
        bar.draw();
        glFinish();
        int middleRed = countPixels(300, 100, 330, 210, isRed);
        int rightRed = countPixels(600, 100, 645, 210, isRed);
        EXPECT_EQ(middleRed > 0, c.redAtMiddle) << c.cur;
        EXPECT_EQ(rightRed > 0, c.redNearRight) << c.cur;
        // The grey outline shows wherever the red strip does not cover it.
        bool full = c.left != c.right && c.cur == c.right;
        // The ends must differ for a bar to count as full; otherwise the last case, where the
        // value equals its right end, would be expected to show no outline.
        EXPECT_EQ(countPixels(120, 100, 650, 210, isGrey) > 0, !full);
    }
}

TEST(Drawing, TextLabelHasNoOutline)
{
    uiProjection();
    // Both texts are empty, so an outline is all that could appear. The areas counted extend a
    // little beyond each box, 128 to 384 and 768 to 1024 across, to include its border.
    uiBox box(10, 10, 30, 20, "", nullptr, false);
    uiBox label(60, 10, 80, 20, "", nullptr, true);
    box.draw();
    label.draw();
    glFinish();
    EXPECT_GT(countPixels(120, 95, 390, 210, isGrey), 0);
    EXPECT_EQ(countPixels(760, 95, 1030, 210, isGrey), 0);
}

TEST(Drawing, UprightSliderFillsFromTheBottom)
{
    uiProjection();
    uiSlider slider(40, 10, 44, 90, 0, 0, 10, 5);
    slider.draw();
    glFinish();
    // Filled from y = 14 (bottom arrow) to the middle, empty above.
    EXPECT_GT(countPixels(500, 150, 570, 500, isRed), 0);
    // The track ends at y = 86, about pixel 880, and its middle is pixel 512. Both samples keep
    // clear of that boundary, so a row of rounding does not matter.
    EXPECT_EQ(countPixels(500, 560, 570, 880, isRed), 0);
}

} // namespace
