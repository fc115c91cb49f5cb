// A full-window background layer drawn only where its picture shows: a
// picture that is mostly transparent leaves the window as it is nearly
// everywhere, so the same quad is drawn through scissor rectangles around the
// parts of the window where any texel it samples has some alpha.
#pragma once

#include <cstdint>

namespace drawbatch {

// A background layer: a quad in the plane z = depth of the current
// model-view, of the given half-sizes, its picture repeated the given number
// of times across it (texture corner (0, 0) at its bottom-left).
struct Layer {
    uint32_t texture;
    float halfWidth;
    float halfHeight;
    float depth;
    float repeats;
};

/// Binds the layer's picture and draws its quad.
void drawLayerQuad(const Layer& layer);

/// Batched, draws the layer's quad only over the parts of the window where
/// its picture is not transparent; false, drawing nothing, when batching is
/// off or that cannot be told for certain (blending that would show a
/// transparent texel, the picture shrunk on screen or not repeating, the
/// plane tilted to the window), and the caller draws the whole quad.
bool drawLayerWhereItShows(const Layer& layer);

/// Whether the last call of drawLayerWhereItShows drew the layer.
bool lastLayerInPieces();

} // namespace drawbatch
