// A repeating layer whose texture is transparent nearly everywhere (the dust),
// drawn in batches only over the tiles of its texture that hold a texel that shows.
#pragma once

#include <cstdint>

namespace drawbatch {

/// Draws the texture over the rectangle x0..x1 by y0..y1 of the plane z = 0,
/// repeated `repeats` times along each side, as one quad with texture corners
/// (0, 0) to (repeats, repeats); batched, it leaves out the pixels that sample
/// only wholly transparent texels wherever the blending keeps what is there for them.
void drawRepeatedLayer(uint32_t texture, float x0, float x1, float y0, float y1, float repeats);

/// How many quads the last batched drawRepeatedLayer drew, or -1 when it drew the one whole quad.
int repeatedLayerPieces();

} // namespace drawbatch
