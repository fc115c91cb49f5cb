// Sliders and scrollers: a value between two ends, stepped by the arrows at
// either end (repeating while held) and set by pressing on the track between
// them. They share all their arithmetic; they differ in how the value is
// shown (a filled track or a thumb) and in the slider being drawn turned a
// quarter turn when upright.
#include "uiDisplay.h"

#include "luaHelpers.h"

#include <GL/glew.h>
#include <lua.hpp>

#include <cmath>

namespace {

// A step repeats once more than this many milliseconds have gathered.
const int32_t repeatDelay = 300;
// The timer of an arrow that was not held: the first repeat waits a further second.
const int32_t repeatIdle = -1000;

// An element is upright unless it is wider than tall, judged from the corners
// as the script gave them (so corners given right to left make it upright).
bool isUpright(float ax, float ay, float bx, float by) { return !(bx - ax > by - ay); }

// The arrow length taken when none is given: the element's thickness across
// its axis. Taken as a size, so corners given in reverse cannot make it negative.
float thickness(float ax, float ay, float bx, float by, bool upright)
{
    return upright ? std::fabs(bx - ax) : std::fabs(by - ay);
}

// Where along its axis the element runs, and where the cursor is on it.
struct Axis {
    float start;
    float end;
    float u;
};

template <class E> Axis axisOf(const E& e, const point& cursor)
{
    if (e.vertical) {
        return {e.y1, e.y2, cursor.y};
    }
    return {e.x1, e.x2, cursor.x};
}

// The value's place on the track, 0 at the low end and 1 at the high end;
// false when it has none (equal ends, or a track without length).
template <class E> bool trackPlace(const E& e, const Axis& axis, float& t)
{
    float length = (axis.end - e.arrowWidth) - (axis.start + e.arrowWidth);
    if (!(length > 0) || e.leftVal == e.rightVal) {
        return false;
    }
    t = (e.curVal - e.leftVal) / (e.rightVal - e.leftVal);
    return std::isfinite(t);
}

template <class E> void stepDown(E& e)
{
    e.curVal -= 1;
    if (e.curVal < e.leftVal) {
        e.curVal = e.leftVal;
    }
}

template <class E> void stepUp(E& e)
{
    e.curVal += 1;
    if (e.curVal > e.rightVal) {
        e.curVal = e.rightVal;
    }
}

// One frame of the left button held: arrows repeat, the track follows the cursor.
template <class E> void dragTrack(E& e, point& cursor, int dt)
{
    if (!e.mouseOver(cursor)) {
        return;
    }
    Axis axis = axisOf(e, cursor);
    float nearEdge = axis.start + e.arrowWidth;
    float farEdge = axis.end - e.arrowWidth;
    if (axis.u < nearEdge || axis.u > farEdge) {
        e.repeatHeld = true;
        e.repeatTimer += dt + 1;
        if (e.repeatTimer > repeatDelay) {
            e.repeatTimer = 0;
            if (axis.u < nearEdge) {
                stepDown(e);
            } else {
                stepUp(e);
            }
            e.modified = true;
        }
        return;
    }
    float t;
    if (nearEdge < axis.u && axis.u < farEdge && trackPlace(e, axis, t)) {
        e.curVal = e.leftVal + (axis.u - nearEdge) / (farEdge - nearEdge) * (e.rightVal - e.leftVal);
        e.modified = true;
    }
}

// A press of the left button: one step on an arrow. The scroller reports any
// press inside it; the slider only a press on an arrow.
template <class E> void clickTrack(E& e, point& cursor, bool reportAnyPress)
{
    if (!e.mouseOver(cursor)) {
        return;
    }
    if (reportAnyPress) {
        e.modified = true;
    }
    Axis axis = axisOf(e, cursor);
    if (axis.u < axis.start + e.arrowWidth) {
        stepDown(e);
        e.modified = true;
    }
    if (axis.u > axis.end - e.arrowWidth) {
        stepUp(e);
        e.modified = true;
    }
}

// The end of each frame's drawing: a timer whose arrow was not held goes idle.
template <class E> void endRepeatFrame(E& e)
{
    if (!e.repeatHeld) {
        e.repeatTimer = repeatIdle;
    }
    e.repeatHeld = false;
}

void quad(float s0, float t0, float xa, float ya, float s1, float t1, float xb, float yb, float s2, float t2,
          float xc, float yc, float s3, float t3, float xd, float yd)
{
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(xa, ya);
    glTexCoord2f(s1, t1);
    glVertex2f(xb, yb);
    glTexCoord2f(s2, t2);
    glVertex2f(xc, yc);
    glTexCoord2f(s3, t3);
    glVertex2f(xd, yd);
    glEnd();
}

void outline(float left, float bottom, float right, float top)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_LINE_STRIP);
    glVertex2f(left, bottom);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
}

