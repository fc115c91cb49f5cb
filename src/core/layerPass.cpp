// Background layers drawn through scissor rectangles. Where every texel a
// pixel's sample reaches has alpha 0, the fragment adds nothing and keeps the
// whole window's colour (the blending by source alpha turns a level times 0
// into 0 and a level times 255 into itself), so leaving the quad out there
// gives the same pixels; where it is drawn, it is the same quad, sampled
// exactly as when drawn whole, for the scissor only drops fragments.
#include "layerPass.h"

#include "basics.h"
#include "drawBatch.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

const int CELL = 1;   // texels a side of an occupancy cell: each texel on its own
const int TILE = 32;  // pixels a side of a window tile, half the rasteriser's own

bool lastInPieces = false;

// Which cells of a picture's first level hold a texel with some alpha, as
// sums over the cells below and left of each corner, so that any rectangle of
// cells is four look-ups. Pictures do not change once loaded.
struct Occupancy {
    int width = 0;
    int height = 0;
    int cellsX = 0;
    int cellsY = 0;
    std::vector<int> sums;

    int sum(int cx, int cy) const { return sums[static_cast<size_t>(cy) * (cellsX + 1) + cx]; }

    // Whether any texel of columns i0..i1 and rows j0..j1 (inclusive, inside
    // the picture) has alpha.
    bool any(int i0, int i1, int j0, int j1) const
    {
        int cx0 = i0 / CELL, cx1 = i1 / CELL + 1, cy0 = j0 / CELL, cy1 = j1 / CELL + 1;
        return sum(cx1, cy1) - sum(cx0, cy1) - sum(cx1, cy0) + sum(cx0, cy0) > 0;
    }
};

std::map<uint32_t, Occupancy> occupancies;

// The occupancy of the texture bound on unit 0; width 0 when it has no alpha.
const Occupancy& occupancyOf(uint32_t texture)
{
    auto found = occupancies.find(texture);
    if (found != occupancies.end())
        return found->second;
    Occupancy& o = occupancies[texture];
    GLint width = 0, height = 0, alphaBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    if (width <= 0 || height <= 0 || alphaBits <= 0)
        return o;
    std::vector<unsigned char> alpha(static_cast<size_t>(width) * height);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    o.width = width;
    o.height = height;
    o.cellsX = (width + CELL - 1) / CELL;
    o.cellsY = (height + CELL - 1) / CELL;
    o.sums.assign(static_cast<size_t>(o.cellsX + 1) * (o.cellsY + 1), 0);
    for (int cy = 0; cy < o.cellsY; ++cy)
        for (int cx = 0; cx < o.cellsX; ++cx) {
            bool shows = false;
            for (int j = cy * CELL; j < std::min(height, (cy + 1) * CELL) && !shows; ++j)
                for (int i = cx * CELL; i < std::min(width, (cx + 1) * CELL) && !shows; ++i)
                    shows = alpha[static_cast<size_t>(j) * width + i] != 0;
            size_t at = static_cast<size_t>(cy + 1) * (o.cellsX + 1) + cx + 1;
            o.sums[at] = (shows ? 1 : 0) + o.sum(cx, cy + 1) + o.sum(cx + 1, cy) - o.sum(cx, cy);
        }
    return o;
}

// Texel indices a..b (inclusive) of a repeating picture of the given size as
// at most two runs inside it.
int wrapped(long a, long b, int size, int runs[2][2])
{
    if (b - a + 1 >= size) {
        runs[0][0] = 0;
        runs[0][1] = size - 1;
        return 1;
    }
    long first = ((a % size) + size) % size;
    long last = first + (b - a);
    runs[0][0] = static_cast<int>(first);
    if (last < size) {
        runs[0][1] = static_cast<int>(last);
        return 1;
    }
    runs[0][1] = size - 1;
    runs[1][0] = 0;
    runs[1][1] = static_cast<int>(last - size);
    return 2;
}

// The projection times the model-view, column by column as OpenGL keeps it.
struct Transform {
    double m[16];
    double at(int row, int column) const { return m[column * 4 + row]; }
};

Transform currentTransform()
{
    double p[16], v[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, v);
    Transform t;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += p[k * 4 + r] * v[c * 4 + k];
            t.m[c * 4 + r] = sum;
        }
    return t;
}

