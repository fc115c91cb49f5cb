// PNG files written from 8-bit RGBA pixels (the frame shots of a replay and
// the pictures of the asset generator), and read back for the game's textures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Writes width x height RGBA pixels, top row first, as an 8-bit RGBA PNG,
/// each row filtered the way that packs it best; false when it cannot be written.
bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rows);

/// A picture read from a PNG file: width x height pixels of 1 to 4 bytes
/// (grey, grey and alpha, RGB, RGBA), bottom row first, as textures take them.
struct PngPicture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int channels = 0;
};

/// Reads an 8-bit, non-interlaced grey, grey-alpha, RGB or RGBA PNG held in
/// memory, of at most 64 MB of pixels; false for any other kind and for any
/// fault, leaving such files to the image loader, which names the fault.
bool readPng(const std::vector<uint8_t>& file, PngPicture& picture);
