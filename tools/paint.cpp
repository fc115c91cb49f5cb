// The painting toolkit of the picture generator.
#include "paint.h"

#include "pngFile.h"

#include <algorithm>
#include <cstdio>

namespace paint {

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }

Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }

float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

float length(Vec a) { return std::sqrt(dot(a, a)); }

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// t is not clamped, so values outside 0..1 extrapolate beyond a and b.
float mix(float a, float b, float t) { return a + (b - a) * t; }

// The edges must differ, since their difference is the divisor. With edges 0 and 10, v = 2.5 gives
// t = 0.25 and a result of about 0.156.
float smoothstep(float e0, float e1, float v)
{
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

Rgb mix(Rgb a, Rgb b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }

// The ramp needs at least one stop. Positions before the first stop or after the last take that
// stop's values unchanged.
void sampleRamp(const std::vector<RampStop>& ramp, float t, Rgb& colour, float& alpha)
{
    if (t <= ramp.front().at) {
        colour = ramp.front().colour;
        alpha = ramp.front().alpha;
        return;
    }
    for (size_t i = 1; i < ramp.size(); ++i) {
        if (t <= ramp[i].at) {
            // The earlier tests failed, so t lies strictly above the previous stop and the divisor
            // is positive even where two stops share a position. Between stops at 0.2 and 0.6, t =
            // 0.3 gives k = 0.25.
            float k = (t - ramp[i - 1].at) / (ramp[i].at - ramp[i - 1].at);
            colour = mix(ramp[i - 1].colour, ramp[i].colour, k);
            alpha = mix(ramp[i - 1].alpha, ramp[i].alpha, k);
            return;
        }
    }
    colour = ramp.back().colour;
    alpha = ramp.back().alpha;
}

// Unsigned arithmetic makes the overflow wrap in a defined way, so equal inputs hash alike
// everywhere. Changing a constant or the order of the steps changes all noise built on it.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x27d4eb2du;
    h ^= static_cast<uint32_t>(x) * 0x85ebca6bu;
    h = (h ^ (h >> 15)) * 0xc2b2ae35u;
    h ^= static_cast<uint32_t>(y) * 0x165667b1u;
    h = (h ^ (h >> 13)) * 0x27d4eb2du;
    return h ^ (h >> 16);
}

int wrapIndex(int v, int period)
{
    if (period <= 0)
        return v;
    // The remainder takes the sign of v, so negatives are shifted up: with period 8, -1 becomes 7.
    int m = v % period;
    return m < 0 ? m + period : m;
}

float gradientNoise(float x, float y, int period, uint32_t seed)
{
    // floor, not a plain cast, keeps cells even below zero: -0.3 falls in cell -1 with fraction
    // 0.7.
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0);
    float fy = y - static_cast<float>(y0);
    auto corner = [&](int cx, int cy, float dx, float dy) {
        // Only the lattice index wraps; the offsets stay relative to the real corner, which makes
        // opposite borders meet.
        uint32_t hv = hash3(wrapIndex(x0 + cx, period), wrapIndex(y0 + cy, period), seed);
        float angle = static_cast<float>(hv & 0xffff) / 65536.0f * 2.0f * PI;
        return std::cos(angle) * dx + std::sin(angle) * dy;
    };
    // This fade curve has zero slope and curvature at 0 and 1, so no creases show along cell
    // borders.
    float ux = fx * fx * fx * (fx * (fx * 6.0f - 15.0f) + 10.0f);
    float uy = fy * fy * fy * (fy * (fy * 6.0f - 15.0f) + 10.0f);
    float a = corner(0, 0, fx, fy);
    float b = corner(1, 0, fx - 1.0f, fy);
    float c = corner(0, 1, fx, fy - 1.0f);
    float d = corner(1, 1, fx - 1.0f, fy - 1.0f);
    // Unit gradients reach at most about 0.707 at the cell centre, so 1.41 stretches the result to
    // about 1.
    return 1.41f * mix(mix(a, b, ux), mix(c, d, ux), uy);
}

