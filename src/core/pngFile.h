// PNG files written from 8-bit RGBA pixels: the frame shots of a replay and
// the pictures of the asset generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Writes width x height RGBA pixels, top row first, as an 8-bit RGBA PNG,
/// each row filtered the way that packs it best; false when it cannot be written.
bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rows);