// The two arrows of a horizontal element, their points facing outward.
void arrowsAlongX(uint32_t texture, float x1, float y1, float x2, float y2, float aw)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    quad(0, 0, x2 - aw, y1, 0, 1, x2 - aw, y2, 1, 1, x2, y2, 1, 0, x2, y1);
    quad(1, 1, x1, y1, 1, 0, x1, y2, 0, 0, x1 + aw, y2, 0, 1, x1 + aw, y1);
}

// The two arrows of an upright scroller.
void arrowsAlongY(uint32_t texture, float x1, float y1, float x2, float y2, float aw)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    quad(0, 1, x1, y2 - aw, 1, 1, x1, y2, 1, 0, x2, y2, 0, 0, x2, y2 - aw);
    quad(1, 0, x1, y1, 0, 0, x1, y1 + aw, 0, 1, x2, y1 + aw, 1, 1, x2, y1);
}

} // namespace

// Slider --------------------------------------------------------------------

uiSlider::uiSlider(float ax, float ay, float bx, float by, float width, float left, float right, float current)
    : uiDisplayBase(ax, ay, bx, by), arrowWidth(width), arrowTexture(textureAt(uiTextures, UITEXARROW)),
      leftVal(left), rightVal(right), curVal(current), repeatTimer(repeatIdle), repeatHeld(false),
      vertical(isUpright(ax, ay, bx, by))
{
    if (arrowWidth == 0) {
        arrowWidth = thickness(ax, ay, bx, by, vertical);
    }
}

uiSlider::uiSlider(float ax, float ay, float bx, float by, float left, float right, float current)
    : uiSlider(ax, ay, bx, by, 0, left, right, current)
{
}

void uiSlider::draw()
{
    // An upright slider is drawn as a horizontal one turned a quarter turn
    // counter-clockwise about its centre, which puts its low end at the bottom.
    float bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    if (vertical) {
        float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        float hw = cx - x1, hh = cy - y1;
        bx1 = cx - hh;
        bx2 = cx + hh;
        by1 = cy - hw;
        by2 = cy + hw;
        glPushMatrix();
        glTranslatef(cx, cy, 0);
        glRotatef(90, 0, 0, 1);
        glTranslatef(-cx, -cy, 0);
    }
    float aw = arrowWidth;
    arrowsAlongX(arrowTexture, bx1, by1, bx2, by2, aw);
    glColor3f(0.9f, 0.9f, 0.9f);
    outline(bx1 + aw, by1, bx2 - aw, by2);
    glColor3f(1, 0, 0);
    Axis axis{bx1, bx2, 0};
    float t;
    if (trackPlace(*this, axis, t)) {
        outline(bx1 + aw, by1, bx1 + aw + t * ((bx2 - aw) - (bx1 + aw)), by2);
    }
    endRepeatFrame(*this);
    if (vertical) {
        glPopMatrix();
    }
}

void uiSlider::handleKeys(std::string, Universe&, lua_State*) {}
void uiSlider::handleMouseHover(point&) {}

void uiSlider::handleMouseDrag(point& cursor, int& dt, Universe&, lua_State*) { dragTrack(*this, cursor, dt); }

