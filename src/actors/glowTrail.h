// A trail drawn as a glowing ribbon that tapers from its owner to nothing at
// its oldest sample; computer ships carry one.
#pragma once

#include "trail.h"

#include <cstdint>

class emitterList;

// The ribbon's shape is made by the "glowTrail" vertex shader from each
// vertex's point, the previous point and a signed offset.
class GlowTrail : public Trail {
public:
    /// The empty trail.
    GlowTrail();
    /// A trail as Trail builds it, drawn with the "glowTrail" emitter (reported when missing).
    GlowTrail(int length, point start, int interval, float width, float red, float green, float blue,
              emitterList& emitters);

    /// Draws the ribbon through the visible samples, closing it at the owner's current position.
    void draw(point current) const;

private:
    int32_t program;
};
