// Fuzz target: any bytes as a picture file, through the readers that decode
// pictures ahead of the image loader (plain PNGs and uncompressed TGAs), and
// the mipmaps of what they give. A reader either refuses the file or gives a
// picture whose pixels fill exactly its width, height and channels.
#include "picturePool.h"
#include "pngFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Pictures past this many pixels are decoded but given no mipmaps here: the
// fuzzer's time goes to the readers rather than to averaging big blocks.
const long MIPMAPPIXELS = 1L << 16;

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

void check(const PngPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.channels < 1 || picture.channels > 4)
        std::abort();
    size_t expected = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) *
                      static_cast<size_t>(picture.channels);
    if (picture.pixels.size() != expected)
        std::abort();
}

void mipmapsOf(const PngPicture& base)
{
    if (!powerOfTwo(base.width) || !powerOfTwo(base.height) ||
        static_cast<long>(base.width) * base.height > MIPMAPPIXELS)
        return;
    DecodedPicture picture;
    picture.base = base;
    makeMipmaps(picture);
    int width = base.width;
    int height = base.height;
    for (const std::vector<uint8_t>& level : picture.levels) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        if (level.size() != static_cast<size_t>(width) * static_cast<size_t>(height) *
                                static_cast<size_t>(base.channels))
            std::abort();
    }
    if (width != 1 || height != 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    PngPicture png;
    if (readPng(file, png)) {
        check(png);
        mipmapsOf(png);
    }
    PngPicture tga;
    if (readTga(file, tga)) {
        check(tga);
        mipmapsOf(tga);
    }
    return 0;
}
