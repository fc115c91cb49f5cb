// Displays: drawing and input routing to their elements, the creation
// exchange with the script's "addUI" and the update exchange with its
// "updateUI". Neither exchange lets an error in the script escape: every call
// into the script is a protected call, and everything read from its answer
// goes through lookups that cannot raise.
#include "uiDisplay.h"

#include "luaHelpers.h"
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

// Builds the element a creation table of a known type describes.
uiDisplayBase* buildElement(lua_State* L, int type, const std::vector<Font*>& fonts)
{
    float x1 = getLuaTableFloat(L, "x1", -1);
    float y1 = getLuaTableFloat(L, "y1", -1);
    float x2 = getLuaTableFloat(L, "x2", -1);
    float y2 = getLuaTableFloat(L, "y2", -1);
    switch (type) {
    case 1:
        return new uiButton(x1, y1, x2, y2, fontAt(fonts, getLuaTableFloat(L, "font", -1)),
                            getLuaTableString(L, "text", -1),
                            luaNumberToInt(getLuaTableFloat(L, "initialState", -1)));
    case 2:
    case 4: {
        float arrowWidth = getLuaTableFloat(L, "arrowWidth", -1);
        float leftVal = getLuaTableFloat(L, "leftVal", -1);
        float rightVal = getLuaTableFloat(L, "rightVal", -1);
        float curVal = getLuaTableFloat(L, "curVal", -1);
        if (type == 2) {
            return new uiSlider(x1, y1, x2, y2, arrowWidth, leftVal, rightVal, curVal);
        }
        return new uiScroller(x1, y1, x2, y2, arrowWidth, leftVal, rightVal, curVal);
    }
    case 3:
        return new uiBar(x1, y1, x2, y2, getLuaTableFloat(L, "leftVal", -1), getLuaTableFloat(L, "rightVal", -1),
                         getLuaTableFloat(L, "curVal", -1));
    default:
        return new uiBox(x1, y1, x2, y2, getLuaTableString(L, "text", -1),
                         fontAt(fonts, getLuaTableFloat(L, "font", -1)), type == 6);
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

    int base = lua_gettop(L);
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

    if (lua_pcall(L, numArgs, LUA_MULTRET, 0) != 0) {
        std::cout << "LUA encountered an error in uiDisplay update function: " << luaErrorText(L, -1) << std::endl;
        lua_pop(L, 1);
    }
    std::cout << "pcall done, top of uidisplay organization" << std::endl;
    stackDump(L);

    for (uiDisplayBase* element : elements) {
        element->modified = false;
    }

    // The answers, last first; each is removed exactly once.
    while (lua_gettop(L) > base) {
        if (!lua_istable(L, -1)) {
            std::cout << "Error in uidisplay, update function: LUA script returned non-table type: "
                      << luaL_typename(L, -1) << std::endl;
            lua_pop(L, 1);
            continue;
        }
        std::string target = getLuaTableString(L, "name", -1);
        for (size_t i = 0; i < elements.size();) {
            if (elements[i]->name != target) {
                i++;
                continue;
            }
            std::cout << "Table match " << elements[i]->name << std::endl;
            if (getLuaTableFloat(L, "delete", -1) == 1.0f) {
                std::cout << "Deleting " << target << std::endl;
                delete elements[i];
                elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            elements[i]->importVals(L);
            i++;
        }
        if (getLuaTableBool(L, "new", -1)) {
            std::cout << "New found" << std::endl;
            addElement(universe, fonts, L);
        } else {
            lua_pop(L, 1);
        }
    }
    return !elements.empty();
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
    int base = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(values.size()) + 1)) {
        return;
    }
    pushLuaGlobal(L, "addUI");
    for (float value : values) {
        lua_pushnumber(L, value);
    }
    std::cout << "Event type " << values[0] << " calling" << std::endl;
    if (lua_pcall(L, static_cast<int>(values.size()), LUA_MULTRET, 0) != 0) {
        std::cout << "Lua event error, " << luaErrorText(L, -1) << std::endl;
        lua_pop(L, 1);
        return;
    }
    std::cout << "LUA called" << std::endl;
    stackDump(L);

    int results = lua_gettop(L) - base;
    if (results == 1) {
        lua_pop(L, 1);
        return;
    }
    if (results < 1 || lua_type(L, -1) != LUA_TSTRING) {
        std::cout << "Error, display name undefined in LUA, aborting, LUA stack dump follows" << std::endl;
        stackDump(L);
        lua_settop(L, base);
        return;
    }
    std::string displayName = lua_tostring(L, -1);
    universe.uiDisplays.push_back(uiDisplay(displayName));
    std::cout << "Set name: " << displayName << std::endl;
    lua_pop(L, 1);
    while (lua_gettop(L) > base) {
        addElement(universe, fonts, L);
    }
}

void addElement(Universe& universe, std::vector<Font*> fonts, lua_State* L)
{
    int type = typeDecoder(L);
    if (type == 0) {
        std::cout << "Error, bad LUA UI element number.  Full stack dump follows." << std::endl;
        stackDump(L);
        lua_pop(L, 1);
        return;
    }
    uiDisplayBase* element = buildElement(L, type, fonts);
    std::string elementName = getLuaTableString(L, "name", -1);
    if (universe.uiDisplays.empty()) {
        delete element; // no display to take it
    } else {
        universe.uiDisplays.back().addDisplay(element, elementName);
    }
    lua_pop(L, 1);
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
