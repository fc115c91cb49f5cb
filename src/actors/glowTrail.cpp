// Drawing a trail as a tapering ribbon with the "glowTrail" shader.
#include "glowTrail.h"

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

void GlowTrail::draw(point current) const
{
    if (length == 0)
        return;
    const uint32_t s = sampleCount();

    glUseProgram(static_cast<GLuint>(program));
    glBegin(GL_QUAD_STRIP);
    // Oldest piece first; the offset, carried in alpha, grows towards the owner.
    for (uint32_t i = 1; i < s; ++i) {
        uint32_t a = (head + i + 1) % s;
        uint32_t b = previousSample(a);
        if (!pointVisible[a] || !pointVisible[b])
            continue;
        float offset = static_cast<float>(i) / static_cast<float>(length) * width;
        glColor4f(red, green, blue, -offset);
        glVertex4f(points[a].x, points[a].y, points[b].x, points[b].y);
        glColor4f(red, green, blue, offset);
        glVertex4f(points[a].x, points[a].y, points[b].x, points[b].y);
    }
    if (pointVisible[head] && pointVisible[previousSample(head)]) {
        glColor4f(red, green, blue, -width);
        glVertex4f(current.x, current.y, points[head].x, points[head].y);
        glColor4f(red, green, blue, width);
        glVertex4f(current.x, current.y, points[head].x, points[head].y);
    }
    glEnd();
    glUseProgram(0);
}
