// Gathering textured squares by texture and ribbons by program, and runs of
// squares in one glBegin.
#include "drawBatch.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

namespace {

bool batching = true;

// The squares of one texture gathered in the open pass: four corners each, as
// texture s, t and position x, y.
struct Bucket {
    uint32_t texture;
    std::vector<float> corners;
};

// The ribbons of one program gathered in the open pass, joined into one strip.
struct Strip {
    uint32_t program;
    std::vector<drawbatch::RibbonVertex> vertices;
};

std::vector<Strip> strips;
size_t stripsInUse = 0;
// The strip the ribbon being gathered goes to, and where that ribbon begins.
std::vector<drawbatch::RibbonVertex>* openStrip = nullptr;
uint32_t openProgram = 0;
size_t ribbonStart = 0;
bool joined = false;

// Buckets in the order their textures first came; kept between passes so that
// a frame allocates nothing once the buckets have grown.
std::vector<Bucket> buckets;
size_t bucketsInUse = 0;
int passDepth = 0;
bool gathering = false;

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
    for (size_t i = 0; i < bucketsInUse; ++i)
        if (buckets[i].texture == texture)
            return buckets[i];
    if (bucketsInUse == buckets.size())
        buckets.push_back(Bucket{texture, {}});
    Bucket& bucket = buckets[bucketsInUse++];
    bucket.texture = texture;
    bucket.corners.clear();
    return bucket;
}

void drawStrip(uint32_t program, const drawbatch::RibbonVertex* vertices, size_t count)
{
    glUseProgram(static_cast<GLuint>(program));
    glBegin(GL_QUAD_STRIP);
    for (size_t i = 0; i < count; ++i) {
        const float* p = vertices[i].position;
        glColor4fv(vertices[i].colour);
        glVertex4f(p[0], p[1], p[2], p[3]);
    }
    glEnd();
    glUseProgram(0);
}

Strip& stripFor(uint32_t program)
{
    for (size_t i = 0; i < stripsInUse; ++i)
        if (strips[i].program == program)
            return strips[i];
    if (stripsInUse == strips.size())
        strips.push_back(Strip{program, {}});
    Strip& strip = strips[stripsInUse++];
    strip.program = program;
    strip.vertices.clear();
    return strip;
}

void flushStrips()
{
    for (size_t i = 0; i < stripsInUse; ++i) {
        drawStrip(strips[i].program, strips[i].vertices.data(), strips[i].vertices.size());
        strips[i].vertices.clear();
    }
    stripsInUse = 0;
}

void flush()
{
    flushStrips();
    if (bucketsInUse == 0)
        return;
    reportError();
    for (size_t i = 0; i < bucketsInUse; ++i) {
        const std::vector<float>& c = buckets[i].corners;
        glBindTexture(GL_TEXTURE_2D, buckets[i].texture);
        glBegin(GL_QUADS);
        for (size_t k = 0; k < c.size(); k += 4) {
            glTexCoord2f(c[k], c[k + 1]);
            glVertex2f(c[k + 2], c[k + 3]);
        }
        glEnd();
        buckets[i].corners.clear();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    bucketsInUse = 0;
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
    // The rotation as glRotatef builds it about the z axis, so that the
    // corners land where the matrix would put them.
    float angle = static_cast<float>(static_cast<double>(degrees) * M_PI / 180.0);
    float sn = std::sin(angle);
    float cs = std::cos(angle);
    if (axisZ >= 0.0f)
        sn = -sn;
    // x' = cs x + sn y, y' = -sn x + cs y: a turn about -z, or about +z with sn negated.
    const float corner[4][4] = {
        {0.0f, 0.0f, -s, -s}, {0.0f, 1.0f, -s, s}, {1.0f, 1.0f, s, s}, {1.0f, 0.0f, s, -s}};
    std::vector<float>& out = bucketFor(texture).corners;
    for (const float* k : corner) {
        out.push_back(k[0]);
        out.push_back(k[1]);
        out.push_back(centre.x + (cs * k[2] + sn * k[3]));
        out.push_back(centre.y + (-sn * k[2] + cs * k[3]));
    }
    return true;
}

std::vector<RibbonVertex>* beginRibbon(uint32_t program)
{
    if (!gathering)
        return nullptr;
    Strip& strip = stripFor(program);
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
    // Between two ribbons, the last vertex of the one and the first of the next
    // twice each: the quads they add have no area, so the join draws nothing.
    if (joined) {
        strip[ribbonStart - 4] = strip[ribbonStart - 5];
        strip[ribbonStart - 3] = strip[ribbonStart - 5];
        strip[ribbonStart - 2] = strip[ribbonStart];
        strip[ribbonStart - 1] = strip[ribbonStart];
    }
    // The colour stays current after the ribbon, as if it had been drawn.
    glColor4fv(strip.back().colour);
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
