// The numeric toolbox, game time, the random draw, and the fixed textures.
#include "basics.h"

#include "recorderInput.h"

#include <GL/glew.h>
#include <AL/alut.h>
#include <SDL.h>
#include <SOIL/SOIL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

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

// A picture as decoded from its file, turned upside down so that row 0 is its
// bottom row (texture row 0); no pixels when it could not be read (SOIL's last
// result then says why).
struct Picture {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
};

Picture decodePicture(const std::string& fileName)
{
    Picture picture;
    picture.pixels = SOIL_load_image(fileName.c_str(), &picture.width, &picture.height, &picture.channels,
                                     SOIL_LOAD_AUTO);
    if (!picture.pixels)
        return picture;
    const size_t row = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.channels);
    for (int top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.pixels + row * static_cast<size_t>(top),
                         picture.pixels + row * static_cast<size_t>(top + 1),
                         picture.pixels + row * static_cast<size_t>(bottom));
    return picture;
}

void freePicture(Picture& picture)
{
    if (picture.pixels)
        SOIL_free_image_data(picture.pixels);
    picture.pixels = nullptr;
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The mipmap levels of a picture whose sides are powers of two, each texel the
// rounded mean of its block of the full picture, block sides doubling from 2
// (as the image loader computes them), uploaded into the bound texture. The
// block sums of a level are the sums of four blocks of the level before, so
// every level costs only its own size.
void uploadMipmaps(const Picture& picture, GLenum format)
{
    const int channels = picture.channels;
    int width = picture.width, height = picture.height;
    std::vector<uint32_t> sums(picture.pixels,
                               picture.pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
    std::vector<uint32_t> next;
    std::vector<unsigned char> level;
    for (int k = 1; (1 << k) <= picture.width || (1 << k) <= picture.height; ++k) {
        const int nextWidth = std::max(1, width / 2), nextHeight = std::max(1, height / 2);
        next.assign(static_cast<size_t>(nextWidth) * static_cast<size_t>(nextHeight) * channels, 0u);
        for (int j = 0; j < nextHeight; ++j)
            for (int i = 0; i < nextWidth; ++i)
                for (int dj = 0; dj < 2 && 2 * j + dj < height; ++dj)
                    for (int di = 0; di < 2 && 2 * i + di < width; ++di)
                        for (int c = 0; c < channels; ++c)
                            next[(static_cast<size_t>(j) * nextWidth + i) * channels + c] +=
                                sums[(static_cast<size_t>(2 * j + dj) * width + 2 * i + di) * channels + c];
        sums.swap(next);
        width = nextWidth;
        height = nextHeight;
        const uint32_t area = static_cast<uint32_t>(std::min(1 << k, picture.width)) *
                              static_cast<uint32_t>(std::min(1 << k, picture.height));
        level.resize(sums.size());
        for (size_t n = 0; n < sums.size(); ++n)
            level[n] = static_cast<unsigned char>((sums[n] + area / 2) / area);
        glTexImage2D(GL_TEXTURE_2D, k, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                     level.data());
    }
}

// A new texture of the picture in its own channels, sampled and with the
// mipmaps that the image loader gives it; 0 when there is no picture.
uint32_t uploadPicture(const Picture& picture, bool mipmaps)
{
    static const GLenum formats[5] = {0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    if (!picture.pixels || picture.channels < 1 || picture.channels > 4 || picture.width <= 0 ||
        picture.height <= 0)
        return 0;
    const GLenum format = formats[picture.channels];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), picture.width, picture.height, 0, format,
                 GL_UNSIGNED_BYTE, picture.pixels);
    if (mipmaps)
        uploadMipmaps(picture, format);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    return texture;
}

// The texture of a file: the picture given (decoded before, for a file used
// twice) or decoded now. A picture the quick way cannot take (sides that are
// not powers of two, or larger than the driver takes) goes to the image
// loader itself, which resizes it.
uint32_t textureOf(const std::string& fileName, const Picture& given, bool mipmaps)
{
    Picture picture = given.pixels ? given : decodePicture(fileName);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    uint32_t texture = 0;
    if (picture.pixels && (!powerOfTwo(picture.width) || !powerOfTwo(picture.height) || picture.width > largest ||
                           picture.height > largest))
        texture = SOIL_load_OGL_texture(fileName.c_str(), SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID,
                                        SOIL_FLAG_INVERT_Y | (mipmaps ? static_cast<unsigned>(SOIL_FLAG_MIPMAPS) : 0u));
    else
        texture = uploadPicture(picture, mipmaps);
    if (!given.pixels)
        freePicture(picture);
    return texture;
}

// Hands the memory the decoding freed back to the system, so that it does not
// stay resident for the whole run.
void releaseFreedMemory() { malloc_trim(0); }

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

void setTime(uint32_t t) { TIMEOFFSET = t - frameInput().ticks(); }

uint32_t getTime() { return frameInput().ticks() + TIMEOFFSET; }

void seedRandom(uint32_t seed) { randomState = seed; }

uint32_t randomGeneratorState() { return randomState; }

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
    if (mode != 0 && mode != 1)
        return 0;
    uint32_t texture = textureOf(fileName, Picture{}, mode == 1);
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
    // The shots' three pictures are also slots of the main list: each file is
    // decoded once and given to both textures.
    std::vector<std::pair<std::string, Picture>> shared;
    for (const char* file : PROJTEXTUREFILES)
        shared.emplace_back(file, Picture{});
    auto load = [&](const char* file, std::vector<uint32_t>& list, bool mipmaps) {
        for (auto& [name, picture] : shared) {
            if (name != file)
                continue;
            if (!picture.pixels)
                picture = decodePicture(file);
            uint32_t texture = textureOf(file, picture, mipmaps);
            list.push_back(texture);
            if (texture == 0)
                std::cout << "SOIL error loading " << file << ": " << SOIL_last_result() << std::endl;
            else
                glBindTexture(GL_TEXTURE_2D, texture);
            return texture;
        }
        return loadSingleTexture(file, list, mipmaps ? 1 : 0);
    };
    for (int slot = 0; slot < TEXTURECOUNT; ++slot) {
        uint32_t texture = load(TEXTUREFILES[slot], textures, slot != TEXBACKGROUND);
        if (slot == TEXDUST && texture != 0) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
    }
    for (int slot = 0; slot < PROJTEXTURECOUNT; ++slot)
        load(PROJTEXTUREFILES[slot], projTextures, true);
    for (auto& entry : shared)
        freePicture(entry.second);
    releaseFreedMemory();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    reportError();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void loadUITextures()
{
    glEnable(GL_TEXTURE_2D);
    for (int slot = 0; slot < UITEXTURECOUNT; ++slot) {
        uint32_t texture = textureOf(UITEXTUREFILES[slot], Picture{}, true);
        uiTextures.push_back(texture);
        if (texture != 0)
            glBindTexture(GL_TEXTURE_2D, texture);
        else
            std::cout << "SOIL loading error on " << UITEXTUREFILES[slot] << ": " << SOIL_last_result() << std::endl;
    }
    releaseFreedMemory();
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

std::vector<std::string> fixedTextureFiles()
{
    std::vector<std::string> files(TEXTUREFILES, TEXTUREFILES + TEXTURECOUNT);
    files.insert(files.end(), PROJTEXTUREFILES, PROJTEXTUREFILES + PROJTEXTURECOUNT);
    files.insert(files.end(), UITEXTUREFILES, UITEXTUREFILES + UITEXTURECOUNT);
    return files;
}
