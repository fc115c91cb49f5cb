// Drawing a trail as a tapering ribbon with the "glowTrail" shader.
#include "glowTrail.h"

#include "drawBatch.h"
#include "emitterList.h"

#include <GL/glew.h>

#include <iostream>

GlowTrail::GlowTrail() : Trail(), program(0) {}

GlowTrail::GlowTrail(int length_, point start, int interval_, float width_, float red_, float green_, float blue_,
                     emitterList& emitters)
    : Trail(length_, start, interval_, width_, red_, green_, blue_), program(0)
{
    int found = 0;
    if (emitters.getEmitter("glowTrail", found))
        program = found;
    else
        std::cout << "Error, can't access glow trail shader" << std::endl;
}

// The strip's pairs of vertices, oldest piece first, to pair(here, before,
// offset); the offset, carried in alpha, grows towards the owner.
template <class Pair> void GlowTrail::eachPair(point current, Pair&& pair) const
{
    const uint32_t s = sampleCount();
    // Sample a is (head + i + 1) mod s, and b the one recorded just before it.
    uint32_t a = head + 1 < s ? head + 1 : 0;
    for (uint32_t i = 1; i < s; ++i) {
        uint32_t b = a;
        a = a + 1 < s ? a + 1 : 0;
        if (!pointVisible[a] || !pointVisible[b])
            continue;
        pair(points[a], points[b], static_cast<float>(i) / static_cast<float>(length) * width);
    }
    if (pointVisible[head] && pointVisible[previousSample(head)])
        pair(current, points[head], width);
}

void GlowTrail::draw(point current) const
{
    if (length == 0)
        return;
    // Inside the ship pass the ribbon waits to be drawn with the others of its program.
    if (std::vector<drawbatch::RibbonVertex>* strip = drawbatch::beginRibbon(static_cast<uint32_t>(program))) {
        buildRibbon(current, drawbatch::viewUpright(), *strip);
        drawbatch::endRibbon();
        return;
    }
    glUseProgram(static_cast<GLuint>(program));
    glBegin(GL_QUAD_STRIP);
    eachPair(current, [&](point here, point before, float offset) {
        glColor4f(red, green, blue, -offset);
        glVertex4f(here.x, here.y, before.x, before.y);
        glColor4f(red, green, blue, offset);
        glVertex4f(here.x, here.y, before.x, before.y);
    });
    glEnd();
    glUseProgram(0);
}

bool GlowTrail::buildRibbon(point current, bool upright, std::vector<drawbatch::RibbonVertex>& out) const
{
    if (length == 0)
        return false;
    auto put = [&](point here, point before, float offset) {
        out.push_back({{here.x, here.y, before.x, before.y}, {red, green, blue, -offset}});
        out.push_back({{here.x, here.y, before.x, before.y}, {red, green, blue, offset}});
    };
    // A pair whose sample did not move (an owner standing, or a ring not yet
    // filled since it began) is pushed straight up and down by the shader, so
    // it lies on the vertical line through its point; where the view keeps
    // that line one column, the quads between such pairs at one point cover
    // nothing, and a run of them needs only its first and last pair.
    bool lastStill = false;
    point lastAt{0.0f, 0.0f};
    bool holding = false;
    point heldHere{0.0f, 0.0f}, heldBefore{0.0f, 0.0f};
    float heldOffset = 0.0f;
    eachPair(current, [&](point here, point before, float offset) {
        const bool still = upright && here.x == before.x && here.y == before.y;
        if (still && lastStill && here.x == lastAt.x && here.y == lastAt.y) {
            holding = true;
            heldHere = here;
            heldBefore = before;
            heldOffset = offset;
            return;
        }
        if (holding)
            put(heldHere, heldBefore, heldOffset);
        holding = false;
        put(here, before, offset);
        lastStill = still;
        lastAt = here;
    });
    if (holding)
        put(heldHere, heldBefore, heldOffset);
    return true;
}

void GlowTrail::gatherRibbon(const drawbatch::RibbonVertex* vertices, size_t count) const
{
    std::vector<drawbatch::RibbonVertex>* strip = drawbatch::beginRibbon(static_cast<uint32_t>(program));
    strip->insert(strip->end(), vertices, vertices + count);
    drawbatch::endRibbon();
}
