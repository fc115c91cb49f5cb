// Drawing a repeating layer only where its texture shows: the texture is cut
// once into tiles, the tiles near a texel with some alpha mark the depth
// buffer, and the layer's one whole quad is drawn through those marks alone.
// The pixels it draws are the whole quad's own; those it leaves out would
// have sampled only wholly transparent texels.
#include "sparseLayer.h"

#include "drawBatch.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A tile is a square of TILE texels. A sample reaches the texels within one
// of its point (linear filtering); a tile is kept when a texel with alpha lies
// within MARGIN of it, room enough for the renderer's rounding of the point.
const int TILE = 8;
const int MARGIN = 2;
// Samples come from the full-size picture alone while a pixel spans less
// than one texel; this much less leaves room for the renderer's estimate.
const double MOSTTEXELSPERPIXEL = 0.75;

// A run of kept tiles along one row of tiles, in texels: s from s0 to s1,
// t from t0 to t1 (rows from the first row of the picture).
struct Run {
    int s0, s1, t0, t1;
};

struct Cut {
    uint32_t texture = 0;
    int width = 0, height = 0;
    bool usable = false;
    bool made = true;
    std::vector<Run> runs;
};

std::vector<Cut> cuts;
int lastPieces = -1;

// The runs of tiles of the texture bound to unit 0 that hold a texel with
// alpha near them, the picture read back once; unusable when it has no size.
Cut cutTexture(uint32_t texture)
{
    Cut cut;
    cut.texture = texture;
    GLint width = 0, height = 0, packBuffer = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    // The size it was cut at, even unusable: a texture with no picture yet is cut once it has one.
    cut.width = width;
    cut.height = height;
    if (width <= 0 || height <= 0 || packBuffer != 0)
        return cut;
    // Opaque wherever the read leaves it unwritten, so that a failed read keeps every tile.
    std::vector<unsigned char> alpha(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glPopClientAttrib();

    // The tiles within MARGIN of a texel with alpha, across the picture's
    // edges too, as the layer repeats.
    const int across = (width + TILE - 1) / TILE, down = (height + TILE - 1) / TILE;
    std::vector<char> kept(static_cast<size_t>(across) * static_cast<size_t>(down), 0);
    auto tile = [&](int row, int column) -> char& {
        return kept[static_cast<size_t>(row) * static_cast<size_t>(across) + static_cast<size_t>(column)];
    };
    auto wrap = [](int v, int size) { return ((v % size) + size) % size; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == 0)
                continue;
            for (int dy = -MARGIN; dy <= MARGIN; ++dy)
                for (int dx = -MARGIN; dx <= MARGIN; ++dx)
                    tile(wrap(y + dy, height) / TILE, wrap(x + dx, width) / TILE) = 1;
        }
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across;) {
            if (!tile(row, column)) {
                ++column;
                continue;
            }
            int end = column;
            while (end < across && tile(row, end))
                ++end;
            cut.runs.push_back(
                Run{column * TILE, std::min(end * TILE, width), row * TILE, std::min((row + 1) * TILE, height)});
            column = end;
        }
    cut.usable = true;
    return cut;
}

// The cut of the bound texture, made the second time it is asked for:
// reading the picture back takes some milliseconds, which the first frame on
// screen is spared (it draws the whole quad). A texture of that name given a
// picture of another size since (or a first one) is cut again.
const Cut& cutOf(uint32_t texture)
{
    for (Cut& cut : cuts)
        if (cut.texture == texture) {
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            if (!cut.made || width != cut.width || height != cut.height)
                cut = cutTexture(texture);
            return cut;
        }
    Cut first;
    first.texture = texture;
    first.made = false;
    cuts.push_back(first);
    return cuts.back();
}

// Whether a wholly transparent fragment of the texture on unit 0 leaves its
// pixel as it is: blended by its own alpha onto what is there, the texture's
// alpha kept or multiplied by the fixed pipeline, no depth or stencil written.
bool transparentLeavesPixels()
{
    if (!glIsEnabled(GL_BLEND) || !glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_DEPTH_TEST) ||
        glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_COLOR_LOGIC_OP))
        return false;
    GLint value[6] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &value[0]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &value[1]);
    glGetIntegerv(GL_BLEND_DST_RGB, &value[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &value[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value[4]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &value[5]);
    auto keeps = [](GLint factor) { return factor == GL_ONE || factor == GL_ONE_MINUS_SRC_ALPHA; };
    if (value[0] != GL_SRC_ALPHA || value[1] != GL_SRC_ALPHA || !keeps(value[2]) || !keeps(value[3]) ||
        value[4] != GL_FUNC_ADD || value[5] != GL_FUNC_ADD)
        return false;
    GLint mode = 0, program = 0, unit = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    return (mode == GL_REPLACE || mode == GL_MODULATE) && program == 0 && unit == GL_TEXTURE0;
}

// Whether every sample of the bound texture comes from its full-size picture,
// within one texel of its point, repeating past the picture's edges.
bool samplesFromTheFullPicture()
{
    GLint wrapS = 0, wrapT = 0, magnify = 0, baseLevel = -1;
    GLfloat bias = 1.0f, envBias = 1.0f;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnify);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &baseLevel);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, &bias);
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &envBias);
    return wrapS == GL_REPEAT && wrapT == GL_REPEAT && (magnify == GL_LINEAR || magnify == GL_NEAREST) &&
           baseLevel == 0 && bias == 0.0f && envBias == 0.0f;
}

