// Glyph rasterising and text drawing for the one font of the game. The layout
// numbers come from the face at 300 pixels; the glyphs themselves are
// rasterised once, at the size the statistics lines are drawn, into one atlas.
#include "font.h"

#include "drawBatch.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <vector>

FT_Face face = nullptr;
uint32_t letterTextures[128];
metrics letterMetrics[128];

namespace {

FT_Library library = nullptr;

// The pixel size the layout numbers are measured at.
const int LAYOUTSIZE = 300;
// Text of size 20 draws a pixel of the layout face 20 x 0.0001 x 64 = 0.128
// window pixels wide: rasterised at 0.128 x 300 = 38.4 pixels, one texel of
// the atlas is one pixel of the window there.
const double RASTERSCALE = 0.128;
const int ATLASWIDTH = 512;
// Empty texels around each glyph, so that filtering never reaches a neighbour.
const int PADDING = 2;

// Where the box of a character lies in the atlas: texture coordinates of its
// left, right, bottom and top edges.
struct GlyphCoords {
    float left, right, bottom, top;
};
GlyphCoords glyphCoords[128];

// Only characters with a glyph are drawn or measured.
bool hasGlyph(char c) { return static_cast<unsigned char>(c) < 128; }

// A glyph rasterised at the atlas size, waiting for its place.
struct SmallGlyph {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> coverage;
    int x = 0, y = 0;
};

// Rasterises every character at the atlas size, places them on shelves and
// uploads the atlas; the box of each character maps onto its place.
void buildAtlas(GLuint atlas)
{
    const FT_Vector layoutScale = {face->size->metrics.x_scale, face->size->metrics.y_scale};
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(RASTERSCALE * LAYOUTSIZE * 64.0 + 0.5), 72, 72);
    std::vector<SmallGlyph> glyphs(128);
    int penX = PADDING, penY = PADDING, shelf = 0;
    for (int c = 0; c < 128; ++c) {
        SmallGlyph& g = glyphs[c];
        // Unhinted, so that the small outline is the large one scaled.
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.width = static_cast<int>(bitmap.width);
        g.rows = static_cast<int>(bitmap.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int row = 0; row < g.rows; ++row)
            std::copy(bitmap.buffer + static_cast<long>(row) * bitmap.pitch,
                      bitmap.buffer + static_cast<long>(row) * bitmap.pitch + g.width,
                      g.coverage.begin() + static_cast<long>(row) * g.width);
        if (penX + g.width + PADDING > ATLASWIDTH) {
            penX = PADDING;
            penY += shelf + PADDING;
            shelf = 0;
        }
        g.x = penX;
        g.y = penY;
        penX += g.width + PADDING;
        shelf = std::max(shelf, g.rows);
    }
    int height = 1;
    while (height < penY + shelf + PADDING)
        height *= 2;

    // Luminance 255 and the coverage as alpha; the image's first row is the bottom.
    std::vector<unsigned char> image(static_cast<size_t>(ATLASWIDTH) * height * 2, 0);
    for (int i = 0; i < ATLASWIDTH * height; ++i)
        image[static_cast<size_t>(i) * 2] = 255;
    for (const SmallGlyph& g : glyphs)
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col) {
                size_t at = (static_cast<size_t>(g.y + g.rows - 1 - row) * ATLASWIDTH + g.x + col) * 2 + 1;
                image[at] = g.coverage[static_cast<size_t>(row) * g.width + col];
            }

    // A layout position (1/64 pixel of the layout face) in atlas pixels, from
    // the scales the face was really set to.
    const double scaleX = static_cast<double>(face->size->metrics.x_scale) / (static_cast<double>(layoutScale.x) * 64.0);
    const double scaleY = static_cast<double>(face->size->metrics.y_scale) / (static_cast<double>(layoutScale.y) * 64.0);
    for (int c = 0; c < 128; ++c) {
        const SmallGlyph& g = glyphs[c];
        const metrics& m = letterMetrics[c];
        GlyphCoords& t = glyphCoords[c];
        t.left = static_cast<float>((g.x + m.boxLeft * scaleX - g.left) / ATLASWIDTH);
        t.right = static_cast<float>((g.x + m.boxRight * scaleX - g.left) / ATLASWIDTH);
        t.bottom = static_cast<float>((g.y + m.boxBottom * scaleY - (g.top - g.rows)) / height);
        t.top = static_cast<float>((g.y + m.boxTop * scaleY - (g.top - g.rows)) / height);
    }

    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ATLASWIDTH, height, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                 image.data());
}

