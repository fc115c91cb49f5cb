// Drawing in batches: textured squares gathered by texture and shader ribbons
// by program, each sent as one vertex array, wherever gathering leaves the
// picture unchanged.
#pragma once

#include "basics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drawbatch {

/// Whether the frame draws in batches (the default) or each object by itself.
bool enabled();
/// Switches the batched drawing on or off, so that both can be drawn and compared.
void setEnabled(bool on);

// A pass (the shots, the ships and their ribbons, the timed events) whose
// textured squares and ribbons may be gathered and drawn together when the
// pass ends. They are gathered only while the pass blends additively, runs no
// program and lets textures replace the colour: then neither the order of the
// draws nor the current colour changes the picture. Otherwise, and with
// batching off, the pass gathers nothing and every object draws itself at once.
class SpritePass {
public:
    SpritePass();
    /// Draws what the pass gathered.
    ~SpritePass();
    SpritePass(const SpritePass&) = delete;
    SpritePass& operator=(const SpritePass&) = delete;
};

/// Gathers a square of half-size s of a texture at centre, turned by degrees
/// about the axis (0, 0, axisZ) as glRotatef turns it; false when no pass
/// gathers it, and the caller draws it itself.
bool gatherSquare(uint32_t texture, point centre, float s, float degrees, float axisZ);

// A square made ready for gathering apart from the pass: its corners as
// gatherSquare computes them, and where it lies against the view.
struct ReadySquare {
    float corners[8];
    uint8_t place;
};

/// Whether the open pass gathers textured squares; while it does, readySquare may run on any thread.
bool gatheringSquares();
/// The square gatherSquare would gather for these arguments, touching nothing of the pass.
ReadySquare readySquare(point centre, float s, float degrees, float axisZ);
/// Gathers ready squares of a (non-zero) texture in order, as gatherSquare would have gathered them.
void gatherReady(uint32_t texture, const ReadySquare* squares, size_t count);

// A vertex of a shader-shaped ribbon: position x, y, z, w and colour r, g, b, a,
// as the ribbon's program reads them.
struct RibbonVertex {
    float position[4];
    float colour[4];
};

/// Whether the open pass gathers and its view puts every point of a vertical
/// line of the plane z = 0 on one window column, so that a quad whose corners
/// all share x covers no pixel.
bool viewUpright();
/// Whether the open pass gathers ribbons, so that beginRibbon gives them a place.
bool gatheringRibbons();
/// Where the quad-strip vertices of a ribbon drawn through program go inside a
/// gathering pass; null when no pass gathers it, and the caller draws it itself.
std::vector<RibbonVertex>* beginRibbon(uint32_t program);
/// Ends the ribbon begun by beginRibbon, joined to the ribbons gathered before it
/// by quads without area; they are drawn when the pass ends.
void endRibbon();

// A square of a run drawn in one glBegin; colour, when given, is set before it.
struct Square {
    point centre;
    float halfSize;
    const float* colour;
};

/// The rectangle of the plane z = 0 that the current matrices show, with a
/// little room beyond each side; false when they turn or tilt that plane.
bool viewOfPlane(float& x0, float& x1, float& y0, float& y1);

/// Draws squares of one texture in order in one glBegin, each with the corners
/// and texture corners of drawTexturedSquare; binds texture 0 afterwards.
void drawSquares(uint32_t texture, const Square* squares, size_t count);

} // namespace drawbatch
