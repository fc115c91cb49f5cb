// Shared numeric toolbox, the window size, the world bounds, game time, the
// random draw, and the fixed texture slot lists with their loaders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A position, velocity, direction or screen point; component arithmetic is
// written out by callers.
struct point {
    float x;
    float y;
};

extern const int32_t w;
extern const int32_t h;
extern uint32_t TIMEOFFSET;

const float XBOUND = 100000.0f;
const float YBOUND = 100000.0f;
const float GRAVITYMULTIPLIER = 0.000001f;
const float collisionRadius = 50.0f;

/// v squared.
float square(float v);
/// Distance between two points, each step rounded to float.
float pointDistance(point a, point b);
/// Squared distance, for comparisons against a squared radius.
float sqPointDistance(point a, point b);
/// Length of a vector.
float magnitude(point v);
/// Unit vector along v; a zero vector gives (0, 0) so nothing turns into NaN.
point normalize(point v);
/// True when the segment a-b passes strictly closer than r to c.
bool intersectCircleLine(point a, point b, point c, float r);
/// A random world coordinate in -100000..99999.
float randLoc();
/// A random coordinate in -n..n-2, for n > 0.
float closeRandLoc(int n);
/// Six significant digits in general notation, as a default stream writes a float.
std::string toString(float v);
/// v truncated toward zero.
int32_t pixelToGame(float v);
/// n as a float.
float gameToPixel(int32_t n);
/// a + b held to the int32 range: a saved counter advanced by frame times never overflows.
int32_t addClamped(int32_t a, int32_t b);
/// Sets game time to t now.
void setTime(uint32_t t);
/// Current game time in milliseconds.
uint32_t getTime();

/// Seeds the one random generator of the game.
void seedRandom(uint32_t seed);
/// The generator's whole state, for checking that two runs drew alike.
uint32_t randomGeneratorState();
/// One random draw, an integer in 0..32767.
int32_t gameRand();

// Slots of the main texture list, in load order.
enum TextureSlot {
    TEXPLAYER, TEXMOUSE, TEXENEMY, TEXEXPLOSION, TEXLASER, TEXBULLETDOT,
    TEXFRAGMENT, TEXBLAST, TEXSHOCKWAVEBULLET, TEXDUST, TEXMARS, TEXRADAR,
    TEXENEMYRADAR, TEXPLAYERRADAR, TEXBLUESTAR, TEXDOTTRIAD,
    TEXDIAMONDPARTICLE, TEXFLAME, TEXWORMHOLE, TEXMAP, TEXWHITEDOT, TEXCLOUD,
    TEXSMOKECOLORS, TEXBACKGROUND, TEXTURECOUNT
};
enum ProjTextureSlot { PROJTEXBULLETDOT, PROJTEXFRAGMENT, PROJTEXSHOCKWAVE, PROJTEXTURECOUNT };
enum UITextureSlot {
    UITEXBUTTONUP, UITEXBUTTONSEL, UITEXBUTTONDOWN, UITEXBUTTONDOWNSEL, UITEXARROW, UITEXTURECOUNT
};

extern std::vector<uint32_t> textures;
extern std::vector<uint32_t> projTextures;
extern std::vector<uint32_t> uiTextures;

/// The texture of a slot of a list, or 0 when the slot is not in the list.
uint32_t textureAt(const std::vector<uint32_t>& list, int32_t slot);

/// Loads an image as a new texture (mode 1 with mipmaps, 0 without); 0 on failure.
uint32_t loadSingleTexture(const std::string& fileName, int mode);
/// The same, and appends the result (even 0) to the list.
uint32_t loadSingleTexture(const std::string& fileName, std::vector<uint32_t>& list, int mode);
/// The picture files of the fixed lists (textures, projTextures, uiTextures), in load order.
std::vector<std::string> fixedTextureFiles();
/// Starts decoding the fixed lists' pictures on worker threads, ahead of loadTextures and loadUITextures.
void prefetchFixedTextures();
/// Fills textures and projTextures.
void loadTextures();
/// Fills uiTextures.
void loadUITextures();
/// Draws the bound texture on a square of half-size s centred on the current
/// origin: texture corner (0,0) at (-s,-s), (0,1) at (-s,s), (1,1) at (s,s), (1,0) at (s,-s).
void drawTexturedSquare(float s);
/// Draws 100 unit squares stacked at depths 0, 0.01 .. 0.99, without texture
/// coordinates: the carrier that the flame and wormhole shaders shape.
void drawStackedSquares();
/// Prints one pending OpenGL error, if any.
void reportError();
/// Prints the audio toolkit's pending error, if any.
void reportSoundError();
