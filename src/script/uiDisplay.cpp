// Displays: drawing and input routing to their elements, the creation
// exchange with the script's "addUI" and the update exchange with its
// "updateUI". Neither exchange lets a Lua error escape: each runs as one
// protected part (the script's call inside it under its budget), reads the
// answers through raw lookups that run no metamethod, and keeps no C++ object
// alive across a Lua call that could raise.
#include "uiDisplay.h"

#include "luaHelpers.h"
#include "scriptState.h"
#include "worldState.h"

#include <lua.hpp>

#include <cstring>
#include <iostream>

namespace {

// What the report table of one element type carries, read from its export:
// keys[i] names float i + 1 (float 0 is the type number); a type with text
// sends string 0 as "text".
struct ReportLayout {
    const char* label;
    bool hasText;
    size_t floatsNeeded;
    const char* keys[8];
};

const ReportLayout reportLayouts[] = {
    {"button", true, 6, {"state", "x1", "y1", "x2", "y2"}},
    {"slider", false, 9, {"x1", "y1", "x2", "y2", "arrowWidth", "leftVal", "rightVal", "curVal"}},
    {"bar", false, 8, {"x1", "y1", "x2", "y2", "leftVal", "rightVal", "curVal"}},
    {"scroller", false, 9, {"x1", "y1", "x2", "y2", "arrowWidth", "leftVal", "rightVal", "curVal"}},
    {"box", true, 5, {"x1", "y1", "x2", "y2"}},
    {"text", true, 5, {"x1", "y1", "x2", "y2"}},
};

// The element type names in the order of their numbers 1..6.
const char* const typeNames[] = {"button", "slider", "bar", "scroller", "box", "text"};

// Pushes the report table of one element; false (with the type's message)
// when its export is too short for its type.
bool pushReport(lua_State* L, const uiDisplayBase& element, int type, const std::vector<float>& floats,
                const std::vector<std::string>& strings)
{
    const ReportLayout& layout = reportLayouts[type - 1];
    if (layout.hasText && strings.empty()) {
        std::cout << "Error, not enough strings in " << layout.label << std::endl;
        return false;
    }
    if (floats.size() < layout.floatsNeeded) {
        std::cout << "Error, not enough floats in " << layout.label << std::endl;
        return false;
    }
    lua_newtable(L);
    pushStringOnTable(L, "name", element.name);
    pushBoolOnTable(L, "modified", element.modified);
    for (size_t i = 0; i + 1 < layout.floatsNeeded; i++) {
        pushFloatOnTable(L, layout.keys[i], floats[i + 1]);
    }
    if (layout.hasText) {
        pushStringOnTable(L, "text", strings[0]);
    }
    return true;
}

// The font at a creation table's "font" index; the first font when the
// index is outside the list (null only when there is no font at all).
Font* fontAt(const std::vector<Font*>& fonts, float index)
{
    if (fonts.empty()) {
        return nullptr;
    }
    int32_t i = luaNumberToInt(index);
    return i >= 0 && static_cast<size_t>(i) < fonts.size() ? fonts[i] : fonts[0];
}

// The numbers of a creation table; which of them an element uses depends on its type.
struct CreationValues {
    float x1, y1, x2, y2;
    float font, initialState;
    float arrowWidth, leftVal, rightVal, curVal;
};

CreationValues readCreationValues(lua_State* L)
{
    CreationValues v;
    v.x1 = getLuaTableFloat(L, "x1", -1);
    v.y1 = getLuaTableFloat(L, "y1", -1);
    v.x2 = getLuaTableFloat(L, "x2", -1);
    v.y2 = getLuaTableFloat(L, "y2", -1);
    v.font = getLuaTableFloat(L, "font", -1);
    v.initialState = getLuaTableFloat(L, "initialState", -1);
    v.arrowWidth = getLuaTableFloat(L, "arrowWidth", -1);
    v.leftVal = getLuaTableFloat(L, "leftVal", -1);
    v.rightVal = getLuaTableFloat(L, "rightVal", -1);
    v.curVal = getLuaTableFloat(L, "curVal", -1);
    return v;
}

// Builds the element of a known type from values already read; touches no Lua.
uiDisplayBase* buildElement(int type, const CreationValues& v, const std::string& text,
                            const std::vector<Font*>& fonts)
{
    switch (type) {
    case 1:
        return new uiButton(v.x1, v.y1, v.x2, v.y2, fontAt(fonts, v.font), text, luaNumberToInt(v.initialState));
    case 2:
        return new uiSlider(v.x1, v.y1, v.x2, v.y2, v.arrowWidth, v.leftVal, v.rightVal, v.curVal);
    case 3:
        return new uiBar(v.x1, v.y1, v.x2, v.y2, v.leftVal, v.rightVal, v.curVal);
    case 4:
        return new uiScroller(v.x1, v.y1, v.x2, v.y2, v.arrowWidth, v.leftVal, v.rightVal, v.curVal);
    default:
        return new uiBox(v.x1, v.y1, v.x2, v.y2, text, fontAt(fonts, v.font), type == 6);
    }
}

} // namespace

