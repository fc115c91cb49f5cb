// The player's exhaust smoke: samples with velocities and counts, drawn as
// shader-animated particle clouds; batched, each puff only as far out as its
// smoke can show.
#include "smokeTrail.h"

#include "drawBatch.h"
#include "emitterList.h"
#include "programCache.h"
#include "shippedSmoke.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

// A fragment whose alpha stays below this much is stored as alpha 0, and the
// blending then leaves its pixel exactly as it was (a quarter of the step
// that rounding to 8 bits would allow, for the renderer's own rounding).
const float CLEARALPHA = 0.25f / 255.0f;
// Steps of the radius table from the puff's centre (0) to the inscribed
// circle of its square (1), beyond which the shaders' rounding-off leaves
// nothing at all.
const int RADII = 128;
// Room for the interpolated texture corners of a cut square against those
// of the whole one, in puff radii.
const float ROOM = 1.0f / 512.0f;
// How far the renderer's estimate of a pixel's texel footprint may run past
// the exact one, in mipmap levels.
const float LODSLACK = 0.5f;
// A linear sample reads texels within one texel of its point; this much more
// leaves room for the renderer's fixed-point rounding of the point.
const float REACH = 1.25f;

// The most a picture can give some distance out from the centre of a puff:
// per radius step k (k / RADII of the puff's radius), the most alpha and the
// most of any colour channel that a linear sample of mipmap levels 0..L can
// take anywhere that far out or farther; and per column of the first level,
// its most alpha down the column (for the colour ramp).
struct Reach {
    uint32_t texture = 0;
    int width = 0, height = 0;
    bool usable = false;
    bool mipmapped = false;
    bool wrapsAcross = true;
    std::vector<std::array<float, RADII + 1>> alpha, colour;
    std::vector<float> columnAlpha;
};

// Where a texture's tables are, which stay in place as more are added.
std::deque<Reach> reaches;

// The texels of one level of the texture bound to the active unit, RGBA;
// opaque white wherever the read leaves them unwritten, so that a failed read
// shows everywhere.
std::vector<unsigned char> readLevel(int level, int w, int h)
{
    std::vector<unsigned char> texels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPopClientAttrib();
    return texels;
}

// The tables of one level, w by h texels, from the centre of a puff out;
// across an edge of a picture that repeats a texel is read from the far side
// too, and so reaches every radius.
void addLevel(Reach& reach, const std::vector<unsigned char>& texels, int w, int h)
{
    std::array<float, RADII + 1> alpha{}, colour{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* t = &texels[(static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4];
            // The square of points whose sample reads this texel, from -1 to 1 across the puff.
            const float x0 = 2.0f * (x + 0.5f - REACH) / w - 1.0f, x1 = 2.0f * (x + 0.5f + REACH) / w - 1.0f;
            const float y0 = 2.0f * (y + 0.5f - REACH) / h - 1.0f, y1 = 2.0f * (y + 0.5f + REACH) / h - 1.0f;
            const bool across = x0 < -1.0f || x1 > 1.0f || y0 < -1.0f || y1 > 1.0f;
            const float farthest =
                std::hypot(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(y0), std::fabs(y1)));
            const size_t k = reach.wrapsAcross && across
                                 ? RADII
                                 : static_cast<size_t>(std::min(RADII, static_cast<int>(farthest * RADII)));
            alpha[k] = std::max(alpha[k], t[3] / 255.0f);
            colour[k] = std::max(colour[k], std::max({t[0], t[1], t[2]}) / 255.0f);
        }
    // From each radius outwards, and from the finer levels on.
    for (size_t k = RADII; k-- > 0;) {
        alpha[k] = std::max(alpha[k], alpha[k + 1]);
        colour[k] = std::max(colour[k], colour[k + 1]);
    }
    if (!reach.alpha.empty())
        for (size_t k = 0; k <= RADII; ++k) {
            alpha[k] = std::max(alpha[k], reach.alpha.back()[k]);
            colour[k] = std::max(colour[k], reach.colour.back()[k]);
        }
    reach.alpha.push_back(alpha);
    reach.colour.push_back(colour);
}

