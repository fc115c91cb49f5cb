// Pictures decoded ahead of their upload on worker threads, so that the
// decoding runs while the window opens and the data files are read; the
// textures are still made on the main thread, in the game's own order.
#pragma once

#include "pngFile.h"

#include <cstdint>
#include <string>
#include <vector>

/// A picture ready for upload: its pixels (bottom row first) and, when asked
/// for, its mipmap levels 1, 2, ... down to 1 x 1, each texel the rounded mean
/// of its block of the full picture.
struct DecodedPicture {
    PngPicture base;
    std::vector<std::vector<uint8_t>> levels;
    bool mipmapped = false;
};

/// Reads a whole regular file of at most largest bytes, never blocking on a
/// pipe or a device; false for anything else and for any fault.
bool readRegularFile(const std::string& file, size_t largest, std::vector<uint8_t>& bytes);
/// Reads an uncompressed 24- or 32-bit true-colour TGA held in memory, rows
/// bottom first as a PNG's; false for any other kind and for any fault.
bool readTga(const std::vector<uint8_t>& file, PngPicture& picture);
/// Reads and decodes one file on this thread without the image loader (plain
/// 8-bit PNGs and uncompressed TGAs only); false when it cannot, and the image loader must.
bool decodePictureFile(const std::string& file, bool mipmaps, DecodedPicture& picture);
/// Makes the mipmap levels of a picture whose sides are powers of two.
void makeMipmaps(DecodedPicture& picture);
/// Starts decoding the files on worker threads; a file asked for since the last drop is not decoded again.
void prefetchPictures(const std::vector<std::string>& files, bool mipmaps);
/// Asks for every picture file a data file seems to name: a quoted value ending in ".png".
void prefetchPicturesNamedIn(const std::string& dataFile);
/// The picture of a file asked for before, waiting for it (or decoding it here
/// when no worker has begun it); false when it was not asked for or could not
/// be decoded, and the caller must load it itself.
bool takePrefetched(const std::string& file, bool mipmaps, DecodedPicture& picture);
/// Waits for the workers and drops every picture nobody took; files may then be asked for afresh.
void dropPrefetched();