// The quad of one character with its pen at x along the baseline.
void glyphQuad(const metrics& m, const GlyphCoords& t, float x, float s)
{
    glTexCoord2f(t.left, t.bottom);
    glVertex2f(x + m.boxLeft * s, m.boxBottom * s);
    glTexCoord2f(t.left, t.top);
    glVertex2f(x + m.boxLeft * s, m.boxTop * s);
    glTexCoord2f(t.right, t.top);
    glVertex2f(x + m.boxRight * s, m.boxTop * s);
    glTexCoord2f(t.right, t.bottom);
    glVertex2f(x + m.boxRight * s, m.boxBottom * s);
}

} // namespace

Font::Font(const std::string& fileName)
    : loaded(false)
{
    glEnable(GL_TEXTURE_2D);
    // Every character draws from the one atlas.
    GLuint atlas = 0;
    glGenTextures(1, &atlas);
    std::fill(letterTextures, letterTextures + 128, atlas);
    if (FT_Init_FreeType(&library) != 0) {
        std::cout << "Error initializing freetype library" << std::endl;
        return;
    }
    FT_Error error = FT_New_Face(library, fileName.c_str(), 0, &face);
    if (error == FT_Err_Unknown_File_Format) {
        std::cout << "the font file could be opened and read, but it appears ... that its font format is unsupported" << std::endl;
        return;
    }
    if (error != 0) {
        std::cout << "Error initializing face " << fileName << std::endl;
        return;
    }
    if (FT_Set_Pixel_Sizes(face, 0, LAYOUTSIZE) == FT_Err_Unknown_File_Format) {
        std::cout << "Error setting font size" << std::endl;
        return;
    }
    // The layout numbers need the outline only, not its bitmap.
    for (int c = 0; c < 128; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) == FT_Err_Unknown_File_Format) {
            std::cout << "Error loading character" << std::endl;
            return;
        }
        FT_GlyphSlot glyph = face->glyph;
        metrics& m = letterMetrics[c];
        m.left = glyph->bitmap_left;
        m.top = glyph->bitmap_top;
        m.boxRight = m.left * 64 + static_cast<int32_t>(glyph->metrics.width);
        m.boxLeft = m.left * 64;
        m.boxTop = m.top * 64;
        m.boxBottom = m.top * 64 - static_cast<int32_t>(glyph->metrics.height);
        m.advance = static_cast<int32_t>(glyph->advance.x);
    }
    buildAtlas(atlas);
    loaded = true;
}

void Font::displayText(const std::string& text, float x, float y, float size, bool centred)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!loaded)
        return;
    // Characters without a glyph (codes 128 and up) are skipped, also when measuring.
    int last = -1;
    for (char c : text)
        if (hasGlyph(c))
            last = static_cast<unsigned char>(c);
    if (centred && last < 0)
        return;
    float s = size * 0.0001f;
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    if (centred) {
        float width = -static_cast<float>(letterMetrics[last].advance) + static_cast<float>(letterMetrics[last].boxRight);
        for (char c : text)
            if (hasGlyph(c))
                width += static_cast<float>(letterMetrics[static_cast<unsigned char>(c)].advance);
        const metrics& a = letterMetrics[static_cast<int>('A')];
        float height = static_cast<float>(a.boxTop - a.boxBottom);
        glTranslatef(-width * s / 2.0f, -height * s / 2.0f, 0.0f);
    }
    if (drawbatch::enabled()) {
        // One bind and one glBegin for the whole text; the pen moves on the processor.
        glBindTexture(GL_TEXTURE_2D, letterTextures[0]);
        glBegin(GL_QUADS);
        float pen = 0.0f;
        for (char c : text) {
            if (!hasGlyph(c))
                continue;
            const int code = static_cast<unsigned char>(c);
            glyphQuad(letterMetrics[code], glyphCoords[code], pen, s);
            pen += letterMetrics[code].advance * s;
        }
        glEnd();
    } else {
        for (char c : text) {
            if (!hasGlyph(c))
                continue;
            const int code = static_cast<unsigned char>(c);
            glBindTexture(GL_TEXTURE_2D, letterTextures[code]);
            glBegin(GL_QUADS);
            glyphQuad(letterMetrics[code], glyphCoords[code], 0.0f, s);
            glEnd();
            glTranslatef(letterMetrics[code].advance * s, 0.0f, 0.0f);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}