// Reads every level of the texture bound to the active unit into its
// tables; unusable when it has no picture or samples anything but its own
// levels from the first by their exact footprint.
Reach readReach(uint32_t texture, int width, int height)
{
    Reach reach;
    reach.texture = texture;
    reach.width = width;
    reach.height = height;
    GLint wrapS = 0, wrapT = 0, minify = 0, magnify = 0, baseLevel = -1, packBuffer = 0;
    GLfloat bias = 1.0f, envBias = 1.0f;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minify);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnify);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &baseLevel);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, &bias);
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &envBias);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    if (width <= 0 || height <= 0 || packBuffer != 0 || baseLevel != 0 || bias != 0.0f || envBias != 0.0f ||
        (magnify != GL_LINEAR && magnify != GL_NEAREST))
        return reach;
    reach.mipmapped = minify != GL_LINEAR && minify != GL_NEAREST;
    reach.wrapsAcross = wrapS != GL_CLAMP_TO_EDGE || wrapT != GL_CLAMP_TO_EDGE;
    for (int level = 0; level < 32 && (level == 0 || reach.mipmapped); ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w <= 0 || h <= 0)
            break;
        const std::vector<unsigned char> texels = readLevel(level, w, h);
        addLevel(reach, texels, w, h);
        if (level == 0) {
            reach.columnAlpha.assign(static_cast<size_t>(w), 0.0f);
            for (size_t i = 0; i < texels.size(); i += 4) {
                float& column = reach.columnAlpha[(i / 4) % static_cast<size_t>(w)];
                column = std::max(column, texels[i + 3] / 255.0f);
            }
        }
    }
    reach.usable = !reach.alpha.empty();
    return reach;
}

// The tables of the texture bound to the active unit, read again when it
// has another size than when they were made.
const Reach& reachOf(uint32_t texture)
{
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    for (Reach& reach : reaches)
        if (reach.texture == texture) {
            if (reach.width != width || reach.height != height)
                reach = readReach(texture, width, height);
            return reach;
        }
    reaches.push_back(readReach(texture, width, height));
    return reaches.back();
}

// The most alpha a ramp's sample at position u along it can take (the
// sample's point is the same all over a puff: the first level, filtered).
float rampAlpha(const Reach& ramp, float u)
{
    const int w = static_cast<int>(ramp.columnAlpha.size());
    const int centre = static_cast<int>(std::floor(u * static_cast<float>(w)));
    float most = 0.0f;
    for (int i = centre - 2; i <= centre + 2; ++i) {
        const int column = ramp.wrapsAcross ? ((i % w) + w) % w : std::clamp(i, 0, w - 1);
        most = std::max(most, ramp.columnAlpha[static_cast<size_t>(column)]);
    }
    return most;
}

// Pixels per world unit along the plane of the puffs, at the least, in the
// current view; 0 when the plane is tilted against the screen (the puffs'
// sizes on screen then vary).
float leastPixelsPerUnit()
{
    GLfloat modelview[16], projection[16];
    GLint viewport[4] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Columns x, y and w of projection x modelview for points (x, y, 0, 1).
    float m[3][4];
    const int columns[3] = {0, 1, 3};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + r] * modelview[columns[c] * 4 + k];
            m[c][r] = sum;
        }
    const float wc = m[2][3];
    if (m[0][3] != 0.0f || m[1][3] != 0.0f || !(wc > 0.0f))
        return 0.0f;
    // The screen's change per unit along x and y of the plane, and its smallest stretch.
    const float a = m[0][0] / wc * viewport[2] / 2.0f, b = m[1][0] / wc * viewport[2] / 2.0f;
    const float c = m[0][1] / wc * viewport[3] / 2.0f, d = m[1][1] / wc * viewport[3] / 2.0f;
    const float p = a * a + b * b + c * c + d * d, q = a * d - b * c;
    const float smallest = std::sqrt(std::max(0.0f, (p - std::sqrt(std::max(0.0f, p * p - 4.0f * q * q))) / 2.0f));
    return std::isfinite(smallest) ? smallest : 0.0f;
}

