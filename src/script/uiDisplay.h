// Script-built user interface: displays, their elements (buttons, sliders,
// bars, scrollers, boxes and text labels), the creation exchange with the
// script's "addUI" and the update exchange with its "updateUI".
#pragma once

#include "basics.h"

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;
class Universe;
class Font;

/// True when p lies strictly inside the box low-high; the edges are outside.
bool mouseOver2(point& p, point& low, point& high);

// The common base of every element: its box in UI space (0..100 on both axes,
// origin bottom-left, always ordered so that x1 <= x2 and y1 <= y2), its name
// within the display and whether the user changed it since the last exchange.
class uiDisplayBase {
public:
    /// Stores the box from two opposite corners given in any order.
    uiDisplayBase(float x1, float y1, float x2, float y2);

    /// Draws the element in the current UI projection.
    virtual void draw() = 0;
    virtual ~uiDisplayBase();
    /// Key presses; no element reacts to them.
    virtual void handleKeys(std::string key, Universe& universe, lua_State* L) = 0;
    /// Called every frame with the UI cursor.
    virtual void handleMouseHover(point& cursor) = 0;
    /// Called every frame while the left button is held; dt in milliseconds.
    virtual void handleMouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L) = 0;
    /// Called on each press of the left button.
    virtual void handleMouseClick(point& cursor, Universe& universe, lua_State* L) = 0;
    /// A small command interface (only boxes act on it).
    virtual void modify(std::vector<float>& floats, std::vector<std::string>& strings) = 0;
    /// Reads the element's values from the table on top of the Lua stack.
    virtual void importVals(lua_State* L) = 0;
    /// Appends the element's type number, corners and values, and its texts.
    virtual void exportVals(std::vector<float>& floats, std::vector<std::string>& strings) = 0;

    /// True when the point lies strictly inside the element's box.
    bool mouseOver(point& p);

    float x1;
    float y1;
    float x2;
    float y2;
    std::string name;
    bool modified;

protected:
    /// Stores a new box from two corners, ordered per axis.
    void setBox(float ax, float ay, float bx, float by);
    /// Reads "x1".."y2" from the table on top of the stack into the box.
    void importBox(lua_State* L);
    /// Appends the four corners.
    void exportBox(std::vector<float>& floats);
};

// A toggle button showing one of four pictures (up, up under the cursor,
// down, down under the cursor) with a caption at its centre.
class uiButton : public uiDisplayBase {
public:
    /// A button with its caption font, caption and starting state (0..3, else 0).
    uiButton(float x1, float y1, float x2, float y2, Font* font, std::string text, int32_t initialState);

    void draw() override;
    void handleKeys(std::string key, Universe& universe, lua_State* L) override;
    void handleMouseHover(point& cursor) override;
    void handleMouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L) override;
    void handleMouseClick(point& cursor, Universe& universe, lua_State* L) override;
    void modify(std::vector<float>& floats, std::vector<std::string>& strings) override;
    void importVals(lua_State* L) override;
    void exportVals(std::vector<float>& floats, std::vector<std::string>& strings) override;

    int32_t state;
    std::vector<uint32_t> textures;
    std::string text;
    Font* font;
};

// A value between two ends set with the arrows or by pressing on the track;
// drawn as a track filled up to the value. An upright slider is drawn turned
// a quarter turn, its low end at the bottom.
class uiSlider : public uiDisplayBase {
public:
    /// A slider; an arrowWidth of 0 takes the element's thickness.
    uiSlider(float x1, float y1, float x2, float y2, float arrowWidth, float leftVal, float rightVal, float curVal);
    /// A slider whose arrows are as long as the element is thick.
    uiSlider(float x1, float y1, float x2, float y2, float leftVal, float rightVal, float curVal);

    void draw() override;
    void handleKeys(std::string key, Universe& universe, lua_State* L) override;
    void handleMouseHover(point& cursor) override;
    void handleMouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L) override;
    void handleMouseClick(point& cursor, Universe& universe, lua_State* L) override;
    void modify(std::vector<float>& floats, std::vector<std::string>& strings) override;
    void importVals(lua_State* L) override;
    void exportVals(std::vector<float>& floats, std::vector<std::string>& strings) override;

    float arrowWidth;
    uint32_t arrowTexture;
    float leftVal;
    float rightVal;
    float curVal;
    int32_t repeatTimer;
    bool repeatHeld;
    bool vertical;
};

// A read-only bar filled from its left end up to the current value.
class uiBar : public uiDisplayBase {
public:
    uiBar(float x1, float y1, float x2, float y2, float leftVal, float rightVal, float curVal);

    /// Sets both ends and the current value.
    void updateVal(float newLeftVal, float newRightVal, float newCurVal);
    /// Sets the current value.
    void updateVal(float newCurVal);