uiDisplay::uiDisplay() : name("default") {}

uiDisplay::uiDisplay(const std::string& displayName) : name(displayName) {}

void uiDisplay::addDisplay(uiDisplayBase* element, std::string elementName)
{
    element->name = elementName;
    elements.push_back(element);
}

size_t uiDisplay::size() { return elements.size(); }

void uiDisplay::draw()
{
    for (uiDisplayBase* element : elements) {
        element->draw();
    }
}

void uiDisplay::mouseHover(point& cursor)
{
    for (uiDisplayBase* element : elements) {
        element->handleMouseHover(cursor);
    }
}

void uiDisplay::mouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L)
{
    for (uiDisplayBase* element : elements) {
        element->handleMouseDrag(cursor, dt, universe, L);
    }
}

void uiDisplay::mouseClick(point& cursor, Universe& universe, lua_State* L)
{
    for (uiDisplayBase* element : elements) {
        element->handleMouseClick(cursor, universe, L);
    }
}

void uiDisplay::keys(std::string, Universe&, lua_State*) {}

void uiDisplay::exportVals(std::vector<std::vector<float>>& floats, std::vector<std::vector<std::string>>& strings)
{
    floats.resize(elements.size());
    strings.resize(elements.size());
    std::cout << "Size:" << elements.size() << std::endl;
    for (size_t i = 0; i < elements.size(); i++) {
        strings[i].push_back(name);
        elements[i]->exportVals(floats[i], strings[i]);
    }
}

void uiDisplay::modify(std::vector<std::vector<float>>& floats, std::vector<std::vector<std::string>>& strings)
{
    floats.resize(elements.size());
    strings.resize(elements.size());
    for (size_t i = 0; i < elements.size(); i++) {
        elements[i]->modify(floats[i], strings[i]);
    }
}

void uiDisplay::clear()
{
    for (uiDisplayBase* element : elements) {
        delete element;
    }
    elements.clear();
}

bool uiDisplay::update(Universe& universe, std::vector<Font*> fonts, lua_State* L)
{
    std::cout << "Top of uiDisplay update" << std::endl;
    bool anyModified = false;
    for (uiDisplayBase* element : elements) {
        anyModified = anyModified || element->modified;
    }
    if (!anyModified) {
        return true;
    }

    std::vector<std::vector<float>> floats(elements.size());
    std::vector<std::vector<std::string>> strings(elements.size());
    for (size_t i = 0; i < elements.size(); i++) {
        elements[i]->exportVals(floats[i], strings[i]);
    }

    // The reports, the call and the answers, as one protected part: an error
    // outside the script's own call (memory, a finalizer) ends the exchange
    // with its line, and the answers not yet handled are dropped.
    auto exchange = [&](lua_State* state) { exchangeWithScript(state, universe, fonts, floats, strings); };
    if (runProtected(L, exchange) != 0) {
        reportScriptError(L, "LUA encountered an error in uiDisplay update function: ");
    }
    for (uiDisplayBase* element : elements) {
        element->modified = false;
    }
    return !elements.empty();
}