// The shaders' smoothstep.
float smoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// How far out from its centre, in puff radii, any puff of a sample can show
// when the brightest it can be is `most` times its picture's alpha and
// colour, its picture read from levels 0..level: 0 when it shows nowhere.
float showingRadius(const Reach& smoke, size_t level, float most)
{
    const std::array<float, RADII + 1>& alpha = smoke.alpha[level];
    const std::array<float, RADII + 1>& colour = smoke.colour[level];
    for (int k = RADII; k-- > 0;) {
        const float r = static_cast<float>(k) / RADII;
        if (most * alpha[static_cast<size_t>(k)] * colour[static_cast<size_t>(k)] * (1.0f - smoothStep(0.6f, 1.0f, r)) >=
            CLEARALPHA)
            return static_cast<float>(k + 1) / RADII;
    }
    return 0.0f;
}

// The squares of one sample's puffs, z each puff's depth, cut to reach
// `radius` out from their centres along each axis (the circle of that radius
// inside), as the corners of the whole squares are given.
void puffSquares(std::vector<float>& to, const std::vector<float>& depths, float radius)
{
    to.clear();
    for (float z : depths) {
        const float corners[4][2] = {{-radius, -radius}, {-radius, radius}, {radius, radius}, {radius, -radius}};
        for (const auto& corner : corners) {
            to.push_back(corner[0]);
            to.push_back(corner[1]);
            to.push_back(z);
        }
    }
}

// The uniforms the shaders take, and their names.
enum { SIZE, PARTICLESIZE, SPINSPEED, VELOCITY, TIME, POSITION, RAND, LIFETIME, SMOKE, COLOR, UNIFORMS };
const char* const UNIFORMNAMES[UNIFORMS] = {"size", "particleSize", "spinSpeed", "velocity", "time",
                                            "position", "rand", "lifetime", "smoke", "color"};

// A program drawing the same puffs as the shipped "smokeTrail" shaders for
// fewer instructions a pixel: the sample's age, and so its colour from the
// ramp and how much it has thinned, is the same all over its puffs, so the
// vertex shader reads the ramp and the fragment shader takes the result.
// Made from the shader files themselves, so that it stays their picture:
// each edit below must find its lines, or there is no such program.
struct Lean {
    bool read = false;
    bool shipped = false;  // the shader files are the shipped ones
    std::string vertex, fragment;  // empty when there is no such program
    bool asked = false, tried = false;
    GLuint program = 0;
    int32_t locations[UNIFORMS] = {};
};
Lean lean;

// The whole text of a file, empty when it cannot be read.
std::string fileText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

// Replaces the one `from` in text by `to`; false when it is not there once.
bool replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// The lean program's two sources from the shipped ones, given in vertex and
// fragment; false when they no longer hold the lines it changes.
bool leanSources(std::string& vertex, std::string& fragment)
{
    return replaceOnce(vertex, "varying float age;", "varying vec4 tint;\nuniform sampler2D color;") &&
           replaceOnce(vertex, "    age = clamp(1.0 - lifetime, 0.0, 1.0);",
                       "    float age = clamp(1.0 - lifetime, 0.0, 1.0);\n"
                       "    vec4 ramp = texture2DLod(color, vec2(0.02 + 0.96 * age, 0.5), 0.0);\n"
                       "    tint = vec4(ramp.rgb, ramp.a * (1.0 - age) * 0.3);") &&
           replaceOnce(fragment, "uniform sampler2D color;\n", "") &&
           replaceOnce(fragment, "varying float age;", "varying vec4 tint;") &&
           replaceOnce(fragment,
                       "    vec4 ramp = texture2D(color, vec2(0.02 + 0.96 * age, 0.5));\n"
                       "    float fade = 1.0 - age;\n"
                       "    gl_FragColor = vec4(ramp.rgb, ramp.a * density * fade * 0.3);",
                       "    gl_FragColor = vec4(tint.rgb, tint.a * density);");
}

// The lean program linked from its sources (or from the driver's binary of
// it kept from an earlier start); 0 when either fails to compile or it fails
// to link, quietly: the shipped program draws the same picture.
GLuint linkLean(const std::string& vertex, const std::string& fragment)
{
    const std::string keptIn = programCacheDir();
    if (GLuint kept = loadCachedProgram(keptIn, vertex, fragment))
        return kept;
    GLuint program = glCreateProgram();
    GLint ok = GL_TRUE;
    for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, &vertex}, std::pair{GL_FRAGMENT_SHADER, &fragment}}) {
        GLuint shader = glCreateShader(kind);
        const GLchar* source = text->c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        ok = ok && compiled;
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    if (ok)
        glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!ok || !linked) {
        glDeleteProgram(program);
        return 0;
    }
    storeCachedProgram(keptIn, vertex, fragment, program);
    return program;
}

