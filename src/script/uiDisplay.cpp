// Displays: drawing and input routing, the creation exchange and the update exchange.
#include "uiDisplay.h"

#include <lua.hpp>

bool mouseOver2(point& p, point& low, point& high)
{
    return low.x < p.x && p.x < high.x && low.y < p.y && p.y < high.y;
}

uiDisplay::uiDisplay() : name("default") {}
uiDisplay::uiDisplay(const std::string& displayName) : name(displayName) {}
void uiDisplay::addDisplay(uiDisplayBase* element, std::string elementName)
{
    element->name = elementName;
    elements.push_back(element);
}
size_t uiDisplay::size() { return elements.size(); }
void uiDisplay::draw() {}
void uiDisplay::mouseHover(point&) {}
void uiDisplay::mouseDrag(point&, int&, Universe&, lua_State*) {}
void uiDisplay::mouseClick(point&, Universe&, lua_State*) {}
void uiDisplay::keys(std::string, Universe&, lua_State*) {}
bool uiDisplay::update(Universe&, std::vector<Font*>, lua_State*) { return true; }
void uiDisplay::exportVals(std::vector<std::vector<float>>&, std::vector<std::vector<std::string>>&) {}
void uiDisplay::modify(std::vector<std::vector<float>>&, std::vector<std::vector<std::string>>&) {}
void uiDisplay::clear()
{
    for (uiDisplayBase* element : elements) {
        delete element;
    }
    elements.clear();
}
void discardDisplays(std::vector<uiDisplay>& displays)
{
    for (uiDisplay& display : displays) {
        display.clear();
    }
    displays.clear();
}
void uiEvent(Universe&, std::vector<float>&, std::vector<Font*>, lua_State*) {}
void addElement(Universe&, std::vector<Font*>, lua_State*) {}
int typeDecoder(lua_State*) { return 0; }
