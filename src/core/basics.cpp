// The numeric toolbox, game time, the random draw, and the fixed textures.
#include "basics.h"

#include "picturePool.h"
#include "recorderInput.h"

#include <GL/glew.h>
#include <AL/alut.h>
#include <SDL.h>
#include <SOIL/SOIL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

// Holds the state that the rest of the game shares, namely its clock offset, random generator and
// texture lists, together with small vector and conversion helpers and plain OpenGL drawing. Most
// of the code turns picture files into textures: a file is decoded, from the prefetched results
// when they have it, then uploaded, and its id is appended to a list. Lists are read by slot
// number, so files must load in the order of the slot enums, and a failed file still takes its
// place as 0. The loaders and drawing helpers need a current OpenGL context.
const int32_t w = 1280;
const int32_t h = 1024;
// Added to the input ticks to give game time. It is unsigned, so an offset that is really negative
// wraps and still adds up correctly.
uint32_t TIMEOFFSET = 0;

std::vector<uint32_t> textures;
std::vector<uint32_t> projTextures;
std::vector<uint32_t> uiTextures;

namespace {

// Starts at 1, so a run that never seeds it draws the same sequence each time. Every draw moves it
// on, so one extra call to gameRand shifts all later results.
uint32_t randomState = 1;

// The order must match TextureSlot, since the position here becomes the slot number. The array
// size is fixed by the enum, so a new slot without a name here would leave a null pointer at the
// end.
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

// n & (n - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64.
bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The picture of a file, rows bottom first: decoded ahead by the picture
// pool, or now on this thread, or, for what the quick reader does not take, by
// the image loader (whose last result then says why it failed, when it does).
DecodedPicture decodePicture(const std::string& fileName, bool mipmaps)
{
    DecodedPicture picture;
    // The second reader runs only when the first has nothing to give.
    if (takePrefetched(fileName, mipmaps, picture) || decodePictureFile(fileName, mipmaps, picture))
        return picture;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = SOIL_load_image(fileName.c_str(), &width, &height, &channels, SOIL_LOAD_AUTO);
    if (!pixels)
        return picture;
    PngPicture& base = picture.base;
    base.width = width;
    base.height = height;
    base.channels = channels;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    base.pixels.resize(row * static_cast<size_t>(height));
    // The loader gives the top row first, so the rows are turned over: with height 4, row 0 goes
    // to row 3 and row 3 to row 0.
    for (int y = 0; y < height; ++y)
        std::copy(pixels + row * static_cast<size_t>(y), pixels + row * static_cast<size_t>(y + 1),
                  base.pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)));
    SOIL_free_image_data(pixels);
    // Other sizes get no levels, because textureOf sends them to the image loader, which makes its
    // own.
    if (mipmaps && powerOfTwo(width) && powerOfTwo(height))
        makeMipmaps(picture);
    return picture;
}

// A new texture of the picture in its own channels, sampled and with the
// mipmaps that the image loader gives it; 0 when there is no picture.
uint32_t uploadPicture(const DecodedPicture& picture, bool mipmaps)
{
    // Indexed by channel count; entry 0 is a filler that the check below keeps from being used.
    static const GLenum formats[5] = {0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    const PngPicture& base = picture.base;
    if (base.pixels.empty() || base.channels < 1 || base.channels > 4 || base.width <= 0 || base.height <= 0)
        return 0;
    const GLenum format = formats[base.channels];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed without padding. An RGB row two texels wide has 6 bytes, but with an
    // alignment of 4 the driver would step 8 and read the next row askew. The caller's setting is
    // put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The filter first: a texture without mipmaps is then given room for
    // its one level only, not for a chain that is never filled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), base.width, base.height, 0, format, GL_UNSIGNED_BYTE,
                 base.pixels.data());
    if (mipmaps) {
        int width = base.width, height = base.height;
        // levels[0] is mipmap level 1, as the base is level 0. Sides halve but stop at 1, so a 64
        // by 16 picture goes 32x8, 16x4, 8x2, 4x1, 2x1, 1x1.
        for (size_t k = 0; k < picture.levels.size(); ++k) {
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(k + 1), static_cast<GLint>(format), width, height, 0,
                         format, GL_UNSIGNED_BYTE, picture.levels[k].data());
        }
    }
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
uint32_t textureOf(const std::string& fileName, const DecodedPicture* given, bool mipmaps)
{
    DecodedPicture own;
    if (!given)
        own = decodePicture(fileName, mipmaps);
    const DecodedPicture& picture = given ? *given : own;
    const PngPicture& base = picture.base;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // An empty picture skips this branch and comes out of uploadPicture as 0. The Y flip matches
    // the bottom-first rows of the quick way, so both give the same orientation.
    if (!base.pixels.empty() &&
        (!powerOfTwo(base.width) || !powerOfTwo(base.height) || base.width > largest || base.height > largest))
        return SOIL_load_OGL_texture(fileName.c_str(), SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID,
                                     SOIL_FLAG_INVERT_Y | (mipmaps ? static_cast<unsigned>(SOIL_FLAG_MIPMAPS) : 0u));
    return uploadPicture(picture, mipmaps);
}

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
    // Only an exactly zero length needs the guard, as the division would then be 0/0.
    if (length == 0.0f)
        return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}