// Makes the lean program's sources once, from the shader files in the
// working directory, as the emitters are read from there.
void readLeanSources()
{
    if (lean.read)
        return;
    lean.read = true;
    lean.vertex = fileText("smokeTrail.vs");
    lean.fragment = fileText("smokeTrail.fs");
    // The puffs' reach and the lean program follow the shipped shaders'
    // arithmetic: shaders a modder has changed draw whole, as they are.
    lean.shipped = lean.vertex == SHIPPEDSMOKEVERTEX && lean.fragment == SHIPPEDSMOKEFRAGMENT;
    if (!lean.shipped || !leanSources(lean.vertex, lean.fragment))
        lean.vertex.clear();
}

// The lean program and its uniforms, linked the second time the batched
// smoke is drawn (the first frame on screen is spared the compiling; until
// then the shipped program draws) and again for a new context.
const Lean& leanProgram()
{
    if (lean.tried && (lean.program == 0 || glIsProgram(lean.program)))
        return lean;
    if (!lean.asked) {
        lean.asked = true;
        return lean;
    }
    lean.tried = true;
    lean.program = 0;
    if (!lean.vertex.empty())
        lean.program = linkLean(lean.vertex, lean.fragment);
    for (int k = 0; k < UNIFORMS; ++k)
        lean.locations[k] = lean.program ? glGetUniformLocation(lean.program, UNIFORMNAMES[k]) : -1;
    return lean;
}

} // namespace

SmokeTrail::SmokeTrail()
    : Trail(), size(0.0f), particleSize(0.0f), spinSpeed(0.0f), smokeTexture(0), colorTexture(0), program(0)
{
    std::fill(locations, locations + UNIFORMS, -1);
}

SmokeTrail::SmokeTrail(int length_, point start, int interval_, float width_, float red_, float green_, float blue_,
                       float size_, float particleSize_, float spinSpeed_, unsigned smokeTexture_,
                       unsigned colorTexture_, emitterList& emitters)
    : Trail(length_, start, interval_, width_, red_, green_, blue_), size(size_), particleSize(particleSize_),
      spinSpeed(spinSpeed_), smokeTexture(smokeTexture_), colorTexture(colorTexture_), program(0)
{
    std::fill(locations, locations + UNIFORMS, -1);
    velocities.assign(points.size(), point{0.0f, 0.0f});
    seeds.assign(points.size(), 0.0f);
    counts.assign(points.size(), 0u);

    int found = 0;
    if (emitters.getEmitter("smokeTrail", found)) {
        program = found;
        readLeanSources();
    }
    // Each lookup reports its own missing key or emitter; a missing one stays at -1, which GL ignores.
    for (int k = 0; k < UNIFORMS; ++k) {
        int location = -1;
        if (emitters.getUniform(program, UNIFORMNAMES[k], location))
            locations[k] = location;
    }
}

void SmokeTrail::update(point p, int dt, point velocity, unsigned count)
{
    // No ring, or no interval to step by (which would never stop recording).
    if (length == 0 || interval <= 0)
        return;
    const uint32_t s = sampleCount();
    elapsed += dt;
    while (elapsed >= interval) {
        head = (head + 1) % s;
        points[head] = p;
        pointVisible[head] = visible;
        velocities[head] = velocity;
        counts[head] = count;
        seeds[head] = static_cast<float>(gameRand() % 1000);
        elapsed -= interval;
    }
}