    void draw() override;
    void handleKeys(std::string key, Universe& universe, lua_State* L) override;
    void handleMouseHover(point& cursor) override;
    void handleMouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L) override;
    void handleMouseClick(point& cursor, Universe& universe, lua_State* L) override;
    void modify(std::vector<float>& floats, std::vector<std::string>& strings) override;
    void importVals(lua_State* L) override;
    void exportVals(std::vector<float>& floats, std::vector<std::string>& strings) override;

    float leftVal;
    float rightVal;
    float curVal;
};

// Like the slider, but the value is shown as a thumb on the track, and an
// upright scroller works along y without being turned.
class uiScroller : public uiDisplayBase {
public:
    /// A scroller; an arrowWidth of 0 takes the element's thickness.
    uiScroller(float x1, float y1, float x2, float y2, float arrowWidth, float leftVal, float rightVal, float curVal);
    /// A scroller whose arrows are as long as the element is thick.
    uiScroller(float x1, float y1, float x2, float y2, float leftVal, float rightVal, float curVal);

    void draw() override;
    void handleKeys(std::string key, Universe& universe, lua_State* L) override;
    void handleMouseHover(point& cursor) override;
    void handleMouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L) override;
    void handleMouseClick(point& cursor, Universe& universe, lua_State* L) override;
    void modify(std::vector<float>& floats, std::vector<std::string>& strings) override;
    void importVals(lua_State* L) override;
    void exportVals(std::vector<float>& floats, std::vector<std::string>& strings) override;

    bool vertical;
    float arrowWidth;
    uint32_t arrowTexture;
    float leftVal;
    float rightVal;
    float curVal;
    int32_t repeatTimer;
    bool repeatHeld;
};

// An outlined box with centred text; with textOnly set it is a bare text label.
class uiBox : public uiDisplayBase {
public:
    uiBox(float x1, float y1, float x2, float y2, std::string text, Font* font, bool textOnly);

    void draw() override;
    void handleKeys(std::string key, Universe& universe, lua_State* L) override;
    void handleMouseHover(point& cursor) override;
    void handleMouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L) override;
    void handleMouseClick(point& cursor, Universe& universe, lua_State* L) override;
    /// Commands: 0 sets the colour, 1 moves the box, 2 sets the text.
    void modify(std::vector<float>& floats, std::vector<std::string>& strings) override;
    void importVals(lua_State* L) override;
    void exportVals(std::vector<float>& floats, std::vector<std::string>& strings) override;

    float colour[3];
    std::string text;
    Font* font;
    bool textOnly;
};

// A named panel of elements. Copying a display copies the element pointers,
// not the elements; the elements are destroyed by a "delete" answer of the
// script, or all at once by clear() when displays are thrown away.
class uiDisplay {
public:
    /// An empty display named "default".
    uiDisplay();
    /// An empty display with that name.
    explicit uiDisplay(const std::string& displayName);

    /// Names the element and appends it; the display takes it over.
    void addDisplay(uiDisplayBase* element, std::string elementName);
    /// Number of elements.
    size_t size();
    /// Draws every element in order.
    void draw();
    /// Hands the cursor to every element's hover handler.
    void mouseHover(point& cursor);
    /// Hands the cursor and frame time to every element's drag handler.
    void mouseDrag(point& cursor, int& dt, Universe& universe, lua_State* L);
    /// Hands a left press to every element.
    void mouseClick(point& cursor, Universe& universe, lua_State* L);
    /// Key presses never reach the UI.
    void keys(std::string key, Universe& universe, lua_State* L);
    /// The update exchange with "updateUI"; false when the display has just lost its last element.
    bool update(Universe& universe, std::vector<Font*> fonts, lua_State* L);
    /// Every element's export, each string vector led by the display's name.
    void exportVals(std::vector<std::vector<float>>& floats, std::vector<std::vector<std::string>>& strings);
    /// Hands each element its own pair of command vectors.
    void modify(std::vector<std::vector<float>>& floats, std::vector<std::vector<std::string>>& strings);
    /// Destroys every element and empties the list.
    void clear();

    std::string name;
    std::vector<uiDisplayBase*> elements;

private:
    // The part of update that works on the Lua state: reports, call, answers.
    void exchangeWithScript(lua_State* L, Universe& universe, const std::vector<Font*>& fonts,
                            const std::vector<std::vector<float>>& floats,
                            const std::vector<std::vector<std::string>>& strings);
};

/// Destroys the elements of every display and empties the list (used when a
/// saved game is loaded and when the universe goes away).
void discardDisplays(std::vector<uiDisplay>& displays);

/// The creation exchange: calls "addUI" with the values and builds the display it answers.
void uiEvent(Universe& universe, std::vector<float>& values, std::vector<Font*> fonts, lua_State* L);

/// Builds one element from the creation table on top of the stack, appends it
/// to the newest display and pops the table.
void addElement(Universe& universe, const std::vector<Font*>& fonts, lua_State* L);

/// The element type number (1..6, 0 for none) of the table on top of the stack.
int typeDecoder(lua_State* L);
