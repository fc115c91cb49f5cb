// Gathering textured squares by texture and ribbons by program, sent as vertex
// arrays, and runs of squares in one glBegin.
#include "drawBatch.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

bool batching = true;

// The squares of one texture gathered in the open pass: four corners each, as
// position x, y. Those wholly inside the view apart from
// those that may cross its edge, which the driver must clip.
// Laid out as 8 floats in a row, so that a vector of them is one vertex array.
// The texture corners are the same for every square and come from one array.
struct Corners {
    float v[8];
};
static_assert(sizeof(Corners) == 8 * sizeof(float), "corners packed as one array");

// The texture corners of squares in a row: (0, 0), (0, 1), (1, 1), (1, 0) each.
const float* textureCorners(size_t squares)
{
    static std::vector<float> pattern;
    const float one[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    while (pattern.size() < squares * 8)
        pattern.insert(pattern.end(), one, one + 8);
    return pattern.data();
}
struct Bucket {
    uint32_t texture;
    std::vector<Corners> corners;
    std::vector<Corners> edgeCorners;
};

// The ribbons of one program gathered in the open pass, joined into one strip.
// Those wholly inside the view apart from those that may cross its edge.
struct Strip {
    uint32_t program;
    std::vector<drawbatch::RibbonVertex> vertices;
    std::vector<drawbatch::RibbonVertex> edgeVertices;
};

std::vector<Strip> strips;
size_t stripsInUse = 0;
// The strip the ribbon being gathered goes to, and where that ribbon begins.
Strip* openRibbon = nullptr;
std::vector<drawbatch::RibbonVertex>* openStrip = nullptr;
uint32_t openProgram = 0;
size_t ribbonStart = 0;
bool joined = false;

// The colour the last gathered ribbon left current, set again once the strips are drawn.
float ribbonColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
bool ribbonColourSet = false;

// The view of the open pass as a rectangle of the plane z = 0, where the
// matrices map that plane onto the window without turning or tilting it (the
// world camera and the window projections do); otherwise the whole plane. A piece wholly inside the
// inner rectangle needs no clipping; one wholly beyond the outer one shows
// nothing and is left out. A driver sends a whole run of vertices through its
// slow clipping path when any of them lies outside, so the pieces at the edge
// are drawn apart from the others; where blending adds, the order of the
// pieces cannot show.
struct View {
    float inX0 = 0, inX1 = 0, inY0 = 0, inY1 = 0;
    float outX0 = 0, outX1 = 0, outY0 = 0, outY1 = 0;
};
View view;
// Room for the rounding of the driver's own transformation, as a share of the
// view; the depth, the same for every vertex of the plane, needs less (the
// world camera puts the plane just beyond its near plane).
const double VIEWMARGIN = 1e-3;
const double DEPTHMARGIN = 1e-5;

// Where a piece lies against the view: inside, crossing its edge, or beyond it.
enum Place { INSIDE, EDGE, BEYOND };

// The place of a box, and the sides of the view it lies wholly beyond (one bit a side).
struct BoxPlace {
    bool inside;
    unsigned beyond;
};

inline BoxPlace placeOfBox(float x0, float x1, float y0, float y1)
{
    BoxPlace p;
    p.inside = x0 >= view.inX0 && x1 <= view.inX1 && y0 >= view.inY0 && y1 <= view.inY1;
    p.beyond = (x1 < view.outX0 ? 1u : 0u) | (x0 > view.outX1 ? 2u : 0u) | (y1 < view.outY0 ? 4u : 0u) |
               (y0 > view.outY1 ? 8u : 0u);
    return p;
}

// Whether the window x of a point of the plane z = 0 does not depend on its y:
// every term the driver's matrix product adds to clip x and clip w from y is
// zero, so that points on one vertical line land on one column however the
// driver rounds.
bool upright = false;

// Reads the view from the matrices; when it is not a rectangle of the plane,
// the whole plane counts as inside, so that nothing is parted or left out.
void readView()
{
    const float endless = std::numeric_limits<float>::infinity();
    view = View{-endless, endless, -endless, endless, -endless, endless, -endless, endless};
    upright = false;
    // A driver that writes nothing (a muted one) leaves them unknown.
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    GLfloat p[16], m[16];
    std::fill(p, p + 16, unknown);
    std::fill(m, m + 16, unknown);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // c = p m, column-major as the driver keeps them.
    double c[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(p[k * 4 + row]) * static_cast<double>(m[col * 4 + k]);
            c[col * 4 + row] = sum;
        }
    // For (x, y, 0, 1): clip x = c0 x + c12, clip y = c5 y + c13, clip z and w fixed.
    const double w = c[15];
    if (c[1] != 0 || c[4] != 0 || c[2] != 0 || c[6] != 0 || c[3] != 0 || c[7] != 0 || !(w > 0) || c[0] == 0 ||
        c[5] == 0 || !(std::fabs(c[14]) <= w * (1.0 - DEPTHMARGIN)))
        return;
    auto span = [](double scale, double shift, double limit, float& lo, float& hi) {
        double a = (-limit - shift) / scale;
        double b = (limit - shift) / scale;
        lo = static_cast<float>(std::min(a, b));
        hi = static_cast<float>(std::max(a, b));
    };
    View found = view;
    span(c[0], c[12], w * (1.0 - VIEWMARGIN), found.inX0, found.inX1);
    span(c[5], c[13], w * (1.0 - VIEWMARGIN), found.inY0, found.inY1);
    span(c[0], c[12], w * (1.0 + VIEWMARGIN), found.outX0, found.outX1);
    span(c[5], c[13], w * (1.0 + VIEWMARGIN), found.outY0, found.outY1);
    const float all[8] = {found.inX0, found.inX1, found.inY0, found.inY1,
                          found.outX0, found.outX1, found.outY0, found.outY1};
    bool finite = true;
    for (float v : all)
        finite = finite && std::isfinite(v);
    if (!finite)
        return;
    view = found;
    // Clip x (row 0) and clip w (row 3) take y through column 1 of c.
    bool yFree = true;
    for (int row : {0, 3})
        for (int k = 0; k < 4; ++k)
            yFree = yFree && (p[k * 4 + row] == 0.0f || m[4 + k] == 0.0f);
    upright = yFree;
}

// Buckets in the order their textures first came; kept between passes so that
// a frame allocates nothing once the buckets have grown.
std::vector<Bucket> buckets;
size_t bucketsInUse = 0;
int passDepth = 0;
bool gathering = false;
// Whether the open pass took a square, drawn or left out as beyond the view.
bool squaresGathered = false;

// Whether blending adds each fragment to what is there: a sum does not depend
// on the order of its terms, so the squares may be drawn in any order.
bool blendingIsAdditive()
{
    if (!glIsEnabled(GL_BLEND) || glIsEnabled(GL_DEPTH_TEST))
        return false;
    GLint value[6] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &value[0]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &value[1]);
    glGetIntegerv(GL_BLEND_DST_RGB, &value[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &value[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value[4]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &value[5]);
    // The added term may depend on the fragment only, never on what is there.
    auto ownTerm = [](GLint factor) { return factor == GL_SRC_ALPHA || factor == GL_ONE; };
    return ownTerm(value[0]) && ownTerm(value[1]) && value[2] == GL_ONE && value[3] == GL_ONE &&
           value[4] == GL_FUNC_ADD && value[5] == GL_FUNC_ADD;
}

// Whether a textured square shows its texture alone, whatever the current
// colour, and is drawn by the fixed pipeline on unit 0.
bool texturesReplaceColour()
{
    GLint mode = 0, program = 0, unit = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    return mode == GL_REPLACE && program == 0 && unit == GL_TEXTURE0 && glIsEnabled(GL_TEXTURE_2D);
}

Bucket& bucketFor(uint32_t texture)
{
    // Squares come in runs of one texture (the explosions, a volley of shots).
    static size_t last = 0;
    if (last < bucketsInUse && buckets[last].texture == texture)
        return buckets[last];
    for (size_t i = 0; i < bucketsInUse; ++i)
        if (buckets[i].texture == texture)
            return buckets[last = i];
    last = bucketsInUse;
    if (bucketsInUse == buckets.size())
        buckets.push_back(Bucket{texture, {}, {}});
    Bucket& bucket = buckets[bucketsInUse++];
    bucket.texture = texture;
    bucket.corners.clear();
    bucket.edgeCorners.clear();
    return bucket;
}

// One ribbon strip of a program from the gathered vertices, sent as a vertex
// array: one call for the whole strip instead of two a vertex. The current
// colour is left undefined.
void drawStrip(uint32_t program, const drawbatch::RibbonVertex* vertices, size_t count)
{
    if (count == 0)
        return;
    glUseProgram(static_cast<GLuint>(program));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(4, GL_FLOAT, sizeof(drawbatch::RibbonVertex), vertices[0].position);
    glColorPointer(4, GL_FLOAT, sizeof(drawbatch::RibbonVertex), vertices[0].colour);
    glDrawArrays(GL_QUAD_STRIP, 0, static_cast<GLsizei>(count));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glUseProgram(0);
}

// Appends vertices to a strip, joined to what is there by quads without area:
// the last vertex there and the first new one twice each.
void appendJoined(std::vector<drawbatch::RibbonVertex>& to, const drawbatch::RibbonVertex* from, size_t count)
{
    if (count == 0)
        return;
    if (!to.empty()) {
        drawbatch::RibbonVertex last = to.back();
        to.push_back(last);
        to.push_back(last);
        to.push_back(from[0]);
        to.push_back(from[0]);
    }
    to.insert(to.end(), from, from + count);
}

// The quads of a strip, pair k to pair k + 1, parted into runs of quads wholly
// inside the view and runs that may cross its edge; quads wholly beyond it are
// left out. A ribbon vertex lands within |offset| (its alpha) of its point.
void splitStrip(const std::vector<drawbatch::RibbonVertex>& strip, std::vector<drawbatch::RibbonVertex>& inside,
                std::vector<drawbatch::RibbonVertex>& edge)
{
    inside.clear();
    edge.clear();
    const size_t pairs = strip.size() / 2;
    auto pairPlace = [&](size_t k) {
        BoxPlace both{true, ~0u};
        for (size_t i = 2 * k; i < 2 * k + 2; ++i) {
            const drawbatch::RibbonVertex& v = strip[i];
            float r = std::fabs(v.colour[3]) * 1.001f + 0.01f;
            BoxPlace one = placeOfBox(v.position[0] - r, v.position[0] + r, v.position[1] - r, v.position[1] + r);
            both.inside = both.inside && one.inside;
            both.beyond &= one.beyond;
        }
        return both;
    };
    if (pairs < 2)
        return;
    BoxPlace before = pairPlace(0);
    Place runPlace = BEYOND;
    size_t runStart = 0;  // the first pair of the open run
    for (size_t k = 0; k + 1 < pairs; ++k) {
        BoxPlace after = pairPlace(k + 1);
        Place quad = (before.beyond & after.beyond) != 0 ? BEYOND : (before.inside && after.inside) ? INSIDE : EDGE;
        before = after;
        if (quad == runPlace)
            continue;
        if (runPlace != BEYOND)
            appendJoined(runPlace == INSIDE ? inside : edge, &strip[2 * runStart], 2 * (k - runStart + 1));
        runPlace = quad;
        runStart = k;
    }
    if (runPlace != BEYOND)
        appendJoined(runPlace == INSIDE ? inside : edge, &strip[2 * runStart], 2 * (pairs - runStart));
}

// The squares of one texture, four corners each, sent as one vertex array
// with that texture bound.
void drawCorners(const std::vector<Corners>& squares)
{
    if (squares.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, textureCorners(squares.size()));
    glVertexPointer(2, GL_FLOAT, 0, squares[0].v);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(squares.size() * 4));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

Strip& stripFor(uint32_t program)
{
    for (size_t i = 0; i < stripsInUse; ++i)
        if (strips[i].program == program)
            return strips[i];
    if (stripsInUse == strips.size())
        strips.push_back(Strip{program, {}, {}});
    Strip& strip = strips[stripsInUse++];
    strip.program = program;
    strip.vertices.clear();
    strip.edgeVertices.clear();
    return strip;
}

void flushStrips()
{
    static std::vector<drawbatch::RibbonVertex> inside;
    static std::vector<drawbatch::RibbonVertex> edge;
    for (size_t i = 0; i < stripsInUse; ++i) {
        Strip& strip = strips[i];
        // The ribbons at the edge, quad by quad; those inside join the others.
        splitStrip(strip.edgeVertices, inside, edge);
        appendJoined(strip.vertices, inside.data(), inside.size());
        drawStrip(strip.program, strip.vertices.data(), strip.vertices.size());
        drawStrip(strip.program, edge.data(), edge.size());
        strip.vertices.clear();
        strip.edgeVertices.clear();
    }
    stripsInUse = 0;
    // The colour stays the last ribbon's, as if each had been drawn vertex by vertex.
    if (ribbonColourSet)
        glColor4fv(ribbonColour);
    ribbonColourSet = false;
}

void flush()
{
    flushStrips();
    if (!squaresGathered)
        return;
    squaresGathered = false;
    reportError();
    for (size_t i = 0; i < bucketsInUse; ++i) {
        Bucket& bucket = buckets[i];
        glBindTexture(GL_TEXTURE_2D, bucket.texture);
        drawCorners(bucket.corners);
        drawCorners(bucket.edgeCorners);
        bucket.corners.clear();
        bucket.edgeCorners.clear();
    }
    // Every square's last corner has texture corner (1, 0): it stays current, as if drawn one by one.
    glTexCoord2f(1.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    bucketsInUse = 0;
}

// The sine and cosine of a turn as glRotatef takes it, in degrees. Whole
// degrees (the explosions and rings turn by those) come from a table made
// once by the same expressions, so that they are the same floats.
void turnOf(float degrees, float& sn, float& cs)
{
    auto compute = [](float d, float& s, float& c) {
        float angle = static_cast<float>(static_cast<double>(d) * M_PI / 180.0);
        s = std::sin(angle);
        c = std::cos(angle);
    };
    struct Table {
        float sin[721], cos[721];
    };
    // A turn of -0 keeps its own signed zeros.
    if (degrees >= -360.0f && degrees <= 360.0f && !(degrees == 0.0f && std::signbit(degrees))) {
        int whole = static_cast<int>(degrees);
        if (static_cast<float>(whole) == degrees) {
            // Made once, by whichever thread first asks (squares are made ready on several).
            static const Table table = [&] {
                Table t;
                for (int d = -360; d <= 360; ++d)
                    compute(static_cast<float>(d), t.sin[d + 360], t.cos[d + 360]);
                return t;
            }();
            sn = table.sin[whole + 360];
            cs = table.cos[whole + 360];
            return;
        }
    }
    compute(degrees, sn, cs);
}

} // namespace

namespace drawbatch {

bool enabled() { return batching; }

void setEnabled(bool on) { batching = on; }

SpritePass::SpritePass()
{
    if (passDepth++ > 0)
        return;
    gathering = batching && blendingIsAdditive() && texturesReplaceColour();
    if (gathering)
        readView();
}

SpritePass::~SpritePass()
{
    if (--passDepth > 0)
        return;
    flush();
    gathering = false;
}

bool gatherSquare(uint32_t texture, point centre, float s, float degrees, float axisZ)
{
    // An untextured square shows the current colour, which the pass may change.
    if (!gathering || texture == 0)
        return false;
    const ReadySquare square = readySquare(centre, s, degrees, axisZ);
    gatherReady(texture, &square, 1);
    return true;
}

bool gatheringSquares() { return gathering; }

ReadySquare readySquare(point centre, float s, float degrees, float axisZ)
{
    // The rotation as glRotatef builds it about the z axis, so that the
    // corners land where the matrix would put them.
    float sn = 0.0f, cs = 1.0f;
    turnOf(degrees, sn, cs);
    if (axisZ >= 0.0f)
        sn = -sn;
    // x' = cs x + sn y, y' = -sn x + cs y: a turn about -z, or about +z with sn negated.
    // The corners in the order of their texture corners (0, 0), (0, 1), (1, 1), (1, 0).
    const float corner[4][2] = {{-s, -s}, {-s, s}, {s, s}, {s, -s}};
    ReadySquare square;
    float* o = square.corners;
    for (const float* k : corner) {
        *o++ = centre.x + (cs * k[0] + sn * k[1]);
        *o++ = centre.y + (-sn * k[0] + cs * k[1]);
    }
    // Placed by its own corners: a square turned so that they stay inside
    // needs no clipping even where a circle about it would reach out.
    const float* v = square.corners;
    float x0 = std::min(std::min(v[0], v[2]), std::min(v[4], v[6]));
    float x1 = std::max(std::max(v[0], v[2]), std::max(v[4], v[6]));
    float y0 = std::min(std::min(v[1], v[3]), std::min(v[5], v[7]));
    float y1 = std::max(std::max(v[1], v[3]), std::max(v[5], v[7]));
    const float margin = 0.01f;
    BoxPlace place = placeOfBox(x0 - margin, x1 + margin, y0 - margin, y1 + margin);
    square.place = place.beyond != 0 ? BEYOND : place.inside ? INSIDE : EDGE;
    return square;
}

void gatherReady(uint32_t texture, const ReadySquare* squares, size_t count)
{
    if (count == 0)
        return;
    squaresGathered = true;
    // A texture whose squares all lie beyond the view gets no bucket.
    Bucket* bucket = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const ReadySquare& q = squares[i];
        if (q.place == BEYOND)
            continue;
        if (bucket == nullptr)
            bucket = &bucketFor(texture);
        Corners corners;
        std::copy(q.corners, q.corners + 8, corners.v);
        (q.place == INSIDE ? bucket->corners : bucket->edgeCorners).push_back(corners);
    }
}

bool viewUpright() { return gathering && upright; }

bool gatheringRibbons() { return gathering; }

std::vector<RibbonVertex>* beginRibbon(uint32_t program)
{
    if (!gathering)
        return nullptr;
    Strip& strip = stripFor(program);
    openRibbon = &strip;
    openStrip = &strip.vertices;
    openProgram = program;
    // Room for the join to the ribbon before, filled once this one's first vertex is known.
    joined = !strip.vertices.empty();
    if (joined)
        strip.vertices.resize(strip.vertices.size() + 4);
    ribbonStart = strip.vertices.size();
    return openStrip;
}

void endRibbon()
{
    std::vector<RibbonVertex>& strip = *openStrip;
    const size_t count = strip.size() - ribbonStart;
    // A ribbon without a visible piece draws nothing and needs no join.
    if (count == 0) {
        strip.resize(ribbonStart - (joined ? 4 : 0));
        return;
    }
    // A ribbon vertex lands within |offset| (its alpha) of its point.
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (size_t i = ribbonStart; i < strip.size(); ++i) {
        const RibbonVertex& v = strip[i];
        float r = std::fabs(v.colour[3]);
        x0 = std::min(x0, v.position[0] - r);
        x1 = std::max(x1, v.position[0] + r);
        y0 = std::min(y0, v.position[1] - r);
        y1 = std::max(y1, v.position[1] + r);
    }
    const float margin = 0.01f;
    // A ribbon that may reach the edge of the view is parted at the end of the pass.
    // The colour stays current after the ribbon, as if it had been drawn.
    std::copy(strip.back().colour, strip.back().colour + 4, ribbonColour);
    ribbonColourSet = true;
    glColor4fv(ribbonColour);
    if (!placeOfBox(x0 - margin, x1 + margin, y0 - margin, y1 + margin).inside) {
        appendJoined(openRibbon->edgeVertices, &strip[ribbonStart], count);
        strip.resize(ribbonStart - (joined ? 4 : 0));
    } else if (joined) {
        // Between two ribbons, the last vertex of the one and the first of the next
        // twice each: the quads they add have no area, so the join draws nothing.
        strip[ribbonStart - 4] = strip[ribbonStart - 5];
        strip[ribbonStart - 3] = strip[ribbonStart - 5];
        strip[ribbonStart - 2] = strip[ribbonStart];
        strip[ribbonStart - 1] = strip[ribbonStart];
    }
}

bool viewOfPlane(float& x0, float& x1, float& y0, float& y1)
{
    // The open pass keeps its own view.
    const View kept = view;
    readView();
    const View found = view;
    view = kept;
    if (!std::isfinite(found.outX0))
        return false;
    x0 = found.outX0;
    x1 = found.outX1;
    y0 = found.outY0;
    y1 = found.outY1;
    return true;
}

void drawSquares(uint32_t texture, const Square* squares, size_t count)
{
    if (count == 0)
        return;
    reportError();
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    for (size_t i = 0; i < count; ++i) {
        const Square& q = squares[i];
        if (q.colour)
            glColor3f(q.colour[0], q.colour[1], q.colour[2]);
        float s = q.halfSize;
        float x = q.centre.x;
        float y = q.centre.y;
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(x - s, y - s);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(x - s, y + s);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(x + s, y + s);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(x + s, y - s);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace drawbatch
