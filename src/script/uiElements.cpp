// The box every element shares, and the plain elements: buttons, bars, boxes
// and text labels (sliders and scrollers are in uiSliders.cpp).
#include "uiDisplay.h"

#include "font.h"
#include "luaHelpers.h"

#include <GL/glew.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

namespace {

// A closed outline of the rectangle, in the current colour, untextured.
void outline(float left, float bottom, float right, float top)
{
    // Texture 0 stays bound afterwards, so textured drawing that follows has to bind its own. The
    // first corner is given again at the end because a line strip does not close itself.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_LINE_STRIP);
    glVertex2f(left, bottom);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
}

// A caption at the centre of a box; nothing without a font or a text.
void caption(Font* font, const std::string& text, float x1, float y1, float x2, float y2)
{
    if (font && !text.empty()) {
        // The middle is half the extent added to the low edge: x from 10 to 30 gives 20.
        font->displayText(text, (x2 - x1) / 2 + x1, (y2 - y1) / 2 + y1, 1.0f, true);
    }
}

} // namespace

// Strict on all four sides: a point on an edge is outside, and a box without width or height is
// never hit. low must hold the smaller coordinates, or nothing matches.
bool mouseOver2(point& p, point& low, point& high)
{
    return low.x < p.x && p.x < high.x && low.y < p.y && p.y < high.y;
}

uiDisplayBase::uiDisplayBase(float ax, float ay, float bx, float by)
    : x1(0), y1(0), x2(0), y2(0), modified(false)
{
    setBox(ax, ay, bx, by);
}

uiDisplayBase::~uiDisplayBase() = default;

bool uiDisplayBase::mouseOver(point& p)
{
    // The corners are named variables because mouseOver2 takes non-const references, which cannot
    // bind to temporaries.
    point low{x1, y1};
    point high{x2, y2};
    return mouseOver2(p, low, high);
}

// Keeps x1 <= x2 and y1 <= y2 whichever opposite corners are given, as mouseOver needs. Each axis
// is sorted by itself: (5, 8) and (2, 1) become x1 = 2, y1 = 1, x2 = 5, y2 = 8.
void uiDisplayBase::setBox(float ax, float ay, float bx, float by)
{
    x1 = std::min(ax, bx);
    x2 = std::max(ax, bx);
    y1 = std::min(ay, by);
    y2 = std::max(ay, by);
}

void uiDisplayBase::importBox(lua_State* L)
{
    float ax = getLuaTableFloat(L, "x1", -1);
    float ay = getLuaTableFloat(L, "y1", -1);
    float bx = getLuaTableFloat(L, "x2", -1);
    float by = getLuaTableFloat(L, "y2", -1);
    // Going through setBox sorts corners that the table gives in reverse.
    setBox(ax, ay, bx, by);
}

// Appends without clearing, so the caller decides what stands before the box. The corners come out
// sorted, not as they were first given.
void uiDisplayBase::exportBox(std::vector<float>& floats)
{
    floats.push_back(x1);
    floats.push_back(y1);
    floats.push_back(x2);
    floats.push_back(y2);
}

// Button --------------------------------------------------------------------

uiButton::uiButton(float ax, float ay, float bx, float by, Font* captionFont, std::string caption,
                   int32_t initialState)
    : uiDisplayBase(ax, ay, bx, by),
      state(initialState >= 0 && initialState <= 3 ? initialState : 0),
      textures{textureAt(uiTextures, UITEXBUTTONUP), textureAt(uiTextures, UITEXBUTTONSEL),
               textureAt(uiTextures, UITEXBUTTONDOWN), textureAt(uiTextures, UITEXBUTTONDOWNSEL)},
      text(std::move(caption)),
      font(captionFont)
{
}