float fbm(float x, float y, int octaves, int period, uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 0.5f;
    float norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, so the layers don't repeat one pattern at different
        // scales.
        sum += amplitude * gradientNoise(x, y, period, seed + static_cast<uint32_t>(i) * 101u);
        norm += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        if (period > 0)
            period *= 2;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes keeps the range independent of the octave count (three
    // octaves sum to 0.875). At least one octave is required.
    return sum / norm;
}

float sdCircle(Vec p, Vec c, float r) { return length(p - c) - r; }

// Exact on the outline but an approximation elsewhere: with radii 2 and 1, a point at (4, 0)
// yields 1 although the outline is 2 away.
float sdEllipse(Vec p, Vec c, Vec radii)
{
    Vec q = {(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
    return (length(q) - 1.0f) * std::min(radii.x, radii.y);
}

// half is the full half-extent including the rounded corners, so a larger round cuts into the
// corners without growing the box.
float sdRoundBox(Vec p, Vec c, Vec half, float round)
{
    Vec d = {std::fabs(p.x - c.x) - half.x + round, std::fabs(p.y - c.y) - half.y + round};
    Vec outside = {std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return length(outside) + std::min(std::max(d.x, d.y), 0.0f) - round;
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge crossing, so either winding works; v must not be empty.
float sdPolygon(Vec p, const std::vector<Vec>& v)
{
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec e = v[j] - v[i];
        Vec wv = p - v[i];
        Vec b = wv - e * clamp01(dot(wv, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        bool c1 = p.y >= v[i].y;
        bool c2 = p.y < v[j].y;
        bool c3 = e.x * wv.y > e.y * wv.x;
        // The half-open height test counts a vertex level with p for only one of its two edges, so
        // the sign doesn't flip twice there.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<Vec> mirrored(const std::vector<Vec>& rightHalf)
{
    std::vector<Vec> full = rightHalf;
    for (size_t i = rightHalf.size(); i-- > 0;) {
        // Points exactly on the centre line are not repeated: (0, 1), (0.5, 0), (0, -1) gains only
        // (-0.5, 0).
        if (rightHalf[i].x != 0.0f)
            full.push_back({-rightHalf[i].x, rightHalf[i].y});
    }
    return full;
}

std::vector<Vec> flippedX(const std::vector<Vec>& poly)
{
    std::vector<Vec> out;
    // Mirroring reverses the winding, and walking backwards restores it.
    for (size_t i = poly.size(); i-- > 0;)
        out.push_back({-poly[i].x, poly[i].y});
    return out;
}

Vec gradient(const Sdf& sdf, Vec p)
{
    const float e = 0.002f;
    Vec g = {sdf({p.x + e, p.y}) - sdf({p.x - e, p.y}), sdf({p.x, p.y + e}) - sdf({p.x, p.y - e})};
    float len = length(g);
    // The result is normalised, so the differences need no division by the step. Where the field
    // is flat, the zero vector is returned.
    return len > 1e-6f ? g * (1.0f / len) : Vec{0.0f, 0.0f};
}

float craterRelief(const std::vector<Crater>& craters, float x, float y, float z, float lightX, float lightY)
{
    float relief = 0.0f;
    for (const Crater& cr : craters) {
        // Both directions must have unit length; the cap stops rounding above 1 from making acos
        // return NaN.
        float ang = std::acos(std::min(1.0f, x * cr.x + y * cr.y + z * cr.z));
        float t = ang / cr.size;
        // At 1.6 radii the rim term has faded to about 0.00002, so the cutoff leaves no visible
        // edge.
        if (t > 1.6f)
            continue;
        float bowl = t < 1.0f ? -(1.0f - t * t) : 0.0f;
        float lip = std::exp(-std::pow((t - 1.0f) / 0.18f, 2.0f));
        float side = ((x - cr.x) * lightX + (y - cr.y) * lightY) / (cr.size + 1e-4f);
        // side is positive towards the light, where the bowl darkens more and the rim brightens
        // less; at side = -1 the factors are 0.4 and 1.8.
        relief += bowl * 0.35f * (1.0f + 0.6f * side) + lip * 0.25f * (1.0f - 0.8f * side);
    }
    return relief;
}

// c is not premultiplied, while p is and stays so.
void over(Pixel& p, Rgb c, float a)
{
    a = clamp01(a);
    p.r = c.r * a + p.r * (1.0f - a);
    p.g = c.g * a + p.g * (1.0f - a);
    p.b = c.b * a + p.b * (1.0f - a);
    p.a = a + p.a * (1.0f - a);
}

void glow(Pixel& p, Rgb c, float amount)
{
    amount = std::max(0.0f, amount);
    p.r += c.r * amount;
    p.g += c.g * amount;
    p.b += c.b * amount;
    float lum = std::max(c.r, std::max(c.g, c.b)) * amount;
    p.a = p.a + lum * (1.0f - p.a);
    // Premultiplied colour may not exceed alpha, so on an opaque pixel added light saturates at 1.
    p.r = std::min(p.r, p.a);
    p.g = std::min(p.g, p.a);
    p.b = std::min(p.b, p.a);
}

// d and px must share a unit. An edge through the pixel centre gives 0.5, and half a pixel to
// either side gives 1 or 0.
float coverage(float d, float px) { return clamp01(0.5f - d / px); }

void paintGlow(Image& img, Vec c, float radius, Rgb colour, float strength)
{
    img.forEach([&](Pixel& p, Vec q) {
        float d = length(q - c) / radius;
        // At three radii the falloff is about 0.0001, less than one 8-bit step at strength 1.
        if (d < 3.0f)
            glow(p, colour, strength * std::exp(-d * d));
    });
}

bool writePng(const Image& img, const std::string& path)
{
    const int stride = img.width * 4;
    std::vector<uint8_t> rows(static_cast<size_t>(img.height) * stride);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const Pixel& p = img.at(x, y);
            float a = clamp01(p.a);
            uint8_t* o = &rows[static_cast<size_t>(y) * stride + x * 4];
            auto straight = [&](float v) { return a > 0.0f ? clamp01(v / a) : 0.0f; };
            o[0] = static_cast<uint8_t>(std::lround(straight(p.r) * 255.0f));
            o[1] = static_cast<uint8_t>(std::lround(straight(p.g) * 255.0f));
            o[2] = static_cast<uint8_t>(std::lround(straight(p.b) * 255.0f));
            o[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
            // Alpha that rounds to 0 also clears the colour, so invisible pixels don't carry stray
            // values.
            if (o[3] == 0)
                o[0] = o[1] = o[2] = 0;
        }
    }

    return writePngFile(path, img.width, img.height, rows);
}

bool writeTga(const Image& img, const std::string& path)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 2; // uncompressed true colour
    // Sizes are stored low byte first in two bytes, so 300 becomes 44, 1 and neither side may
    // exceed 65535.
    out[12] = static_cast<uint8_t>(img.width & 0xff);
    out[13] = static_cast<uint8_t>(img.width >> 8);
    out[14] = static_cast<uint8_t>(img.height & 0xff);
    out[15] = static_cast<uint8_t>(img.height >> 8);
    out[16] = 32;
    out[17] = 8; // eight alpha bits, origin bottom-left
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            const Pixel& p = img.at(x, y);
            float a = clamp01(p.a);
            auto straight = [&](float v) { return a > 0.0f ? static_cast<uint8_t>(std::lround(clamp01(v / a) * 255.0f)) : uint8_t(0); };
            // TGA stores blue first, unlike the PNG rows.
            out.push_back(straight(p.b));
            out.push_back(straight(p.g));
            out.push_back(straight(p.r));
            out.push_back(static_cast<uint8_t>(std::lround(a * 255.0f)));
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first so the file is closed even after a short write, and a failed final flush
    // also counts as failure.
    return std::fclose(f) == 0 && ok;
}

} // namespace paint
