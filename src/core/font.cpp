// Glyph rasterising and text drawing for the one font of the game.
#include "font.h"

#include <GL/glew.h>

#include <iostream>
#include <vector>

FT_Face face = nullptr;
uint32_t letterTextures[128];
metrics letterMetrics[128];

namespace {

FT_Library library = nullptr;

// Only characters with a glyph are drawn or measured.
bool hasGlyph(char c) { return static_cast<unsigned char>(c) < 128; }

} // namespace

Font::Font(const std::string& fileName)
    : loaded(false)
{
    glEnable(GL_TEXTURE_2D);
    glGenTextures(128, letterTextures);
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
    if (FT_Set_Pixel_Sizes(face, 0, 300) == FT_Err_Unknown_File_Format) {
        std::cout << "Error setting font size" << std::endl;
        return;
    }
    std::vector<unsigned char> image;
    for (int c = 0; c < 128; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) == FT_Err_Unknown_File_Format) {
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

        const FT_Bitmap& bitmap = glyph->bitmap;
        unsigned width = bitmap.width;
        unsigned rows = bitmap.rows;
        image.assign(static_cast<size_t>(width) * rows * 2, 0);
        for (unsigned row = 0; row < rows; ++row) {
            // The image's first row is the glyph's bottom row.
            const unsigned char* source = bitmap.buffer + static_cast<long>(rows - 1 - row) * bitmap.pitch;
            for (unsigned col = 0; col < width; ++col) {
                image[(row * width + col) * 2] = 255;
                image[(row * width + col) * 2 + 1] = source[col];
            }
        }
        glBindTexture(GL_TEXTURE_2D, letterTextures[c]);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(rows), 0,
                     GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, image.empty() ? nullptr : image.data());
    }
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
    for (char c : text) {
        if (!hasGlyph(c))
            continue;
        const metrics& m = letterMetrics[static_cast<unsigned char>(c)];
        glBindTexture(GL_TEXTURE_2D, letterTextures[static_cast<unsigned char>(c)]);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(m.boxLeft * s, m.boxBottom * s);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(m.boxLeft * s, m.boxTop * s);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(m.boxRight * s, m.boxTop * s);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(m.boxRight * s, m.boxBottom * s);
        glEnd();
        glTranslatef(m.advance * s, 0.0f, 0.0f);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}