void uiButton::draw()
{
    // state indexes textures unchecked, so every assignment to it must stay within 0 to 3.
    glBindTexture(GL_TEXTURE_2D, textures[state]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2f(x1, y2);
    glTexCoord2f(1, 1);
    glVertex2f(x2, y2);
    glTexCoord2f(1, 0);
    glVertex2f(x2, y1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    caption(font, text, x1, y1, x2, y2);
}

void uiButton::handleKeys(std::string, Universe&, lua_State*) {}

// An odd state means the cursor is over the button, and 2 or more means it is down. Entering turns
// 0 into 1 or 2 into 3, and leaving undoes that. The state tests make repeated calls with an
// unmoved cursor harmless.
void uiButton::handleMouseHover(point& cursor)
{
    bool over = mouseOver(cursor);
    if (over && (state == 0 || state == 2)) {
        state++;
    } else if (!over && (state == 1 || state == 3)) {
        state--;
    }
}

void uiButton::handleMouseDrag(point&, int&, Universe&, lua_State*) {}

void uiButton::handleMouseClick(point& cursor, Universe&, lua_State*)
{
    if (!mouseOver(cursor)) {
        return;
    }
    // Toggles up and down, landing on an odd state because the cursor is known to be over the
    // button: 0 or 1 becomes 3, 2 or 3 becomes 1.
    state = state <= 1 ? 3 : 1;
    modified = true;
}

void uiButton::modify(std::vector<float>&, std::vector<std::string>&) {}

void uiButton::importVals(lua_State* L)
{
    importBox(L);
    // Only exactly 1 means down. The hover half is not imported; the next handleMouseHover adds it
    // again.
    state = getLuaTableFloat(L, "state", -1) == 1.0f ? 2 : 0;
    text = getLuaTableString(L, "text", -1);
}

void uiButton::exportVals(std::vector<float>& floats, std::vector<std::string>& strings)
{
    // The leading number differs by element: 1 here, 3 for a bar, 5 for a box.
    floats.push_back(1);
    // States 2 and 3 both go out as 1, the form importVals reads back.
    floats.push_back(state >= 2 ? 1.0f : 0.0f);
    exportBox(floats);
    strings.push_back(text);
}

// Bar -----------------------------------------------------------------------

uiBar::uiBar(float ax, float ay, float bx, float by, float left, float right, float current)
    : uiDisplayBase(ax, ay, bx, by), leftVal(left), rightVal(right), curVal(current)
{
}

void uiBar::updateVal(float newLeftVal, float newRightVal, float newCurVal)
{
    leftVal = newLeftVal;
    rightVal = newRightVal;
    curVal = newCurVal;
}

void uiBar::updateVal(float newCurVal) { curVal = newCurVal; }

void uiBar::draw()
{
    glColor3f(0.9f, 0.9f, 0.9f);
    outline(x1, y1, x2, y2);
    glColor3f(1, 0, 0);
    // Equal ends give the value no place on the bar: the outline stays empty.
    float t = (curVal - leftVal) / (rightVal - leftVal);
    // With ends 0 and 200, value 50 and a box from x 10 to 110, t is 0.25 and the fill ends at x
    // 35. Reversed ends work too: 200 to 0 gives 0.75. The finite test also stops infinite or NaN
    // values from reaching OpenGL.
    if (leftVal != rightVal && std::isfinite(t)) {
        outline(x1, y1, t * (x2 - x1) + x1, y2);
    }
}

void uiBar::handleKeys(std::string, Universe&, lua_State*) {}
void uiBar::handleMouseHover(point&) {}
void uiBar::handleMouseDrag(point&, int&, Universe&, lua_State*) {}
void uiBar::handleMouseClick(point&, Universe&, lua_State*) {}
void uiBar::modify(std::vector<float>&, std::vector<std::string>&) {}

void uiBar::importVals(lua_State* L)
{
    importBox(L);
    leftVal = getLuaTableFloat(L, "leftVal", -1);
    rightVal = getLuaTableFloat(L, "rightVal", -1);
    curVal = getLuaTableFloat(L, "curVal", -1);
}

void uiBar::exportVals(std::vector<float>& floats, std::vector<std::string>&)
{
    floats.push_back(3);
    exportBox(floats);
    floats.push_back(leftVal);
    floats.push_back(rightVal);
    floats.push_back(curVal);
}

// Box and text label --------------------------------------------------------

uiBox::uiBox(float ax, float ay, float bx, float by, std::string label, Font* labelFont, bool onlyText)
    : uiDisplayBase(ax, ay, bx, by), colour{0.8f, 0.8f, 0.8f}, text(std::move(label)), font(labelFont),
      textOnly(onlyText)
{
}

void uiBox::draw()
{
    if (!textOnly) {
        glColor3f(colour[0], colour[1], colour[2]);
        outline(x1, y1, x2, y2);
    }
    caption(font, text, x1, y1, x2, y2);
}

void uiBox::handleKeys(std::string, Universe&, lua_State*) {}
void uiBox::handleMouseHover(point&) {}
void uiBox::handleMouseDrag(point&, int&, Universe&, lua_State*) {}
void uiBox::handleMouseClick(point&, Universe&, lua_State*) {}

// floats[0] selects the change: 0 takes three colour parts, 1 takes four corners, 2 takes the text
// from strings[0]. So {0, 1, 0, 0} makes the outline red. A list too short for its selector
// changes nothing.
void uiBox::modify(std::vector<float>& floats, std::vector<std::string>& strings)
{
    std::cout << "Box mod hit" << std::endl;
    if (floats.empty()) {
        return;
    }
    if (floats[0] == 0 && floats.size() >= 4) {
        colour[0] = floats[1];
        colour[1] = floats[2];
        colour[2] = floats[3];
    } else if (floats[0] == 1 && floats.size() >= 5) {
        setBox(floats[1], floats[2], floats[3], floats[4]);
        std::cout << "x1 " << x1 << std::endl;
    } else if (floats[0] == 2 && !strings.empty()) {
        text = strings[0];
    }
}

// Colour and textOnly are not read here, so they keep their present values.
void uiBox::importVals(lua_State* L)
{
    importBox(L);
    text = getLuaTableString(L, "text", -1);
}

void uiBox::exportVals(std::vector<float>& floats, std::vector<std::string>& strings)
{
    floats.push_back(5);
    exportBox(floats);
    strings.push_back(text);
}