bool intersectCircleLine(point a, point b, point c, float r)
{
    point d = {b.x - a.x, b.y - a.y};
    // t is the place on the line nearest to c, as a share of a-b, then held to 0..1 so that the
    // nearest point stays on the segment. For a (0, 0), b (10, 0), c (4, 3) and r 5, t is 0.4, p
    // is (0, -3), and 25 > 9 gives true.
    float t = -((a.x - c.x) * d.x + (a.y - c.y) * d.y) / (d.x * d.x + d.y * d.y);
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    point p = {a.x + d.x * t - c.x, a.y + d.y * t - c.y};
    return r * r > p.x * p.x + p.y * p.y;
}

// 7 times a draw reaches 229369, so draws from 28572 up wrap round: 32767 gives 29369 and so
// -70631.
float randLoc() { return static_cast<float>((7 * gameRand()) % 200000 - 100000); }

// The result moves in steps of 2 from -n. With n 10, a draw of 41 gives 287 % 10 = 7, then 14 - 10
// = 4.
float closeRandLoc(int n) { return static_cast<float>(((7 * gameRand()) % n) * 2 - n); }

std::string toString(float v)
{
    // Large values turn to exponents: 1234567 becomes 1.23457e+06.
    std::ostringstream text;
    text << v;
    return text.str();
}

// Both 2.7 and -2.7 lose their fraction, giving 2 and -2. The truncated value must fit an int32,
// or the conversion is undefined.
int32_t pixelToGame(float v) { return static_cast<int32_t>(v); }

// Beyond 2^24 a float cannot hold every integer: 16777217 becomes 16777216.
float gameToPixel(int32_t n) { return static_cast<float>(n); }

int32_t addClamped(int32_t a, int32_t b)
{
    // Summed in 64 bits, where two int32 values cannot overflow, and only then clamped: INT32_MAX
    // + 16 stays INT32_MAX.
    int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, sum)));
}

// Setting 2000 at tick 5000 stores -3000 modulo 2^32, and at tick 5100 getTime gives 2100.
void setTime(uint32_t t) { TIMEOFFSET = t - frameInput().ticks(); }

uint32_t getTime() { return frameInput().ticks() + TIMEOFFSET; }

void seedRandom(uint32_t seed) { randomState = seed; }

uint32_t randomGeneratorState() { return randomState; }

// The unsigned product wraps modulo 2^32 by design. From state 1 the next state is 2745024, and
// its upper half gives a draw of 41.
int32_t gameRand()
{
    // A linear congruential generator whose upper bits give the 15-bit draw.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7fff);
}

uint32_t textureAt(const std::vector<uint32_t>& list, int32_t slot)
{
    // The sign is tested first, since a negative slot cast to size_t would become a huge index.
    if (slot < 0 || static_cast<size_t>(slot) >= list.size())
        return 0;
    return list[slot];
}