void uiDisplay::exchangeWithScript(lua_State* L, Universe& universe, const std::vector<Font*>& fonts,
                                   const std::vector<std::vector<float>>& floats,
                                   const std::vector<std::vector<std::string>>& strings)
{
    lua_checkstack(L, 2);
    pushLuaGlobal(L, "updateUI");
    lua_pushlstring(L, name.data(), name.size());
    int numArgs = 1;
    for (size_t i = 0; i < elements.size(); i++) {
        if (floats[i].empty()) {
            std::cout << "Error, no floats returned from exportVals call, failed element export" << std::endl;
            continue;
        }
        std::cout << "i:" << i << ", type" << floats[i][0] << std::endl;
        int type = luaNumberToInt(floats[i][0]);
        if (type < 1 || type > 6) {
            std::cout << "Error, bad element number type" << floats[i][0] << std::endl;
            continue;
        }
        if (!lua_checkstack(L, 4)) {
            std::cout << "Error, too many elements to report in one update" << std::endl;
            break;
        }
        if (pushReport(L, *elements[i], type, floats[i], strings[i])) {
            numArgs++;
        }
    }
    std::cout << "Exports done" << std::endl;
    stackDump(L);
    std::cout << "numArgs " << numArgs << std::endl;

    if (callScript(L, "updateUI", numArgs) != 0) {
        reportScriptError(L, "LUA encountered an error in uiDisplay update function: ");
    }
    std::cout << "pcall done, top of uidisplay organization" << std::endl;
    stackDump(L);

    // The answers, last first; each is removed exactly once.
    while (lua_gettop(L) > 0) {
        if (!lua_istable(L, -1)) {
            std::cout << "Error in uidisplay, update function: LUA script returned non-table type: "
                      << luaL_typename(L, -1) << std::endl;
            lua_pop(L, 1);
            continue;
        }
        // The answer's name stays on the stack, under the answer, while the
        // elements are walked.
        size_t targetSize = 0;
        const char* target = pushLuaTableText(L, "name", lua_gettop(L), targetSize);
        lua_insert(L, -2);
        for (size_t i = 0; i < elements.size();) {
            const std::string& elementName = elements[i]->name;
            if (elementName.size() != targetSize || std::memcmp(elementName.data(), target, targetSize) != 0) {
                i++;
                continue;
            }
            std::cout << "Table match " << elementName << std::endl;
            if (getLuaTableFloat(L, "delete", -1) == 1.0f) {
                std::cout << "Deleting ";
                std::cout.write(target, static_cast<std::streamsize>(targetSize));
                std::cout << std::endl;
                delete elements[i];
                elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            elements[i]->importVals(L);
            i++;
        }
        lua_remove(L, -2);
        if (getLuaTableBool(L, "new", -1)) {
            std::cout << "New found" << std::endl;
            addElement(universe, fonts, L);
        } else {
            lua_pop(L, 1);
        }
    }
}

void discardDisplays(std::vector<uiDisplay>& displays)
{
    for (uiDisplay& display : displays) {
        display.clear();
    }
    displays.clear();
}

void uiEvent(Universe& universe, std::vector<float>& values, std::vector<Font*> fonts, lua_State* L)
{
    if (values.empty()) {
        return;
    }
    auto exchange = [&](lua_State* state) {
        if (!lua_checkstack(state, static_cast<int>(values.size()) + 1)) {
            return;
        }
        pushLuaGlobal(state, "addUI");
        for (float value : values) {
            lua_pushnumber(state, value);
        }
        std::cout << "Event type " << values[0] << " calling" << std::endl;
        if (callScript(state, "addUI", static_cast<int>(values.size())) != 0) {
            reportScriptError(state, "Lua event error, ");
            return;
        }
        std::cout << "LUA called" << std::endl;
        stackDump(state);

        int results = lua_gettop(state);
        if (results == 1) {
            lua_pop(state, 1);
            return;
        }
        if (results < 1 || lua_type(state, -1) != LUA_TSTRING) {
            std::cout << "Error, display name undefined in LUA, aborting, LUA stack dump follows" << std::endl;
            stackDump(state);
            lua_settop(state, 0);
            return;
        }
        size_t nameSize = 0;
        const char* displayName = lua_tolstring(state, -1, &nameSize);
        universe.uiDisplays.push_back(uiDisplay(std::string(displayName, nameSize)));
        std::cout << "Set name: " << universe.uiDisplays.back().name << std::endl;
        lua_pop(state, 1);
        while (lua_gettop(state) > 0) {
            addElement(universe, fonts, state);
        }
    };
    // A Lua error outside the script's call (memory, a finalizer) is reported
    // the same way; the elements built so far stay.
    if (runProtected(L, exchange) != 0) {
        reportScriptError(L, "Lua event error, ");
    }
}

void addElement(Universe& universe, const std::vector<Font*>& fonts, lua_State* L)
{
    int type = typeDecoder(L);
    if (type == 0) {
        std::cout << "Error, bad LUA UI element number.  Full stack dump follows." << std::endl;
        stackDump(L);
        lua_pop(L, 1);
        return;
    }
    // Everything is read before anything is built, and the two texts stay on
    // the stack until they are copied: no C++ object lives across a Lua call.
    int table = lua_gettop(L);
    CreationValues values = readCreationValues(L);
    size_t textSize = 0;
    const char* text = pushLuaTableText(L, "text", table, textSize);
    size_t nameSize = 0;
    const char* elementName = pushLuaTableText(L, "name", table, nameSize);
    uiDisplayBase* element = buildElement(type, values, std::string(text, textSize), fonts);
    if (universe.uiDisplays.empty()) {
        delete element; // no display to take it
    } else {
        universe.uiDisplays.back().addDisplay(element, std::string(elementName, nameSize));
    }
    lua_pop(L, 3);
}

int typeDecoder(lua_State* L)
{
    if (lua_gettop(L) == 0 || !lua_istable(L, -1)) {
        return 0;
    }
    lua_pushstring(L, "type");
    lua_rawget(L, -2);
    int number = 0;
    if (lua_type(L, -1) == LUA_TSTRING) {
        const char* text = lua_tostring(L, -1);
        for (int i = 0; i < 6; i++) {
            if (std::strcmp(text, typeNames[i]) == 0) {
                number = i + 1;
                break;
            }
        }
    }
    lua_pop(L, 1);
    return number;
}