// Where the point that shows at ndc (normalised device x, y) lies in the plane
// z = depth; false when no point of the plane in front of the eye shows there.
bool inPlane(const Transform& t, double depth, double nx, double ny, double& x, double& y)
{
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = t.at(r, 2) * depth + t.at(r, 3);
    double a = t.at(0, 0) - nx * t.at(3, 0), b = t.at(0, 1) - nx * t.at(3, 1), e = nx * c[3] - c[0];
    double d = t.at(1, 0) - ny * t.at(3, 0), f = t.at(1, 1) - ny * t.at(3, 1), g = ny * c[3] - c[1];
    double det = a * f - b * d;
    if (!(std::fabs(det) > 1e-300))
        return false;
    x = (e * f - b * g) / det;
    y = (a * g - e * d) / det;
    double clipW = t.at(3, 0) * x + t.at(3, 1) * y + c[3];
    return std::isfinite(x) && std::isfinite(y) && clipW > 0.0;
}

// The texel coordinates (texture coordinates times the picture's size) of the
// layer at a window point, as an affine function of the viewport's pixels:
// u = u0 + ux px + uy py, the same for v.
struct TexelMap {
    double u0, ux, uy, v0, vx, vy;
};

// False unless the layer's plane lies parallel to the window, so that the map
// is affine, and in front of the eye at every corner.
bool texelMap(const Transform& t, const drawbatch::Layer& layer, const Occupancy& o, const GLint viewport[4],
              TexelMap& map)
{
    double u[4], v[4];
    const double corner[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};
    for (int k = 0; k < 4; ++k) {
        double x, y;
        if (!inPlane(t, layer.depth, corner[k][0] * 2.0 - 1.0, corner[k][1] * 2.0 - 1.0, x, y))
            return false;
        u[k] = (x / layer.halfWidth + 1.0) / 2.0 * layer.repeats * o.width;
        v[k] = (y / layer.halfHeight + 1.0) / 2.0 * layer.repeats * o.height;
    }
    map = {u[0], (u[1] - u[0]) / viewport[2], (u[2] - u[0]) / viewport[3],
           v[0], (v[1] - v[0]) / viewport[2], (v[2] - v[0]) / viewport[3]};
    // The fourth corner where an affine map puts it, to a thousandth of a texel.
    return std::fabs(u[3] - (u[1] + u[2] - u[0])) < 1e-3 && std::fabs(v[3] - (v[1] + v[2] - v[0])) < 1e-3;
}

// Whether a layer drawn now shows its picture as is: the fixed pipeline on
// unit 0 with textures replacing the colour, blending by source alpha onto the
// whole destination or one minus that alpha, no test or buffer that a
// transparent fragment still writes, no scissor of the caller's, and no
// texture matrix.
bool transparentKeepsWindow()
{
    if (!glIsEnabled(GL_BLEND) || !glIsEnabled(GL_TEXTURE_2D))
        return false;
    for (GLenum off : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
        if (glIsEnabled(off))
            return false;
    GLint value[9] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &value[0]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &value[1]);
    glGetIntegerv(GL_BLEND_DST_RGB, &value[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &value[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value[4]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &value[5]);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value[6]);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value[7]);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value[8]);
    GLfloat textureMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    for (int i = 0; i < 16; ++i)
        if (textureMatrix[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    auto keepsOnZero = [](GLint factor) { return factor == GL_ONE || factor == GL_ONE_MINUS_SRC_ALPHA; };
    return value[0] == GL_SRC_ALPHA && value[1] == GL_SRC_ALPHA && keepsOnZero(value[2]) && keepsOnZero(value[3]) &&
           value[4] == GL_FUNC_ADD && value[5] == GL_FUNC_ADD && value[6] == GL_REPLACE && value[7] == 0 &&
           value[8] == GL_TEXTURE0;
}

// A rectangle of window tiles, in viewport pixels.
struct Piece {
    int x0, y0, x1, y1;
};

std::vector<Piece> pieces;
std::vector<Piece> openPieces;

} // namespace

namespace drawbatch {

void drawLayerQuad(const Layer& layer)
{
    const float sx = layer.halfWidth, sy = layer.halfHeight, r = layer.repeats;
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-sx, -sy, layer.depth);
    glTexCoord2f(0.0f, r);
    glVertex3f(-sx, sy, layer.depth);
    glTexCoord2f(r, r);
    glVertex3f(sx, sy, layer.depth);
    glTexCoord2f(r, 0.0f);
    glVertex3f(sx, -sy, layer.depth);
    glEnd();
}