void SmokeTrail::draw(point) const
{
    if (length == 0)
        return;
    const uint32_t s = sampleCount();

    // Batched, each sample's puffs are drawn only as far out as they can show
    // (the rest of their squares keeps the pixels as they are), by the lean
    // program where there is one.
    const bool batched = drawbatch::enabled() && program != 0;
    const Lean* lean = batched ? &leanProgram() : nullptr;
    const bool leaner = lean != nullptr && lean->program != 0;
    const int32_t* at = leaner ? lean->locations : locations;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(leaner ? lean->program : static_cast<GLuint>(program));
    glBindTexture(GL_TEXTURE_2D, smokeTexture);
    const Reach* smoke = batched ? &reachOf(smokeTexture) : nullptr;
    const float pixelsPerUnit = batched ? leastPixelsPerUnit() : 0.0f;
    glUniform1f(at[SIZE], size);
    glUniform1f(at[PARTICLESIZE], particleSize);
    glUniform1f(at[SPINSPEED], spinSpeed);
    glUniform1i(at[SMOKE], 0);
    glUniform1i(at[COLOR], 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    const Reach* ramp = batched ? &reachOf(colorTexture) : nullptr;
    glActiveTexture(GL_TEXTURE0);
    const bool cut = batched && lean->shipped && smoke->usable && ramp->usable;
    static std::vector<float> depths, corners;

    // Age of the oldest sample; each newer one is an interval younger.
    float age = static_cast<float>((s - 1) * static_cast<uint32_t>(interval) + static_cast<uint32_t>(elapsed));
    for (uint32_t i = 0; i < s; ++i) {
        uint32_t a = (head + i + 1) % s;
        uint32_t b = previousSample(a);
        const float lifetime = static_cast<float>(i) / static_cast<float>(s - 1);
        float radius = pointVisible[a] && pointVisible[b] ? 1.0f : 0.0f;
        if (radius > 0.0f && cut) {
            // The sample's age on the colour ramp as the shaders reckon it, its
            // smallest puff's half size on screen, and the smallest mipmap level that
            // puff may be sampled from (every level when that cannot be told).
            const float ramped = std::clamp(1.0f - lifetime, 0.0f, 1.0f);
            const float least = pixelsPerUnit * particleSize * (0.3f + 1.7f * ramped) * 0.6f;
            size_t level = smoke->alpha.size() - 1;
            if (!smoke->mipmapped) {
                level = 0;
            } else if (least > 0.0f) {
                const float lod =
                    std::log2(static_cast<float>(std::max(smoke->width, smoke->height)) / (2.0f * least)) + LODSLACK;
                if (lod < 0.0f)
                    level = 0;
                else if (lod < static_cast<float>(level))
                    level = static_cast<size_t>(lod) + 1;
            }
            // Its lumpiness is at most 1; a little more for the shaders' rounding.
            const float most = rampAlpha(*ramp, 0.02f + 0.96f * ramped) * (1.0f - ramped) * 0.3f * 1.001f;
            radius = showingRadius(*smoke, level, most);
        }
        if (radius > 0.0f) {
            glUniform1f(at[TIME], age);
            glUniform1f(at[LIFETIME], lifetime);
            glUniform1f(at[RAND], seeds[a]);
            glUniform2f(at[VELOCITY], velocities[a].x, velocities[a].y);
            glUniform2f(at[POSITION], points[a].x, points[a].y);
            // Depths spread evenly over 0..1, every other one lifted by 100 (the shader's
            // second kind of puff); a lone particle sits at depth 0.
            depths.clear();
            for (uint32_t j = 0; j < counts[a]; ++j) {
                float z = 0.0f;
                if (counts[a] > 1) {
                    z = static_cast<float>(j) / static_cast<float>(counts[a] - 1);
                    if (j % 2 == 0)
                        z += 100.0f;
                }
                depths.push_back(z);
            }
            if (cut) {
                // A polygon closer to the circle would leave out more pixels, but
                // each triangle more costs the renderer more than those pixels.
                puffSquares(corners, depths, std::min(1.0f, radius + ROOM));
                glEnableClientState(GL_VERTEX_ARRAY);
                glVertexPointer(3, GL_FLOAT, 0, corners.data());
                glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corners.size() / 3));
                glDisableClientState(GL_VERTEX_ARRAY);
            } else {
                glBegin(GL_QUADS);
                for (float z : depths) {
                    glVertex3f(-1.0f, -1.0f, z);
                    glVertex3f(-1.0f, 1.0f, z);
                    glVertex3f(1.0f, 1.0f, z);
                    glVertex3f(1.0f, -1.0f, z);
                }
                glEnd();
            }
        }
        age -= static_cast<float>(interval);
    }

    glUseProgram(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    reportError();
}

const std::vector<point>& SmokeTrail::getVelocities() const { return velocities; }

const std::vector<float>& SmokeTrail::getSeeds() const { return seeds; }

const std::vector<uint32_t>& SmokeTrail::getCounts() const { return counts; }
