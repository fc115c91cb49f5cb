// The frame's clear and its near background layer in one opaque pass: a
// shader blends the layer's picture over the clear colour as the blending
// would, level for level, so that the window is filled once instead of
// cleared and then blended over.
#pragma once

#include <cstdint>

namespace drawbatch {

// A background layer: a square-cornered quad in the plane z = depth of the
// current model-view, of the given half-sizes, its picture repeated the
// given number of times across it (texture corner (0, 0) at its bottom-left).
struct Layer {
    uint32_t texture;
    float halfWidth;
    float halfHeight;
    float depth;
    float repeats;
};

/// Clears the frame for the next one, whose first drawing is its background.
/// Batched, the clear waits for that background: a pass that covers every
/// pixel makes it unneeded.
void clearFrame();

/// Whether a clear waits for the background.
bool clearOwed();

/// Does the clear that waits, if one does; from then on the frame is drawn on.
void clearNow();

/// Draws the clear that waits and the layer over it in one pass, with
/// blending off; false, drawing nothing, when no clear waits, batching is off,
/// or the pass could not give the same pixels (the layer not covering the
/// whole window, blending or texturing other than the frame's, a clear colour
/// between two levels, no shader), and the caller clears and draws the layer.
bool drawLayerOverClear(const Layer& layer);

/// Whether the last call of drawLayerOverClear drew the layer.
bool lastLayerOverClear();

} // namespace drawbatch
