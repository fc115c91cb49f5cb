// Buttons, bars, boxes and text labels, and the box shared by every element.
#include "uiDisplay.h"

#include <lua.hpp>

namespace {
void orderPair(float& low, float& high)
{
    if (low > high) {
        float t = low;
        low = high;
        high = t;
    }
}
} // namespace

uiDisplayBase::uiDisplayBase(float ax, float ay, float bx, float by) : x1(0), y1(0), x2(0), y2(0), modified(false)
{
    setBox(ax, ay, bx, by);
}
uiDisplayBase::~uiDisplayBase() = default;
bool uiDisplayBase::mouseOver(point& p)
{
    point low{x1, y1};
    point high{x2, y2};
    return mouseOver2(p, low, high);
}
void uiDisplayBase::setBox(float ax, float ay, float bx, float by)
{
    x1 = ax;
    x2 = bx;
    y1 = ay;
    y2 = by;
    orderPair(x1, x2);
    orderPair(y1, y2);
}
void uiDisplayBase::importBox(lua_State*) {}
void uiDisplayBase::exportBox(std::vector<float>& floats)
{
    floats.push_back(x1);
    floats.push_back(y1);
    floats.push_back(x2);
    floats.push_back(y2);
}

#define STUB_ELEMENT(T)                                                                  \
    void T::draw() {}                                                                    \
    void T::handleKeys(std::string, Universe&, lua_State*) {}                            \
    void T::handleMouseHover(point&) {}                                                  \
    void T::handleMouseDrag(point&, int&, Universe&, lua_State*) {}                      \
    void T::handleMouseClick(point&, Universe&, lua_State*) {}                           \
    void T::modify(std::vector<float>&, std::vector<std::string>&) {}                    \
    void T::importVals(lua_State*) {}                                                    \
    void T::exportVals(std::vector<float>&, std::vector<std::string>&) {}

STUB_ELEMENT(uiButton)
STUB_ELEMENT(uiSlider)
STUB_ELEMENT(uiBar)
STUB_ELEMENT(uiScroller)
STUB_ELEMENT(uiBox)

uiButton::uiButton(float ax, float ay, float bx, float by, Font* f, std::string t, int32_t initialState)
    : uiDisplayBase(ax, ay, bx, by), state(initialState), text(t), font(f) {}
uiSlider::uiSlider(float ax, float ay, float bx, float by, float aw, float l, float r, float c)
    : uiDisplayBase(ax, ay, bx, by), arrowWidth(aw), arrowTexture(0), leftVal(l), rightVal(r), curVal(c),
      repeatTimer(-1000), repeatHeld(false), vertical(false) {}
uiSlider::uiSlider(float ax, float ay, float bx, float by, float l, float r, float c)
    : uiSlider(ax, ay, bx, by, 0, l, r, c) {}
uiBar::uiBar(float ax, float ay, float bx, float by, float l, float r, float c)
    : uiDisplayBase(ax, ay, bx, by), leftVal(l), rightVal(r), curVal(c) {}
void uiBar::updateVal(float l, float r, float c) { leftVal = l; rightVal = r; curVal = c; }
void uiBar::updateVal(float c) { curVal = c; }
uiScroller::uiScroller(float ax, float ay, float bx, float by, float aw, float l, float r, float c)
    : uiDisplayBase(ax, ay, bx, by), vertical(false), arrowWidth(aw), arrowTexture(0), leftVal(l), rightVal(r),
      curVal(c), repeatTimer(0), repeatHeld(false) {}
uiScroller::uiScroller(float ax, float ay, float bx, float by, float l, float r, float c)
    : uiScroller(ax, ay, bx, by, 0, l, r, c) {}
uiBox::uiBox(float ax, float ay, float bx, float by, std::string t, Font* f, bool only)
    : uiDisplayBase(ax, ay, bx, by), colour{0.8f, 0.8f, 0.8f}, text(t), font(f), textOnly(only) {}
