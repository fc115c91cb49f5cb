// The game's one bitmap font: TrueType glyphs rasterised into textures.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

// Placement of one glyph, in 1/64 pixel of the 300-pixel rendering.
struct metrics {
    int32_t left;
    int32_t top;
    int32_t boxRight;
    int32_t boxLeft;
    int32_t boxTop;
    int32_t boxBottom;
    int32_t advance;
};

extern FT_Face face;
extern uint32_t letterTextures[128];
extern metrics letterMetrics[128];

// A font built from a TrueType file; drawing does nothing until it has loaded.
class Font {
public:
    /// Rasterises the characters 0..127 of the file into glyph textures.
    explicit Font(const std::string& fileName);
    /// Draws text with its pen on the baseline at (x, y), or centred on it.
    void displayText(const std::string& text, float x, float y, float size, bool centred);

    bool loaded;
};
