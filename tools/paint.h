// The painting toolkit of the picture generator: small vector and colour
// maths, a seeded generator and gradient noise, distance fields, the RGBA
// picture with its compositing, and the PNG and TGA writers.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace paint {

constexpr float PI = 3.14159265358979f;

// ---------------------------------------------------------------------------
// Small maths

struct Vec {
    float x;
    float y;
};

Vec operator+(Vec a, Vec b);
Vec operator-(Vec a, Vec b);
Vec operator*(Vec a, float s);
float dot(Vec a, Vec b);
float length(Vec a);

float clamp01(float v);
float mix(float a, float b, float t);
float smoothstep(float e0, float e1, float v);

// A colour in linear 0..1 components.
struct Rgb {
    float r;
    float g;
    float b;
};

Rgb operator*(Rgb c, float s);
Rgb operator+(Rgb a, Rgb b);
Rgb mix(Rgb a, Rgb b, float t);

// A colour ramp: stops at increasing positions, linear between them.
struct RampStop {
    float at;
    Rgb colour;
    float alpha;
};

void sampleRamp(const std::vector<RampStop>& ramp, float t, Rgb& colour, float& alpha);

// A fixed-seed generator of its own (the standard distributions differ between
// library versions, which would change the pictures).
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    uint64_t state;
};

uint32_t hash3(int32_t x, int32_t y, uint32_t seed);

int wrapIndex(int v, int period);

// Gradient noise, about -1..1. With period > 0 the lattice wraps every
// `period` units, so noise sampled over 0..period tiles seamlessly.
float gradientNoise(float x, float y, int period, uint32_t seed);

// Fractal sum of noise octaves, about -1..1; the period doubles with each octave.
float fbm(float x, float y, int octaves, int period, uint32_t seed);

// ---------------------------------------------------------------------------
// Signed distance functions (negative inside), in shape units.

float sdCircle(Vec p, Vec c, float r);

float sdEllipse(Vec p, Vec c, Vec radii);

float sdRoundBox(Vec p, Vec c, Vec half, float round);

float sdPolygon(Vec p, const std::vector<Vec>& v);

// A symmetric outline from its right half (listed from the centre line at the
// front to the centre line at the back).
std::vector<Vec> mirrored(const std::vector<Vec>& rightHalf);

std::vector<Vec> flippedX(const std::vector<Vec>& poly);

using Sdf = std::function<float(Vec)>;

// Outward direction of a distance field, by central differences.
Vec gradient(const Sdf& sdf, Vec p);

// ---------------------------------------------------------------------------
// Lit spheres (planets), in coordinates of the unit sphere: x right, y up,
// z towards the viewer.

// A crater: the direction of its centre on the sphere and its angular radius.
struct Crater {
    float x, y, z;
    float size;
};

// How much the craters brighten (above 0) or darken (below 0) the ground at
// (x, y, z) under a light from (lightX, lightY): each a bowl with a raised
// rim, dark inside and lit on the side facing the light.
float craterRelief(const std::vector<Crater>& craters, float x, float y, float z, float lightX, float lightY);

// ---------------------------------------------------------------------------
// Pictures

struct Pixel {
    float r, g, b, a; // premultiplied
};

class Image {
public:
    Image(int width_, int height_) : width(width_), height(height_), pixels(static_cast<size_t>(width_) * height_, {0, 0, 0, 0}) {}

    Pixel& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Shape coordinates of a pixel centre: -1..1 across, y up (row 0 is the top).
    Vec shapePoint(int x, int y) const
    {
        return {(static_cast<float>(x) + 0.5f) / width * 2.0f - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) / height * 2.0f};
    }
    // Size of one pixel in shape units (the horizontal one).
    float pixelSize() const { return 2.0f / width; }

    // Calls f(pixel, shape point) for every pixel.
    template <typename F>
    void forEach(F f)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f(at(x, y), shapePoint(x, y));
    }

    int width;
    int height;
    std::vector<Pixel> pixels;
};

// Composites colour c with opacity a over a pixel.
void over(Pixel& p, Rgb c, float a);

// Adds light: brightens colour without covering what lies below; opacity grows
// with the light so the glow also shows under normal transparency.
void glow(Pixel& p, Rgb c, float amount);

// Anti-aliased coverage of a distance value for a pixel of size px.
float coverage(float d, float px);

// A soft round glow: colour falling off like a Gaussian from c.
void paintGlow(Image& img, Vec c, float radius, Rgb colour, float strength);

// Writes the image as an 8-bit RGBA PNG with the usual filter heuristic.
bool writePng(const Image& img, const std::string& path);

// Writes the image as an uncompressed 32-bit TGA, stored bottom row first
// (the format's default origin, which every reader understands).
bool writeTga(const Image& img, const std::string& path);

} // namespace paint