void uiSlider::handleMouseClick(point& cursor, Universe&, lua_State*) { clickTrack(*this, cursor, false); }

void uiSlider::modify(std::vector<float>&, std::vector<std::string>&) {}

void uiSlider::importVals(lua_State* L)
{
    importBox(L);
    arrowWidth = getLuaTableFloat(L, "arrowWidth", -1);
    leftVal = getLuaTableFloat(L, "leftVal", -1);
    rightVal = getLuaTableFloat(L, "rightVal", -1);
    curVal = getLuaTableFloat(L, "curVal", -1);
}

void uiSlider::exportVals(std::vector<float>& floats, std::vector<std::string>&)
{
    floats.push_back(2);
    exportBox(floats);
    floats.push_back(arrowWidth);
    floats.push_back(leftVal);
    floats.push_back(rightVal);
    floats.push_back(curVal);
}

// Scroller ------------------------------------------------------------------

uiScroller::uiScroller(float ax, float ay, float bx, float by, float width, float left, float right,
                       float current)
    : uiDisplayBase(ax, ay, bx, by), vertical(isUpright(ax, ay, bx, by)), arrowWidth(width),
      arrowTexture(textureAt(uiTextures, UITEXARROW)), leftVal(left), rightVal(right), curVal(current),
      repeatTimer(0), repeatHeld(false)
{
    if (arrowWidth == 0) {
        arrowWidth = thickness(ax, ay, bx, by, vertical);
    }
}

uiScroller::uiScroller(float ax, float ay, float bx, float by, float left, float right, float current)
    : uiScroller(ax, ay, bx, by, 0, left, right, current)
{
}

void uiScroller::draw()
{
    float aw = arrowWidth;
    point none{0, 0};
    Axis axis = axisOf(*this, none);
    float t;
    bool placed = trackPlace(*this, axis, t);
    float c = (axis.start + 1.5f * aw) + (placed ? t : 0) * ((axis.end - 1.5f * aw) - (axis.start + 1.5f * aw));
    if (vertical) {
        arrowsAlongY(arrowTexture, x1, y1, x2, y2, aw);
        glColor3f(0.9f, 0.9f, 0.9f);
        outline(x1, y1 + aw, x2, y2 - aw);
        glColor3f(1, 0, 0);
        if (placed) {
            outline(x1, c - aw / 2, x2, c + aw / 2);
        }
    } else {
        arrowsAlongX(arrowTexture, x1, y1, x2, y2, aw);
        glColor3f(0.9f, 0.9f, 0.9f);
        outline(x1 + aw, y1, x2 - aw, y2);
        glColor3f(1, 0, 0);
        if (placed) {
            outline(c - aw / 2, y1, c + aw / 2, y2);
        }
    }
    endRepeatFrame(*this);
}

void uiScroller::handleKeys(std::string, Universe&, lua_State*) {}
void uiScroller::handleMouseHover(point&) {}

void uiScroller::handleMouseDrag(point& cursor, int& dt, Universe&, lua_State*) { dragTrack(*this, cursor, dt); }

void uiScroller::handleMouseClick(point& cursor, Universe&, lua_State*) { clickTrack(*this, cursor, true); }

void uiScroller::modify(std::vector<float>&, std::vector<std::string>&) {}

void uiScroller::importVals(lua_State* L)
{
    importBox(L);
    arrowWidth = getLuaTableFloat(L, "arrowWidth", -1);
    leftVal = getLuaTableFloat(L, "leftVal", -1);
    rightVal = getLuaTableFloat(L, "rightVal", -1);
    curVal = getLuaTableFloat(L, "curVal", -1);
}

void uiScroller::exportVals(std::vector<float>& floats, std::vector<std::string>&)
{
    floats.push_back(4);
    exportBox(floats);
    floats.push_back(arrowWidth);
    floats.push_back(leftVal);
    floats.push_back(rightVal);
    floats.push_back(curVal);
}