// The whole layer as one quad.
void drawWhole(float x0, float x1, float y0, float y1, float repeats)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x0, y0, 0.0f);
    glTexCoord2f(0.0f, repeats);
    glVertex3f(x0, y1, 0.0f);
    glTexCoord2f(repeats, repeats);
    glVertex3f(x1, y1, 0.0f);
    glTexCoord2f(repeats, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glEnd();
}

// Marks the depth buffer at the given depth over the kept runs of the layer
// inside the view (in texture coordinates, s from s0 to s1 and t from t0 to
// t1, the picture `repeats` times along each side), each a quad where the
// whole quad has those texture corners, drawing no colour; returns how many.
int markRuns(const Cut& cut, float x0, float x1, float y0, float y1, float repeats, double s0, double s1, double t0,
             double t1, double depth)
{
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDepthRange(depth, depth);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    auto xOf = [&](double s) { return static_cast<float>(x0 + (static_cast<double>(x1) - x0) * (s / repeats)); };
    auto yOf = [&](double t) { return static_cast<float>(y0 + (static_cast<double>(y1) - y0) * (t / repeats)); };
    const int lastRepeat = static_cast<int>(std::ceil(repeats)) - 1;
    const int firstS = std::max(0, static_cast<int>(std::floor(s0)));
    const int lastS = std::min(lastRepeat, static_cast<int>(std::floor(s1)));
    const int firstT = std::max(0, static_cast<int>(std::floor(t0)));
    const int lastT = std::min(lastRepeat, static_cast<int>(std::floor(t1)));
    int pieces = 0;
    glBegin(GL_QUADS);
    for (int ty = firstT; ty <= lastT; ++ty)
        for (int sx = firstS; sx <= lastS; ++sx)
            for (const Run& run : cut.runs) {
                double sa = sx + static_cast<double>(run.s0) / cut.width;
                double sb = std::min<double>(sx + static_cast<double>(run.s1) / cut.width, repeats);
                double ta = ty + static_cast<double>(run.t0) / cut.height;
                double tb = std::min<double>(ty + static_cast<double>(run.t1) / cut.height, repeats);
                if (sb <= s0 || sa >= s1 || tb <= t0 || ta >= t1 || sa >= sb || ta >= tb)
                    continue;
                glVertex3f(xOf(sa), yOf(ta), 0.0f);
                glVertex3f(xOf(sa), yOf(tb), 0.0f);
                glVertex3f(xOf(sb), yOf(tb), 0.0f);
                glVertex3f(xOf(sb), yOf(ta), 0.0f);
                ++pieces;
            }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    return pieces;
}

} // namespace

namespace drawbatch {

void drawRepeatedLayer(uint32_t texture, float x0, float x1, float y0, float y1, float repeats)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    lastPieces = -1;
    float vx0 = 0, vx1 = 0, vy0 = 0, vy1 = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!enabled() || texture == 0 || !(x1 > x0 && y1 > y0 && repeats > 0.0f) || viewport[2] <= 0 ||
        viewport[3] <= 0 || !transparentLeavesPixels() || !samplesFromTheFullPicture() ||
        !viewOfPlane(vx0, vx1, vy0, vy1))
        return drawWhole(x0, x1, y0, y1, repeats);
    const Cut& cut = cutOf(texture);
    // Without a depth buffer every pixel would pass its test.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (!cut.usable || depthBits <= 0)
        return drawWhole(x0, x1, y0, y1, repeats);
    auto sOf = [&](float x) { return (static_cast<double>(x) - x0) / (static_cast<double>(x1) - x0) * repeats; };
    auto tOf = [&](float y) { return (static_cast<double>(y) - y0) / (static_cast<double>(y1) - y0) * repeats; };
    // Texels of the full-size picture per pixel, along each side.
    const double texelsX = (sOf(vx1) - sOf(vx0)) * cut.width / viewport[2];
    const double texelsY = (tOf(vy1) - tOf(vy0)) * cut.height / viewport[3];
    if (!(texelsX <= MOSTTEXELSPERPIXEL && texelsY <= MOSTTEXELSPERPIXEL))
        return drawWhole(x0, x1, y0, y1, repeats);
    // Each frame marks with a depth of its own, and the whole quad passes
    // only where it finds that depth. A mark an earlier frame left with the
    // same depth lets more pixels through, which changes nothing: the buffer
    // is never cleared.
    static unsigned mark = 0;
    mark = mark % 65000 + 1;
    const double depth = mark / 65535.0;
    GLint depthFunc = GL_LESS;
    GLboolean depthMask = GL_TRUE;
    GLfloat depthRange[2] = {0.0f, 1.0f};
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    glEnable(GL_DEPTH_TEST);
    lastPieces = markRuns(cut, x0, x1, y0, y1, repeats, sOf(vx0), sOf(vx1), tOf(vy0), tOf(vy1), depth);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    drawWhole(x0, x1, y0, y1, repeats);
    glDepthRange(depthRange[0], depthRange[1]);
    glDepthFunc(static_cast<GLenum>(depthFunc));
    glDepthMask(depthMask);
    glDisable(GL_DEPTH_TEST);
}

int repeatedLayerPieces() { return lastPieces; }

} // namespace drawbatch
