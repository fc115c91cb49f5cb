// The PNG writer: adaptive row filters, deflate through zlib.
#include "pngFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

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
                int predictor = 0;
                switch (type) {
                case 1: predictor = a; break;
                case 2: predictor = b; break;
                case 3: predictor = (a + b) / 2; break;
                case 4: {
                    int pp = a + b - c;
                    int pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
                    predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
                default: break;
                }
                candidate[i] = static_cast<uint8_t>(cur[i] - predictor);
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
