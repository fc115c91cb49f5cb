// Draws the game's icon, a star with a planet on its orbit, into PNG files of
// the usual desktop icon sizes: quonzel-<size>.png in the given directory.
// Usage: makeIcon OUTPUT_DIR
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
const int SUPERSAMPLES = 4;

struct Colour {
    float r, g, b, a;
};

// Paints c over the colour under it with coverage a (premultiplied "over").
void over(Colour& under, Colour c, float a)
{
    a *= c.a;
    under.r = c.r * a + under.r * (1.0f - a);
    under.g = c.g * a + under.g * (1.0f - a);
    under.b = c.b * a + under.b * (1.0f - a);
    under.a = a + under.a * (1.0f - a);
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The icon at one point of the unit square (0..1 both ways, y down), with the
// width of one output pixel for the soft edges.
Colour iconAt(float x, float y, float pixel)
{
    Colour c = {0, 0, 0, 0};
    float cx = x - 0.5f, cy = y - 0.5f;
    // The orbit: a tilted ellipse drawn as a ring.
    float angle = -0.45f;
    float ox = cx * std::cos(angle) - cy * std::sin(angle);
    float oy = cx * std::sin(angle) + cy * std::cos(angle);
    float ellipse = std::sqrt(ox * ox / (0.44f * 0.44f) + oy * oy / (0.2f * 0.2f));
    float ringWidth = std::max(0.03f, 1.2f * pixel);
    float ring = std::fabs(ellipse - 1.0f) * 0.3f;
    over(c, {0.45f, 0.75f, 1.0f, 0.9f}, clamp01(0.5f - (ring - ringWidth / 2) / pixel));
    // The star's glow and its white-hot core.
    float r = std::sqrt(cx * cx + cy * cy);
    over(c, {1.0f, 0.7f, 0.25f, 1.0f}, clamp01(std::exp(-r * r / 0.02f)) * 0.85f);
    over(c, {1.0f, 0.97f, 0.85f, 1.0f}, clamp01(0.5f - (r - 0.14f) / pixel));
    // The planet on the near side of the orbit, lit from the star.
    float px = 0.5f + 0.44f * std::cos(0.6f) * std::cos(angle) + 0.2f * std::sin(0.6f) * std::sin(angle);
    float py = 0.5f - 0.44f * std::cos(0.6f) * std::sin(angle) + 0.2f * std::sin(0.6f) * std::cos(angle);
    float dx = x - px, dy = y - py;
    float planetRadius = 0.13f;
    float d = std::sqrt(dx * dx + dy * dy);
    float lit = clamp01(0.55f - (dx * (px - 0.5f) + dy * (py - 0.5f)) / (planetRadius * 0.5f) * 0.35f);
    Colour planet = {0.1f + 0.25f * lit, 0.45f + 0.4f * lit, 0.35f + 0.5f * lit, 1.0f};
    over(c, {0.02f, 0.05f, 0.1f, 1.0f}, clamp01(0.5f - (d - planetRadius - 1.2f * pixel) / pixel));
    over(c, planet, clamp01(0.5f - (d - planetRadius) / pixel));
    return c;
}

bool writeIcon(int size, const std::string& path)
{
    std::vector<png_byte> pixels(static_cast<size_t>(size) * size * 4);
    float pixel = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour sum = {0, 0, 0, 0};
            for (int sy = 0; sy < SUPERSAMPLES; ++sy) {
                for (int sx = 0; sx < SUPERSAMPLES; ++sx) {
                    float u = (x + (sx + 0.5f) / SUPERSAMPLES) * pixel;
                    float v = (y + (sy + 0.5f) / SUPERSAMPLES) * pixel;
                    Colour c = iconAt(u, v, pixel);
                    sum.r += c.r; sum.g += c.g; sum.b += c.b; sum.a += c.a;
                }
            }
            float n = SUPERSAMPLES * SUPERSAMPLES;
            float a = sum.a / n;
            png_byte* out = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            // Straight alpha in the file.
            out[0] = static_cast<png_byte>(std::lround(a > 0 ? clamp01(sum.r / n / a) * 255 : 0));
            out[1] = static_cast<png_byte>(std::lround(a > 0 ? clamp01(sum.g / n / a) * 255 : 0));
            out[2] = static_cast<png_byte>(std::lround(a > 0 ? clamp01(sum.b / n / a) * 255 : 0));
            out[3] = static_cast<png_byte>(std::lround(clamp01(a) * 255));
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, &pixels[static_cast<size_t>(y) * size * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeIcon OUTPUT_DIR\n");
        return 2;
    }
    for (int size : SIZES) {
        std::string path = std::string(argv[1]) + "/quonzel-" + std::to_string(size) + ".png";
        if (!writeIcon(size, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
