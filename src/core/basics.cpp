// The numeric toolbox, game time, the random draw, and the fixed textures.
#include "basics.h"

#include <GL/glew.h>
#include <AL/alut.h>
#include <SDL.h>
#include <SOIL/SOIL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

const int32_t w = 1280;
const int32_t h = 1024;
uint32_t TIMEOFFSET = 0;

std::vector<uint32_t> textures;
std::vector<uint32_t> projTextures;
std::vector<uint32_t> uiTextures;

namespace {

uint32_t randomState = 1;

const char* const TEXTUREFILES[TEXTURECOUNT] = {
    "player.png", "mouse.png", "enemy.png", "explosion.png", "laser.png",
    "bulletDot.png", "fragment.png", "blast.png", "shockwaveBullet.png",
    "dust.png", "mars.png", "radar.png", "enemyRadar.png", "playerRadar.png",
    "bluestar.png", "dotTriad.png", "diamondParticle.png", "flame.tga",
    "wormhole1.tga", "map.png", "whiteDot.png", "cloud.png", "smokeColors.png",
    "background2.png",
};

const char* const PROJTEXTUREFILES[PROJTEXTURECOUNT] = {
    "bulletDot.png", "fragment.png", "shockwaveBullet.png",
};

const char* const UITEXTUREFILES[UITEXTURECOUNT] = {
    "buttonUp.png", "buttonSel.png", "buttonDown.png", "buttonDownSel.png", "arrow.png",
};

} // namespace

float square(float v) { return v * v; }

float sqPointDistance(point a, point b)
{
    float dx = std::fabs(a.x - b.x);
    float dy = std::fabs(a.y - b.y);
    float sum = dx * dx + dy * dy;
    return sum;
}

float pointDistance(point a, point b)
{
    float sum = sqPointDistance(a, b);
    return std::sqrt(sum);
}

float magnitude(point v)
{
    float sum = v.x * v.x + v.y * v.y;
    return std::sqrt(sum);
}

point normalize(point v)
{
    float length = magnitude(v);
    if (length == 0.0f)
        return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}

bool intersectCircleLine(point a, point b, point c, float r)
{
    point d = {b.x - a.x, b.y - a.y};
    float t = -((a.x - c.x) * d.x + (a.y - c.y) * d.y) / (d.x * d.x + d.y * d.y);
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    point p = {a.x + d.x * t - c.x, a.y + d.y * t - c.y};
    return r * r > p.x * p.x + p.y * p.y;
}

float randLoc() { return static_cast<float>((7 * gameRand()) % 200000 - 100000); }

float closeRandLoc(int n) { return static_cast<float>(((7 * gameRand()) % n) * 2 - n); }

std::string toString(float v)
{
    std::ostringstream text;
    text << v;
    return text.str();
}

int32_t pixelToGame(float v) { return static_cast<int32_t>(v); }

float gameToPixel(int32_t n) { return static_cast<float>(n); }

int32_t addClamped(int32_t a, int32_t b)
{
    int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, sum)));
}

void setTime(uint32_t t) { TIMEOFFSET = t - SDL_GetTicks(); }

uint32_t getTime() { return SDL_GetTicks() + TIMEOFFSET; }

void seedRandom(uint32_t seed) { randomState = seed; }

int32_t gameRand()
{
    // A linear congruential generator whose upper bits give the 15-bit draw.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7fff);
}

uint32_t textureAt(const std::vector<uint32_t>& list, int32_t slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= list.size())
        return 0;
    return list[slot];
}

uint32_t loadSingleTexture(const std::string& fileName, int mode)
{
    unsigned int flags = SOIL_FLAG_INVERT_Y;
    if (mode == 1)
        flags |= SOIL_FLAG_MIPMAPS;
    else if (mode != 0)
        return 0;
    uint32_t texture = SOIL_load_OGL_texture(fileName.c_str(), SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID, flags);
    if (texture == 0)
        std::cout << "SOIL error loading " << fileName << ": " << SOIL_last_result() << std::endl;
    else
        glBindTexture(GL_TEXTURE_2D, texture);
    return texture;
}

uint32_t loadSingleTexture(const std::string& fileName, std::vector<uint32_t>& list, int mode)
{
    uint32_t texture = loadSingleTexture(fileName, mode);
    list.push_back(texture);
    return texture;
}

void loadTextures()
{
    glEnable(GL_TEXTURE_2D);
    for (int slot = 0; slot < TEXTURECOUNT; ++slot) {
        int mode = slot == TEXBACKGROUND ? 0 : 1;
        uint32_t texture = loadSingleTexture(TEXTUREFILES[slot], textures, mode);
        if (slot == TEXDUST && texture != 0) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
    }
    for (int slot = 0; slot < PROJTEXTURECOUNT; ++slot)
        loadSingleTexture(PROJTEXTUREFILES[slot], projTextures, 1);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    reportError();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void loadUITextures()
{
    glEnable(GL_TEXTURE_2D);
    for (int slot = 0; slot < UITEXTURECOUNT; ++slot) {
        uint32_t texture = SOIL_load_OGL_texture(UITEXTUREFILES[slot], SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID,
                                                 SOIL_FLAG_INVERT_Y | SOIL_FLAG_MIPMAPS);
        uiTextures.push_back(texture);
        if (texture != 0)
            glBindTexture(GL_TEXTURE_2D, texture);
        else
            std::cout << "SOIL loading error on " << UITEXTUREFILES[slot] << ": " << SOIL_last_result() << std::endl;
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    reportError();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void drawTexturedSquare(float s)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-s, -s);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-s, s);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(s, s);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(s, -s);
    glEnd();
}

void drawStackedSquares()
{
    glBegin(GL_QUADS);
    for (int i = 0; i < 100; ++i) {
        float z = i / 100.0f;
        glVertex3f(-1.0f, -1.0f, z);
        glVertex3f(-1.0f, 1.0f, z);
        glVertex3f(1.0f, 1.0f, z);
        glVertex3f(1.0f, -1.0f, z);
    }
    glEnd();
}

void reportError()
{
    switch (glGetError()) {
    case GL_NO_ERROR: break;
    case GL_INVALID_ENUM: std::cout << "Invalid enumerated argument" << std::endl; break;
    case GL_INVALID_VALUE: std::cout << "invalid value" << std::endl; break;
    case GL_INVALID_OPERATION: std::cout << "Invalid operation" << std::endl; break;
    case GL_STACK_OVERFLOW: std::cout << "GL stack overflow" << std::endl; break;
    case GL_STACK_UNDERFLOW: std::cout << "gl stack underflow" << std::endl; break;
    case GL_OUT_OF_MEMORY: std::cout << "out of memory" << std::endl; break;
    default: break;
    }
}

void reportSoundError()
{
    ALenum error = alutGetError();
    if (error != ALUT_ERROR_NO_ERROR)
        std::cout << "AL error: " << alutGetErrorString(error) << std::endl;
}
