// A trail drawn as a glowing ribbon that tapers from its owner to nothing at
// its oldest sample; computer ships carry one.
#pragma once

#include "drawBatch.h"
#include "trail.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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
    /// Appends to out the vertices that draw gathers inside a pass whose view is upright or not,
    /// changing nothing (so on any thread); false for the empty trail, which draws nothing.
    bool buildRibbon(point current, bool upright, std::vector<drawbatch::RibbonVertex>& out) const;
    /// Gathers vertices made by buildRibbon inside the open pass, as draw would have gathered its own.
    void gatherRibbon(const drawbatch::RibbonVertex* vertices, size_t count) const;

private:
    template <class Pair> void eachPair(point current, Pair&& pair) const;

    int32_t program;
};
