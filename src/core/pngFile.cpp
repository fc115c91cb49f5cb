// The PNG writer (adaptive row filters, deflate through zlib) and a reader of
// the plain 8-bit kinds, safe to run on several threads at once.
#include "pngFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const size_t LARGESTPNG = size_t(64) << 20;

uint32_t bigEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

// The value a PNG row filter predicts from the byte to the left (a), above (b)
// and above-left (c).
int predicted(uint8_t type, int a, int b, int c)
{
    switch (type) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: {
        int pp = a + b - c;
        int pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
        return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    }
    default: return 0;
    }
}

} // namespace

bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rows)
{
    const int stride = width * 4;
    if (width <= 0 || height <= 0 || rows.size() != static_cast<size_t>(height) * stride)
        return false;

    // Filter each row with whichever of the five PNG filters gives the
    // smallest sum of magnitudes.
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> zeroRow(stride, 0), candidate(stride), best(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* cur = &rows[static_cast<size_t>(y) * stride];
        const uint8_t* prev = y > 0 ? &rows[static_cast<size_t>(y - 1) * stride] : zeroRow.data();
        long bestScore = -1;
        uint8_t bestType = 0;
        for (uint8_t type = 0; type < 5; ++type) {
            long score = 0;
            for (int i = 0; i < stride; ++i) {
                int a = i >= 4 ? cur[i - 4] : 0;
                int b = prev[i];
                int c = i >= 4 ? prev[i - 4] : 0;
                candidate[i] = static_cast<uint8_t>(cur[i] - predicted(type, a, b, c));
                score += std::abs(static_cast<int8_t>(candidate[i]));
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestType = type;
                best = candidate;
            }
        }
        filtered.push_back(bestType);
        filtered.insert(filtered.end(), best.begin(), best.end());
    }

    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto put32 = [](std::vector<uint8_t>& v, uint32_t n) {
        v.push_back(static_cast<uint8_t>(n >> 24));
        v.push_back(static_cast<uint8_t>(n >> 16));
        v.push_back(static_cast<uint8_t>(n >> 8));
        v.push_back(static_cast<uint8_t>(n));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        put32(out, static_cast<uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
    };
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

bool readPng(const std::vector<uint8_t>& file, PngPicture& picture)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const int channelsOfType[7] = {1, 0, 3, 0, 2, 0, 4};
    picture = PngPicture();
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0)
        return false;
    // The chunks: the header first, the image data, the end. Any other
    // chunk that matters to the picture (a palette, transparency) leaves the
    // file to the image loader; the ones that do not are passed over.
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> packed;
    size_t at = 8;
    bool ended = false;
    for (bool first = true; !ended; first = false) {
        if (file.size() - at < 12)
            return false;
        const uint32_t length = bigEndian32(&file[at]);
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = &file[at + 8];
        if (length > file.size() - at - 12)
            return false;
        if (first != (std::memcmp(type, "IHDR", 4) == 0))
            return false;
        if (first) {
            if (length != 13)
                return false;
            const uint32_t wide = bigEndian32(data), high = bigEndian32(data + 4);
            const uint8_t depth = data[8], colour = data[9];
            if (wide == 0 || high == 0 || wide > (1u << 14) || high > (1u << 14) || depth != 8 || colour > 6 ||
                channelsOfType[colour] == 0 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            width = static_cast<int>(wide);
            height = static_cast<int>(high);
            channels = channelsOfType[colour];
            // A header may promise far more than its file holds: the pixels are
            // only made room for up to a size no picture of the game comes near.
            if (static_cast<size_t>(wide) * high * static_cast<size_t>(channels) > LARGESTPNG)
                return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            packed.insert(packed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if ((type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0) {
            return false;
        }
        at += 12 + static_cast<size_t>(length);
    }

    // The rows as deflate gives them, one at a time: a filter byte, then the
    // filtered bytes, exactly as many rows as the header promises. The
    // filters are undone as each row comes, writing the image's first row as
    // the picture's last; the row above the first is all zeros.
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    const size_t n = static_cast<size_t>(channels);
    std::vector<uint8_t> row(stride + 1);
    const std::vector<uint8_t> zeros(stride, 0);
    picture.pixels.resize(stride * static_cast<size_t>(height));
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    bool whole = true;
    for (int y = 0; y < height && whole; ++y) {
        stream.next_out = row.data();
        stream.avail_out = static_cast<uInt>(row.size());
        while (stream.avail_out > 0 && status == Z_OK)
            status = inflate(&stream, Z_NO_FLUSH);
        const uint8_t type = row[0];
        whole = stream.avail_out == 0 && type <= 4;
        if (!whole)
            break;
        const uint8_t* in = row.data() + 1;
        uint8_t* cur = &picture.pixels[static_cast<size_t>(height - 1 - y) * stride];
        const uint8_t* prev = y > 0 ? cur + stride : zeros.data();
        switch (type) {
        case 0: std::memcpy(cur, in, stride); break;
        case 1:
            std::memcpy(cur, in, n);
            for (size_t i = n; i < stride; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + cur[i - n]);
            break;
        case 2:
            for (size_t i = 0; i < stride; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + prev[i]);
            break;
        case 3:
            for (size_t i = 0; i < n; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + prev[i] / 2);
            for (size_t i = n; i < stride; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + (cur[i - n] + prev[i]) / 2);
            break;
        default:
            for (size_t i = 0; i < n; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + prev[i]);
            for (size_t i = n; i < stride; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + predicted(4, cur[i - n], prev[i], prev[i - n]));
            break;
        }
    }
    // Nothing may follow the last row but the end of the stream.
    if (whole && status != Z_STREAM_END) {
        uint8_t extra = 0;
        stream.next_out = &extra;
        stream.avail_out = 1;
        whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 1;
    }
    inflateEnd(&stream);
    if (!whole) {
        picture = PngPicture();
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    return true;
}