bool drawLayerWhereItShows(const Layer& layer)
{
    lastInPieces = false;
    if (!enabled() || layer.texture == 0 || !transparentKeepsWindow())
        return false;
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    const Occupancy& o = occupancyOf(layer.texture);
    GLint wrap[2] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    TexelMap map;
    if (o.width == 0 || wrap[0] != GL_REPEAT || wrap[1] != GL_REPEAT || viewport[2] <= 0 || viewport[3] <= 0 ||
        !texelMap(currentTransform(), layer, o, viewport, map))
        return false;
    // Magnified, well clear of the point where the sampler would take a
    // smaller level: a sample reaches the two texels on each side of its point
    // in the first level only.
    const double across = std::max(std::hypot(map.ux, map.vx), std::hypot(map.uy, map.vy));
    if (!(across < 0.75))
        return false;

    // The tiles whose samples reach a texel with alpha, gathered into
    // rectangles: runs of a row, grown upwards while the row above has the same run.
    pieces.clear();
    openPieces.clear();
    const int tilesX = (viewport[2] + TILE - 1) / TILE, tilesY = (viewport[3] + TILE - 1) / TILE;
    std::vector<Piece> rowRuns;
    for (int ty = 0; ty < tilesY; ++ty) {
        rowRuns.clear();
        const int y0 = ty * TILE, y1 = std::min(viewport[3], y0 + TILE);
        for (int tx = 0; tx < tilesX; ++tx) {
            const int x0 = tx * TILE, x1 = std::min(viewport[2], x0 + TILE);
            // The texel coordinates at the tile's corners bound those of every pixel centre in it.
            double uLow = 1e300, uHigh = -1e300, vLow = 1e300, vHigh = -1e300;
            for (int px : {x0, x1})
                for (int py : {y0, y1}) {
                    double u = map.u0 + map.ux * px + map.uy * py, v = map.v0 + map.vx * px + map.vy * py;
                    uLow = std::min(uLow, u);
                    uHigh = std::max(uHigh, u);
                    vLow = std::min(vLow, v);
                    vHigh = std::max(vHigh, v);
                }
            // A sample at u reaches the texels on each side of u - 0.5; a hundredth of a
            // texel more either way covers the rounding of the rasteriser's interpolation.
            int columns[2][2], rows[2][2];
            int nc = wrapped(static_cast<long>(std::floor(uLow - 0.51)), static_cast<long>(std::floor(uHigh - 0.49)) + 1,
                             o.width, columns);
            int nr = wrapped(static_cast<long>(std::floor(vLow - 0.51)), static_cast<long>(std::floor(vHigh - 0.49)) + 1,
                             o.height, rows);
            bool shows = false;
            for (int c = 0; c < nc && !shows; ++c)
                for (int r = 0; r < nr && !shows; ++r)
                    shows = o.any(columns[c][0], columns[c][1], rows[r][0], rows[r][1]);
            if (!shows)
                continue;
            if (!rowRuns.empty() && rowRuns.back().x1 == x0)
                rowRuns.back().x1 = x1;
            else
                rowRuns.push_back({x0, y0, x1, y1});
        }
        // A run the row below had too grows upwards; the others of the row below are finished.
        std::vector<Piece> grown;
        for (const Piece& run : rowRuns) {
            auto same = std::find_if(openPieces.begin(), openPieces.end(),
                                     [&](const Piece& p) { return p.x0 == run.x0 && p.x1 == run.x1; });
            if (same != openPieces.end()) {
                Piece p = *same;
                p.y1 = run.y1;
                grown.push_back(p);
                openPieces.erase(same);
            } else {
                grown.push_back(run);
            }
        }
        pieces.insert(pieces.end(), openPieces.begin(), openPieces.end());
        openPieces.swap(grown);
    }
    pieces.insert(pieces.end(), openPieces.begin(), openPieces.end());

    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glEnable(GL_SCISSOR_TEST);
    for (const Piece& p : pieces) {
        glScissor(viewport[0] + p.x0, viewport[1] + p.y0, p.x1 - p.x0, p.y1 - p.y0);
        drawLayerQuad(layer);
    }
    glDisable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
    lastInPieces = true;
    return true;
}

bool lastLayerInPieces() { return lastInPieces; }

} // namespace drawbatch