uint32_t loadSingleTexture(const std::string& fileName, int mode)
{
    if (mode != 0 && mode != 1)
        return 0;
    // On success the texture is left bound, so a caller can go on setting its parameters.
    uint32_t texture = textureOf(fileName, nullptr, mode == 1);
    if (texture == 0)
        std::cout << "SOIL error loading " << fileName << ": " << SOIL_last_result() << std::endl;
    else
        glBindTexture(GL_TEXTURE_2D, texture);
    return texture;
}

uint32_t loadSingleTexture(const std::string& fileName, std::vector<uint32_t>& list, int mode)
{
    uint32_t texture = loadSingleTexture(fileName, mode);
    // A failure is appended too, so that later files keep their slot numbers.
    list.push_back(texture);
    return texture;
}

void prefetchFixedTextures()
{
    // The largest picture first, so that it is under way from the start.
    prefetchPictures({TEXTUREFILES[TEXBACKGROUND]}, false);
    std::vector<std::string> files(TEXTUREFILES, TEXTUREFILES + TEXTURECOUNT);
    // The background is already requested above, without mipmaps as loadTextures wants it. The
    // shots' files need no entry of their own, being in the main list.
    files.erase(files.begin() + TEXBACKGROUND);
    files.insert(files.end(), UITEXTUREFILES, UITEXTUREFILES + UITEXTURECOUNT);
    prefetchPictures(files, true);
}

void loadTextures()
{
    prefetchFixedTextures();
    glEnable(GL_TEXTURE_2D);
    // The shots' three pictures are also slots of the main list: each file is
    // decoded once and given to both textures.
    std::vector<std::pair<std::string, DecodedPicture>> shared;
    for (const char* file : PROJTEXTUREFILES)
        shared.emplace_back(file, DecodedPicture{});
    // Appends one file's texture to a list and leaves it bound. A shared file is decoded at its
    // first use, with mipmaps, and its second use finds the pixels already there; other files take
    // the ordinary path.
    auto load = [&](const char* file, std::vector<uint32_t>& list, bool mipmaps) {
        for (auto& [name, picture] : shared) {
            if (name != file)
                continue;
            if (picture.base.pixels.empty())
                picture = decodePicture(file, true);
            uint32_t texture = textureOf(file, &picture, mipmaps);
            list.push_back(texture);
            if (texture == 0)
                std::cout << "SOIL error loading " << file << ": " << SOIL_last_result() << std::endl;
            else
                glBindTexture(GL_TEXTURE_2D, texture);
            return texture;
        }
        return loadSingleTexture(file, list, mipmaps ? 1 : 0);
    };
    // Slot numbers equal list positions only if textures was empty before this loop.
    for (int slot = 0; slot < TEXTURECOUNT; ++slot) {
        uint32_t texture = load(TEXTUREFILES[slot], textures, slot != TEXBACKGROUND);
        // The dust texture repeats beyond its edges instead of clamping. This must directly follow
        // its load, while it is still the bound texture.
        if (slot == TEXDUST && texture != 0) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
    }
    for (int slot = 0; slot < PROJTEXTURECOUNT; ++slot)
        load(PROJTEXTUREFILES[slot], projTextures, true);
    // Both lists have their textures now, so the decoded pixels can be released.
    shared.clear();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    reportError();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void loadUITextures()
{
    glEnable(GL_TEXTURE_2D);
    for (int slot = 0; slot < UITEXTURECOUNT; ++slot) {
        uint32_t texture = textureOf(UITEXTUREFILES[slot], nullptr, true);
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
    // A vertex takes the texture corner current when it is issued, so each corner is set before
    // its vertex. The last one, (1, 0), stays current afterwards.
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
    // glGetError clears the flag it returns, so each error prints once, and a further pending one
    // waits for the next call.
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
    // Names shared by the main and shot lists appear twice, giving 24 + 3 + 5 = 32 entries.
    std::vector<std::string> files(TEXTUREFILES, TEXTUREFILES + TEXTURECOUNT);
    files.insert(files.end(), PROJTEXTUREFILES, PROJTEXTUREFILES + PROJTEXTURECOUNT);
    files.insert(files.end(), UITEXTUREFILES, UITEXTUREFILES + UITEXTURECOUNT);
    return files;
}
