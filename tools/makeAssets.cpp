// makeAssets: draws every picture of the game and synthesises its engine hum,
// writing them into the directory given on the command line.
//
// Everything is procedural and seeded with fixed numbers, so a run always
// writes the same bytes. Pictures are 8-bit RGBA PNGs (the image loader reads
// 8-bit PNGs only) or uncompressed 32-bit TGAs; the sound is a 16-bit mono WAV.
//
// Drawing conventions: a picture is painted in premultiplied colour, with
// shape coordinates in the square -1..1 and y pointing up, so a ship's nose at
// +y ends up at the top of the written image (the game loads images flipped,
// which shows them upright).
#include "bodyPictures.h"
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace paint;


// ---------------------------------------------------------------------------
// Shaded solid shapes: the ships, panels, buttons and the arrow.

const Vec LIGHT = {-0.55f, 0.83f}; // light from the upper left

struct Material {
    Rgb colour;
    float bevel;     // width of the lit/shadowed rim, in shape units
    float dome;      // how much brighter the middle is than the rim (0 = flat)
    float grain;     // strength of the surface noise
    uint32_t seed;
};

// Paints the shape of `sdf` with a bevelled, lit surface over what is there.
void paintSolid(Image& img, const Sdf& sdf, const Material& m)
{
    float px = img.pixelSize();
    img.forEach([&](Pixel& p, Vec q) {
        float d = sdf(q);
        float cov = coverage(d, px);
        if (cov <= 0.0f)
            return;
        float inside = std::max(0.0f, -d);
        float rim = 1.0f - clamp01(inside / m.bevel);
        Vec n = gradient(sdf, q);
        float light = dot(n, LIGHT);
        float shade = 1.0f + rim * 0.55f * light;
        shade *= (1.0f - m.dome) + m.dome * smoothstep(0.0f, m.bevel * 4.0f, inside);
        shade *= 1.0f + m.grain * fbm(q.x * 9.0f, q.y * 9.0f, 3, 0, m.seed);
        // A thin dark outline keeps the silhouette crisp on any background.
        float outline = 1.0f - 0.55f * (1.0f - clamp01(inside / (px * 1.5f)));
        over(p, m.colour * (std::max(0.0f, shade) * outline), cov);
    });
}

// Darkens a thin line along the zero set of `line`, inside `mask` only.
void paintLine(Image& img, const Sdf& line, const Sdf& mask, float width, Rgb colour, float opacity)
{
    float px = img.pixelSize();
    img.forEach([&](Pixel& p, Vec q) {
        if (mask(q) > -px)
            return;
        float a = coverage(std::fabs(line(q)) - width * 0.5f, px) * opacity;
        if (a > 0.0f)
            over(p, colour, a * p.a);
    });
}

// ---------------------------------------------------------------------------
// Ships seen from above, nose up.

struct Pod {
    Vec centre; // right-hand side; mirrored to the left
    Vec half;
    float round;
};

struct ShipDesign {
    std::vector<Vec> hull;      // right half, front centre to back centre
    std::vector<Vec> wing;      // right wing polygon (any order), mirrored
    std::vector<Pod> pods;      // engine nacelles, cargo pods
    std::vector<float> panelRows; // y of the cross seams on the hull
    Vec cockpit;                // centre
    Vec cockpitRadii;           // zero: no canopy
    Rgb hullColour;
    Rgb wingColour;
    Rgb podColour;
    Rgb trimColour;             // stripes on the wings
    Rgb canopyColour;
    Rgb exhaustColour;
    std::vector<Vec> nozzles;   // right-hand exhaust centres, mirrored
    float nozzleRadius;
    float stripeY;              // y of the wing stripe
    uint32_t seed;
    bool eye;                   // a glowing sensor eye instead of a canopy
};

void drawShip(Image& img, const ShipDesign& s)
{
    std::vector<Vec> hull = mirrored(s.hull);
    std::vector<Vec> wingR = s.wing;
    std::vector<Vec> wingL = flippedX(s.wing);
    Sdf hullSdf = [&](Vec p) { return sdPolygon(p, hull); };
    Sdf wingSdf = [&](Vec p) { return std::min(sdPolygon(p, wingR), sdPolygon(p, wingL)); };
    Sdf podSdf = [&](Vec p) {
        float d = 1e9f;
        for (const Pod& pod : s.pods) {
            d = std::min(d, sdRoundBox(p, pod.centre, pod.half, pod.round));
            d = std::min(d, sdRoundBox(p, {-pod.centre.x, pod.centre.y}, pod.half, pod.round));
        }
        return d;
    };

    // Exhaust glow behind everything.
    for (const Vec& n : s.nozzles) {
        for (float side : {1.0f, -1.0f}) {
            if (n.x == 0.0f && side < 0.0f)
                continue;
            Vec c = {n.x * side, n.y};
            paintGlow(img, {c.x, c.y - s.nozzleRadius * 0.6f}, s.nozzleRadius * 1.6f, s.exhaustColour, 0.55f);
            paintGlow(img, {c.x, c.y - s.nozzleRadius * 0.3f}, s.nozzleRadius * 0.7f, {1.0f, 1.0f, 1.0f}, 0.6f);
        }
    }

    float px = img.pixelSize();
    paintSolid(img, wingSdf, {s.wingColour, 0.045f, 0.25f, 0.10f, s.seed + 1});
    // Wing stripe and seams.
    paintLine(img, [&](Vec p) { return p.y - s.stripeY; }, wingSdf, 0.05f, s.trimColour, 0.85f);
    paintLine(img, [&](Vec p) { return p.y - s.stripeY + 0.07f; }, wingSdf, px * 1.2f, {0.05f, 0.05f, 0.06f}, 0.5f);
    float span = 0.0f;
    for (const Vec& v : s.wing)
        span = std::max(span, v.x);
    paintLine(img, [&](Vec p) { return std::fabs(p.x) - span * 0.62f; }, wingSdf, px * 1.2f, {0.05f, 0.05f, 0.06f}, 0.35f);

    if (!s.pods.empty()) {
        paintSolid(img, podSdf, {s.podColour, 0.03f, 0.45f, 0.08f, s.seed + 2});
        paintLine(img, [&](Vec p) {
            float d = 1e9f;
            for (const Pod& pod : s.pods)
                d = std::min(d, std::fabs(p.y - (pod.centre.y - pod.half.y * 0.55f)));
            return d;
        }, podSdf, px * 1.4f, {0.05f, 0.05f, 0.06f}, 0.6f);
    }

    paintSolid(img, hullSdf, {s.hullColour, 0.05f, 0.35f, 0.08f, s.seed + 3});
    // Seams: a spine and cross rows.
    paintLine(img, [&](Vec p) { return p.x; }, [&](Vec p) { return hullSdf(p) + 0.06f; }, px * 1.1f, {0.1f, 0.1f, 0.12f}, 0.45f);
    for (float row : s.panelRows)
        paintLine(img, [&](Vec p) { return p.y - row; }, hullSdf, px * 1.3f, {0.08f, 0.08f, 0.1f}, 0.55f);

    // Small hatches and vents scattered over the hull, mirrored.
    Rng rng(s.seed);
    for (int i = 0; i < 9; ++i) {
        Vec c = {rng.range(0.04f, 0.22f), rng.range(-0.7f, 0.7f)};
        Vec half = {rng.range(0.018f, 0.035f), rng.range(0.02f, 0.05f)};
        bool dark = rng.unit() < 0.6f;
        if (hullSdf(c) > -0.06f - std::max(half.x, half.y))
            continue;
        Sdf hatch = [&](Vec p) { return sdRoundBox({std::fabs(p.x), p.y}, c, half, 0.004f); };
        Rgb tone = dark ? s.hullColour * 0.6f : s.hullColour * 1.15f;
        img.forEach([&](Pixel& p, Vec q) {
            float d = hatch(q);
            float a = coverage(d, px);
            if (a <= 0.0f)
                return;
            // A recessed plate: its lower edge catches the light.
            float edge = coverage(std::fabs(d + px) - px * 0.6f, px) * (q.y < c.y ? 1.0f : 0.0f);
            over(p, tone, a * 0.5f);
            over(p, s.hullColour * 1.3f, edge * 0.4f);
        });
    }

    if (s.eye) {
        paintSolid(img, [&](Vec p) { return sdCircle(p, s.cockpit, s.cockpitRadii.x * 1.35f); }, {{0.12f, 0.12f, 0.14f}, 0.02f, 0.2f, 0.0f, s.seed});
        paintGlow(img, s.cockpit, s.cockpitRadii.x * 0.9f, s.canopyColour, 1.2f);
        paintGlow(img, s.cockpit, s.cockpitRadii.x * 0.35f, {1.0f, 1.0f, 1.0f}, 0.9f);
    } else if (s.cockpitRadii.x > 0.0f) {
        Sdf canopy = [&](Vec p) { return sdEllipse(p, s.cockpit, s.cockpitRadii); };
        Sdf frame = [&](Vec p) { return sdEllipse(p, s.cockpit, s.cockpitRadii + Vec{0.018f, 0.018f}); };
        paintSolid(img, frame, {s.hullColour * 0.45f, 0.01f, 0.0f, 0.0f, s.seed});
        img.forEach([&](Pixel& p, Vec q) {
            float d = canopy(q);
            float a = coverage(d, px);
            if (a <= 0.0f)
                return;
            Vec local = {(q.x - s.cockpit.x) / s.cockpitRadii.x, (q.y - s.cockpit.y) / s.cockpitRadii.y};
            float depth = clamp01(1.0f - dot(local, local));
            Rgb c = mix(s.canopyColour * 0.35f, s.canopyColour, 0.4f + 0.6f * std::sqrt(depth));
            over(p, c, a);
            // Glassy highlight towards the light.
            float hl = std::exp(-dot(local - Vec{-0.35f, 0.45f}, local - Vec{-0.35f, 0.45f}) * 9.0f);
            glow(p, {1.0f, 1.0f, 1.0f}, hl * 0.8f * a);
        });
    }

    // Navigation lights on the wing tips: red to port (left), green to starboard.
    Vec tip = s.wing[0];
    for (const Vec& v : s.wing)
        if (v.x > tip.x)
            tip = v;
    tip = tip * 0.96f;
    paintGlow(img, {-tip.x, tip.y}, 0.025f, {1.0f, 0.15f, 0.1f}, 1.0f);
    paintGlow(img, tip, 0.025f, {0.15f, 1.0f, 0.3f}, 1.0f);
}

ShipDesign playerDesign()
{
    ShipDesign s;
    s.hull = {{0.0f, 0.96f}, {0.05f, 0.86f}, {0.11f, 0.6f}, {0.15f, 0.25f}, {0.19f, -0.2f}, {0.2f, -0.55f}, {0.12f, -0.7f}, {0.0f, -0.66f}};
    s.wing = {{0.14f, 0.22f}, {0.34f, -0.02f}, {0.84f, -0.4f}, {0.88f, -0.58f}, {0.62f, -0.56f}, {0.17f, -0.5f}};
    s.pods = {{{0.33f, -0.43f}, {0.075f, 0.27f}, 0.06f}};
    s.panelRows = {0.62f, 0.05f, -0.3f};
    s.cockpit = {0.0f, 0.38f};
    s.cockpitRadii = {0.075f, 0.17f};
    s.hullColour = {0.82f, 0.84f, 0.88f};
    s.wingColour = {0.52f, 0.57f, 0.66f};
    s.podColour = {0.62f, 0.65f, 0.7f};
    s.trimColour = {0.15f, 0.45f, 0.95f};
    s.canopyColour = {0.25f, 0.65f, 1.0f};
    s.exhaustColour = {0.35f, 0.65f, 1.0f};
    s.nozzles = {{0.33f, -0.71f}, {0.0f, -0.68f}};
    s.nozzleRadius = 0.07f;
    s.stripeY = -0.3f;
    s.seed = 11;
    s.eye = false;
    return s;
}

ShipDesign enemyDesign()
{
    ShipDesign s;
    s.hull = {{0.0f, 0.92f}, {0.07f, 0.7f}, {0.16f, 0.2f}, {0.22f, -0.3f}, {0.16f, -0.62f}, {0.0f, -0.55f}};
    s.wing = {{0.16f, 0.3f}, {0.7f, 0.55f}, {0.78f, 0.42f}, {0.5f, -0.1f}, {0.62f, -0.55f}, {0.2f, -0.45f}};
    s.pods = {{{0.19f, -0.5f}, {0.06f, 0.16f}, 0.04f}};
    s.panelRows = {0.45f, -0.05f};
    s.cockpit = {0.0f, 0.25f};
    s.cockpitRadii = {0.07f, 0.13f};
    s.hullColour = {0.55f, 0.12f, 0.1f};
    s.wingColour = {0.32f, 0.1f, 0.1f};
    s.podColour = {0.35f, 0.33f, 0.33f};
    s.trimColour = {1.0f, 0.55f, 0.1f};
    s.canopyColour = {1.0f, 0.75f, 0.2f};
    s.exhaustColour = {1.0f, 0.4f, 0.1f};
    s.nozzles = {{0.19f, -0.68f}};
    s.nozzleRadius = 0.06f;
    s.stripeY = 0.25f;
    s.seed = 23;
    s.eye = false;
    return s;
}

ShipDesign raiderDesign()
{
    ShipDesign s;
    // Twin forward prongs around a notch.
    s.hull = {{0.0f, 0.45f}, {0.06f, 0.55f}, {0.1f, 0.92f}, {0.16f, 0.9f}, {0.2f, 0.4f}, {0.24f, -0.2f}, {0.18f, -0.6f}, {0.0f, -0.5f}};
    s.wing = {{0.2f, 0.1f}, {0.8f, -0.15f}, {0.9f, -0.05f}, {0.85f, -0.35f}, {0.55f, -0.45f}, {0.22f, -0.4f}};
    s.pods = {{{0.12f, -0.55f}, {0.07f, 0.12f}, 0.05f}};
    s.panelRows = {0.3f, -0.15f};
    s.cockpit = {0.0f, 0.12f};
    s.cockpitRadii = {0.08f, 0.1f};
    s.hullColour = {0.32f, 0.4f, 0.28f};
    s.wingColour = {0.2f, 0.24f, 0.18f};
    s.podColour = {0.3f, 0.3f, 0.28f};
    s.trimColour = {0.9f, 0.8f, 0.1f};
    s.canopyColour = {0.7f, 1.0f, 0.3f};
    s.exhaustColour = {0.7f, 1.0f, 0.3f};
    s.nozzles = {{0.12f, -0.68f}};
    s.nozzleRadius = 0.065f;
    s.stripeY = -0.2f;
    s.seed = 31;
    s.eye = false;
    return s;
}

ShipDesign traderDesign()
{
    ShipDesign s;
    // A broad blunt freighter with cargo pods along its flanks.
    s.hull = {{0.0f, 0.85f}, {0.16f, 0.8f}, {0.26f, 0.6f}, {0.3f, -0.6f}, {0.22f, -0.8f}, {0.0f, -0.8f}};
    s.wing = {{0.28f, -0.2f}, {0.62f, -0.42f}, {0.62f, -0.62f}, {0.28f, -0.62f}};
    s.pods = {{{0.44f, 0.12f}, {0.13f, 0.36f}, 0.05f}};
    s.panelRows = {0.55f, 0.25f, -0.05f, -0.35f, -0.6f};
    s.cockpit = {0.0f, 0.66f};
    s.cockpitRadii = {0.13f, 0.07f};
    s.hullColour = {0.85f, 0.62f, 0.22f};
    s.wingColour = {0.45f, 0.4f, 0.35f};
    s.podColour = {0.62f, 0.6f, 0.55f};
    s.trimColour = {0.2f, 0.2f, 0.22f};
    s.canopyColour = {0.4f, 0.85f, 1.0f};
    s.exhaustColour = {1.0f, 0.75f, 0.35f};
    s.nozzles = {{0.13f, -0.84f}, {0.44f, -0.28f}};
    s.nozzleRadius = 0.08f;
    s.stripeY = -0.5f;
    s.seed = 41;
    s.eye = false;
    return s;
}

ShipDesign hunterDesign()
{
    ShipDesign s;
    // Long and narrow, with swept tail wings.
    s.hull = {{0.0f, 0.98f}, {0.04f, 0.85f}, {0.09f, 0.3f}, {0.12f, -0.4f}, {0.09f, -0.8f}, {0.0f, -0.76f}};
    s.wing = {{0.1f, -0.05f}, {0.72f, -0.7f}, {0.74f, -0.88f}, {0.5f, -0.8f}, {0.11f, -0.6f}};
    s.pods = {{{0.12f, 0.2f}, {0.035f, 0.22f}, 0.03f}};
    s.panelRows = {0.6f, 0.2f, -0.2f, -0.55f};
    s.cockpit = {0.0f, 0.55f};
    s.cockpitRadii = {0.05f, 0.14f};
    s.hullColour = {0.48f, 0.3f, 0.62f};
    s.wingColour = {0.26f, 0.18f, 0.36f};
    s.podColour = {0.5f, 0.5f, 0.55f};
    s.trimColour = {0.95f, 0.3f, 0.8f};
    s.canopyColour = {1.0f, 0.4f, 0.9f};
    s.exhaustColour = {0.9f, 0.4f, 1.0f};
    s.nozzles = {{0.0f, -0.84f}};
    s.nozzleRadius = 0.08f;
    s.stripeY = -0.6f;
    s.seed = 53;
    s.eye = false;
    return s;
}

ShipDesign patrolDesign()
{
    ShipDesign s;
    s.hull = {{0.0f, 0.88f}, {0.09f, 0.75f}, {0.17f, 0.35f}, {0.2f, -0.35f}, {0.14f, -0.7f}, {0.0f, -0.68f}};
    s.wing = {{0.18f, 0.1f}, {0.6f, 0.0f}, {0.74f, -0.12f}, {0.74f, -0.4f}, {0.19f, -0.42f}};
    s.pods = {{{0.74f, -0.2f}, {0.05f, 0.28f}, 0.04f}};
    s.panelRows = {0.5f, 0.0f, -0.4f};
    s.cockpit = {0.0f, 0.4f};
    s.cockpitRadii = {0.08f, 0.15f};
    s.hullColour = {0.9f, 0.92f, 0.95f};
    s.wingColour = {0.2f, 0.3f, 0.6f};
    s.podColour = {0.85f, 0.85f, 0.9f};
    s.trimColour = {1.0f, 1.0f, 1.0f};
    s.canopyColour = {0.3f, 0.8f, 1.0f};
    s.exhaustColour = {0.4f, 0.8f, 1.0f};
    s.nozzles = {{0.08f, -0.74f}};
    s.nozzleRadius = 0.06f;
    s.stripeY = -0.18f;
    s.seed = 61;
    s.eye = false;
    return s;
}

ShipDesign droneDesign()
{
    ShipDesign s;
    // A small octagonal body with stubby fins and one sensor eye.
    s.hull = {{0.0f, 0.5f}, {0.22f, 0.46f}, {0.4f, 0.22f}, {0.42f, -0.2f}, {0.24f, -0.44f}, {0.0f, -0.48f}};
    s.wing = {{0.38f, 0.05f}, {0.7f, -0.25f}, {0.66f, -0.5f}, {0.36f, -0.3f}};
    s.pods = {};
    s.panelRows = {0.2f, -0.2f};
    s.cockpit = {0.0f, 0.1f};
    s.cockpitRadii = {0.12f, 0.12f};
    s.hullColour = {0.5f, 0.52f, 0.55f};
    s.wingColour = {0.3f, 0.31f, 0.33f};
    s.podColour = {0.4f, 0.4f, 0.4f};
    s.trimColour = {0.95f, 0.2f, 0.1f};
    s.canopyColour = {1.0f, 0.15f, 0.05f};
    s.exhaustColour = {1.0f, 0.3f, 0.15f};
    s.nozzles = {{0.14f, -0.5f}};
    s.nozzleRadius = 0.05f;
    s.stripeY = -0.15f;
    s.seed = 71;
    s.eye = true;
    return s;
}

Image makeShip(const ShipDesign& design)
{
    Image img(256, 256);
    drawShip(img, design);
    return img;
}

// ---------------------------------------------------------------------------
// Effects and sprites

// Hot burst: white core through yellow and orange to dark red, ragged edge.
Image makeExplosion()
{
    Image img(128, 128);
    const std::vector<RampStop> heat = {
        {0.0f, {0.35f, 0.05f, 0.02f}, 0.0f}, {0.2f, {0.7f, 0.12f, 0.03f}, 0.6f}, {0.45f, {1.0f, 0.45f, 0.08f}, 0.9f},
        {0.7f, {1.0f, 0.8f, 0.3f}, 1.0f},    {1.0f, {1.0f, 1.0f, 0.95f}, 1.0f}};
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        float a = std::atan2(q.y, q.x);
        float ragged = fbm(std::cos(a) * 2.5f + 5.0f, std::sin(a) * 2.5f + 5.0f + r * 3.0f, 4, 0, 7);
        float turbulence = fbm(q.x * 4.0f, q.y * 4.0f, 4, 0, 8);
        float heatValue = 1.0f - r / (0.78f + 0.25f * ragged) + 0.15f * turbulence;
        if (heatValue <= 0.0f)
            return;
        Rgb c;
        float alpha;
        sampleRamp(heat, clamp01(heatValue * 1.25f), c, alpha);
        over(p, c, alpha * smoothstep(0.0f, 0.18f, heatValue));
    });
    // A few flying sparks.
    Rng rng(9);
    for (int i = 0; i < 18; ++i) {
        float ang = rng.range(0.0f, 2.0f * PI);
        float dist = rng.range(0.45f, 0.85f);
        paintGlow(img, {std::cos(ang) * dist, std::sin(ang) * dist}, rng.range(0.012f, 0.025f), {1.0f, 0.8f, 0.4f}, 0.9f);
    }
    return img;
}

// A fiery ring with a faint inner haze.
Image makeBlast()
{
    Image img(256, 256);
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        float a = std::atan2(q.y, q.x);
        float wobble = fbm(std::cos(a) * 3.0f + 2.0f, std::sin(a) * 3.0f + 2.0f, 4, 0, 17);
        float centre = 0.78f + 0.04f * wobble;
        float d = (r - centre) / 0.07f;
        float ring = std::exp(-d * d);
        float inner = r < centre ? 0.22f * std::pow(r / centre, 3.0f) : 0.0f;
        float streaks = 0.75f + 0.25f * fbm(a * 6.0f, r * 10.0f, 3, 0, 19);
        float v = clamp01(ring * streaks + inner * streaks);
        if (v <= 0.0f)
            return;
        Rgb c = mix(Rgb{1.0f, 0.45f, 0.15f}, Rgb{1.0f, 0.95f, 0.8f}, clamp01(ring * 1.3f - 0.3f));
        over(p, c, v * smoothstep(1.0f, 0.93f, r));
    });
    return img;
}

// The beam's cross-section runs across the picture (s), the same in every row;
// the game stretches one row along the beam.
Image makeLaser()
{
    Image img(64, 64);
    img.forEach([&](Pixel& p, Vec q) {
        float core = std::exp(-std::pow(q.x / 0.12f, 2.0f));
        float halo = std::exp(-std::pow(q.x / 0.45f, 2.0f));
        over(p, {1.0f, 0.15f, 0.25f}, halo * 0.8f);
        glow(p, {1.0f, 0.85f, 0.9f}, core);
        p.r *= smoothstep(1.0f, 0.85f, std::fabs(q.x));
        p.g *= smoothstep(1.0f, 0.85f, std::fabs(q.x));
        p.b *= smoothstep(1.0f, 0.85f, std::fabs(q.x));
        p.a *= smoothstep(1.0f, 0.85f, std::fabs(q.x));
    });
    return img;
}

// A small round glowing shot with a white-hot centre.
Image makeDot(int size, Rgb halo, Rgb core, float coreRadius)
{
    Image img(size, size);
    paintGlow(img, {0.0f, 0.0f}, 0.45f, halo, 0.9f);
    img.forEach([&](Pixel& p, Vec q) {
        float a = coverage(sdCircle(q, {0, 0}, coreRadius), img.pixelSize() * 2.0f);
        over(p, core, a);
        p.r *= smoothstep(1.0f, 0.8f, length(q));
        p.g *= smoothstep(1.0f, 0.8f, length(q));
        p.b *= smoothstep(1.0f, 0.8f, length(q));
        p.a *= smoothstep(1.0f, 0.8f, length(q));
    });
    return img;
}

// A hot tracer streak pointing up, the way it flies: a white-hot head and a
// tapering orange tail in a red glow, bold enough to read as a few pixels.
Image makeFragment()
{
    Image img(32, 32);
    img.forEach([&](Pixel& p, Vec q) {
        // Along the streak, 1 at the head (top) and 0 at the end of the tail.
        float along = clamp01((q.y + 0.9f) / 1.6f);
        float halfWidth = 0.06f + 0.16f * along;
        float inside = std::fabs(q.x) / halfWidth;
        float body = std::exp(-inside * inside) * smoothstep(-0.95f, -0.6f, q.y) * smoothstep(0.85f, 0.6f, q.y);
        glow(p, {1.0f, 0.3f, 0.08f}, body * 0.9f + 0.35f * std::exp(-(q.x * q.x + q.y * q.y) / 0.25f));
        over(p, mix(Rgb{1.0f, 0.6f, 0.2f}, Rgb{1.0f, 1.0f, 0.9f}, along), body * along);
        float fade = smoothstep(1.0f, 0.85f, length(q));
        p.r *= fade;
        p.g *= fade;
        p.b *= fade;
        p.a *= fade;
    });
    return img;
}

// A blue-white energy orb with a crisp outer ring.
Image makeShockwaveBullet()
{
    Image img(32, 32);
    paintGlow(img, {0.0f, 0.0f}, 0.55f, {0.3f, 0.55f, 1.0f}, 0.8f);
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        float ring = std::exp(-std::pow((r - 0.62f) / 0.13f, 2.0f));
        glow(p, {0.6f, 0.85f, 1.0f}, ring * 1.2f);
        glow(p, {1.0f, 1.0f, 1.0f}, std::exp(-std::pow(r / 0.3f, 2.0f)));
        float fade = smoothstep(1.0f, 0.85f, r);
        p.r *= fade;
        p.g *= fade;
        p.b *= fade;
        p.a *= fade;
    });
    return img;
}

// Sparse specks over transparency. Every speck is drawn at its place and its
// wrapped copies, so the picture repeats without seams.
Image makeDust()
{
    const int size = 1024;
    Image img(size, size);
    Rng rng(101);
    for (int i = 0; i < 420; ++i) {
        float cx = rng.range(0.0f, static_cast<float>(size));
        float cy = rng.range(0.0f, static_cast<float>(size));
        float radius = rng.range(0.6f, 1.4f);
        float bright = rng.range(0.2f, 0.85f);
        float tint = rng.unit();
        Rgb colour = mix(Rgb{0.75f, 0.8f, 1.0f}, Rgb{1.0f, 0.9f, 0.75f}, tint);
        int reach = 5;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                int x = static_cast<int>(std::floor(cx)) + dx;
                int y = static_cast<int>(std::floor(cy)) + dy;
                float ddx = static_cast<float>(x) + 0.5f - cx;
                float ddy = static_cast<float>(y) + 0.5f - cy;
                float v = bright * std::exp(-(ddx * ddx + ddy * ddy) / (radius * radius));
                if (v < 0.004f)
                    continue;
                over(img.at(wrapIndex(x, size), wrapIndex(y, size)), colour, v);
            }
        }
    }
    return img;
}

// A rusty planet: noise-mottled plains and highlands, craters, dark limb and
// a thin dusty atmosphere; transparent outside the disc.
Image makeMars()
{
    Image img(256, 256);
    const float radius = 0.9f;
    std::vector<Crater> craters;
    Rng rng(211);
    for (int i = 0; i < 26; ++i) {
        float u = rng.range(-0.95f, 0.95f);
        float v = rng.range(-0.95f, 0.95f);
        if (u * u + v * v > 0.9f)
            continue;
        float z = std::sqrt(1.0f - u * u - v * v);
        float s = i < 4 ? rng.range(0.12f, 0.2f) : rng.range(0.03f, 0.09f);
        craters.push_back({u, v, z, s});
    }
    const float lx = -0.45f, ly = 0.5f, lz = 0.74f;
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q) / radius;
        float atmosphere = std::exp(-std::pow((r - 1.0f) / 0.035f, 2.0f));
        if (r >= 1.0f) {
            if (r < 1.1f)
                over(p, {1.0f, 0.6f, 0.45f}, atmosphere * 0.5f);
            return;
        }
        float x = q.x / radius, y = q.y / radius;
        float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
        // Sample the surface noise on the sphere (stretched towards the limb).
        float sx = x / (0.6f + 0.4f * z), sy = y / (0.6f + 0.4f * z);
        float terrain = fbm(sx * 2.2f + 3.0f, sy * 2.2f + 1.0f, 6, 0, 213);
        float detail = fbm(sx * 9.0f, sy * 9.0f, 3, 0, 214);
        Rgb low = {0.62f, 0.26f, 0.12f};
        Rgb high = {0.85f, 0.5f, 0.28f};
        Rgb dark = {0.35f, 0.14f, 0.08f};
        Rgb c = mix(low, high, smoothstep(-0.2f, 0.45f, terrain));
        c = mix(c, dark, smoothstep(0.1f, 0.5f, -terrain) * 0.7f);
        c = c * (1.0f + 0.12f * detail);
        float relief = craterRelief(craters, x, y, z, lx, ly);
        c = c * (1.0f + relief);
        // Mostly limb darkening; a soft light from the upper left.
        float diffuse = std::max(0.0f, x * lx + y * ly + z * lz);
        float shade = (0.35f + 0.65f * std::pow(z, 0.6f)) * (0.7f + 0.45f * diffuse);
        c = c * shade;
        c = mix(c, Rgb{0.95f, 0.55f, 0.4f}, atmosphere * 0.35f);
        over(p, c, coverage((r - 1.0f) * radius, img.pixelSize()));
    });
    return img;
}

// A hot blue-white star: a bright granular disc inside a streaky corona that
// fades to nothing at the picture's edge.
Image makeBlueStar()
{
    Image img(256, 256);
    const float disc = 0.42f;
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        float a = std::atan2(q.y, q.x);
        // The disc: white at the centre, pale blue towards the limb, faintly granular.
        float t = r / disc;
        float limb = std::sqrt(std::max(0.0f, 1.0f - t * t));
        float granules = fbm(q.x * 14.0f, q.y * 14.0f, 3, 0, 302);
        Rgb c = mix(Rgb{0.72f, 0.86f, 1.0f}, Rgb{1.0f, 1.0f, 1.0f}, std::pow(limb, 0.5f));
        over(p, c * (0.94f + 0.06f * granules), coverage(r - disc, img.pixelSize()));
        // The corona, streaked by rays, brightest at the limb and gone at the edge.
        float rays = 0.6f + 0.4f * fbm(std::cos(a) * 4.0f + 9.0f, std::sin(a) * 4.0f + 9.0f, 4, 0, 301);
        float corona = std::exp(-std::fabs(r - disc) / (0.16f * rays)) * (1.0f - smoothstep(0.72f, 1.0f, r));
        if (r < disc)
            corona *= 0.5f;
        glow(p, {0.35f, 0.6f, 1.0f}, corona * 0.8f);
        glow(p, {0.8f, 0.9f, 1.0f}, corona * corona * 0.5f);
    });
    return img;
}

// Three small glowing dots at the corners of a triangle pointing up.
Image makeDotTriad()
{
    Image img(64, 64);
    for (int i = 0; i < 3; ++i) {
        float ang = PI / 2.0f + static_cast<float>(i) * 2.0f * PI / 3.0f;
        Vec c = {std::cos(ang) * 0.5f, std::sin(ang) * 0.5f};
        paintGlow(img, c, 0.2f, {0.4f, 0.9f, 1.0f}, 0.8f);
        paintGlow(img, c, 0.08f, {1.0f, 1.0f, 1.0f}, 1.0f);
    }
    return img;
}

// A sparkling diamond with a soft glow.
Image makeDiamond()
{
    Image img(32, 32);
    paintGlow(img, {0.0f, 0.0f}, 0.45f, {0.4f, 0.8f, 1.0f}, 0.7f);
    img.forEach([&](Pixel& p, Vec q) {
        float d = (std::fabs(q.x) / 0.45f + std::fabs(q.y) / 0.75f - 1.0f) * 0.35f;
        float a = coverage(d, img.pixelSize());
        Rgb c = mix(Rgb{0.5f, 0.85f, 1.0f}, Rgb{1.0f, 1.0f, 1.0f}, clamp01(-d * 8.0f));
        over(p, c, a);
        float fade = smoothstep(1.0f, 0.85f, length(q));
        p.r *= fade;
        p.g *= fade;
        p.b *= fade;
        p.a *= fade;
    });
    return img;
}

// A soft flame: a yellow-white heart licking outwards into orange tongues.
Image makeFlame()
{
    Image img(64, 64);
    const std::vector<RampStop> heat = {
        {0.0f, {0.8f, 0.15f, 0.02f}, 0.0f}, {0.3f, {1.0f, 0.4f, 0.05f}, 0.55f}, {0.6f, {1.0f, 0.75f, 0.2f}, 0.9f}, {1.0f, {1.0f, 0.98f, 0.85f}, 1.0f}};
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        float a = std::atan2(q.y, q.x);
        float tongues = fbm(std::cos(a) * 2.0f + 4.0f, std::sin(a) * 2.0f + 4.0f + r * 2.5f, 4, 0, 401);
        float v = 1.0f - r / (0.8f + 0.22f * tongues);
        if (v <= 0.0f)
            return;
        Rgb c;
        float alpha;
        sampleRamp(heat, clamp01(v * 1.4f), c, alpha);
        over(p, c, alpha * smoothstep(0.0f, 0.3f, v));
    });
    return img;
}

// A swirling vortex: luminous arms spiralling into a dark eye with a bright lip.
Image makeWormhole()
{
    Image img(256, 256);
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        if (r >= 1.0f)
            return;
        float a = std::atan2(q.y, q.x);
        float spiral = a * 3.0f + std::log(r + 0.02f) * 5.5f;
        float arms = 0.5f + 0.5f * std::cos(spiral);
        float swirlNoise = fbm(std::cos(spiral / 3.0f) * 2.0f + 3.0f, r * 6.0f, 4, 0, 501);
        float body = std::pow(arms, 1.6f) * (0.75f + 0.35f * swirlNoise);
        float envelope = smoothstep(1.0f, 0.55f, r) * smoothstep(0.05f, 0.28f, r);
        Rgb c = mix(Rgb{0.35f, 0.1f, 0.75f}, Rgb{0.3f, 0.85f, 1.0f}, smoothstep(0.2f, 0.8f, 1.0f - r + 0.3f * arms));
        over(p, c * 0.25f, envelope * 0.8f);
        glow(p, c, body * envelope);
        float lip = std::exp(-std::pow((r - 0.2f) / 0.035f, 2.0f));
        glow(p, {0.85f, 0.9f, 1.0f}, lip * 0.9f);
        if (r < 0.2f)
            over(p, {0.0f, 0.0f, 0.02f}, smoothstep(0.2f, 0.16f, r) * 0.9f);
    });
    return img;
}

// A soft puff of smoke: a few overlapping blobs with a billowing noise edge,
// dense in the middle and fading to nothing well inside the picture.
Image makeCloud()
{
    Image img(64, 64);
    Rng rng(601);
    struct Blob {
        Vec c;
        float r;
    };
    std::vector<Blob> blobs = {{{0.0f, 0.0f}, 0.42f}};
    for (int i = 0; i < 5; ++i) {
        float ang = (static_cast<float>(i) + rng.range(-0.2f, 0.2f)) * 2.0f * PI / 5.0f;
        blobs.push_back({{std::cos(ang) * 0.26f, std::sin(ang) * 0.26f}, rng.range(0.22f, 0.3f)});
    }
    img.forEach([&](Pixel& p, Vec q) {
        float density = 0.0f;
        for (const Blob& b : blobs) {
            float d = length(q - b.c) / b.r;
            density += std::exp(-d * d);
        }
        density *= 0.75f + 0.35f * fbm(q.x * 4.0f + 1.0f, q.y * 4.0f + 1.0f, 4, 0, 602);
        float a = (1.0f - std::exp(-density * 1.1f)) * smoothstep(0.95f, 0.45f, length(q));
        float shade = 0.85f + 0.15f * clamp01(density - 0.6f);
        over(p, {shade, shade, shade}, a * 0.95f);
    });
    return img;
}

// The colour of exhaust smoke over its life, left (young) to right (old).
Image makeSmokeColors()
{
    Image img(256, 16);
    const std::vector<RampStop> ramp = {
        {0.0f, {1.0f, 1.0f, 0.9f}, 1.0f},     {0.08f, {1.0f, 0.92f, 0.45f}, 1.0f}, {0.2f, {1.0f, 0.6f, 0.12f}, 1.0f},
        {0.34f, {0.85f, 0.22f, 0.05f}, 0.95f}, {0.5f, {0.35f, 0.2f, 0.17f}, 0.85f}, {0.7f, {0.42f, 0.41f, 0.4f}, 0.6f},
        {0.86f, {0.3f, 0.3f, 0.3f}, 0.3f},    {1.0f, {0.1f, 0.1f, 0.1f}, 0.0f}};
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Rgb c;
            float a;
            sampleRamp(ramp, static_cast<float>(x) / (img.width - 1), c, a);
            over(img.at(x, y), c, a);
        }
    }
    return img;
}

// The far background: deep space with faint nebulae and many stars.
//
// The game draws this layer after the dust layer and over it, blended by its
// alpha over a black frame. So the opacity carries the brightness: over black
// the picture looks the same as if it were opaque, while the dust still shows
// through the dark parts of space.
Image makeBackground()
{
    const int size = 2048;
    std::vector<Rgb> sky(static_cast<size_t>(size) * size, {0, 0, 0});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = static_cast<float>(x) / size * 3.0f, v = static_cast<float>(y) / size * 3.0f;
            float wx = fbm(u + 1.7f, v + 9.2f, 4, 0, 701);
            float wy = fbm(u + 8.3f, v + 2.8f, 4, 0, 702);
            float n = fbm(u + 0.8f * wx, v + 0.8f * wy, 6, 0, 703);
            float hue = fbm(u * 0.6f + 3.0f, v * 0.6f + 7.0f, 3, 0, 704);
            float lanes = fbm(u * 3.0f + 5.0f, v * 3.0f + 1.0f, 5, 0, 705);
            // Broad glowing clouds cut by darker dust lanes.
            float ridge = 1.0f - std::fabs(fbm(u * 2.5f + 11.0f + wx, v * 2.5f + 4.0f + wy, 5, 0, 706));
            float cloud = std::pow(smoothstep(-0.15f, 0.6f, n), 1.6f) * (0.55f + 0.45f * smoothstep(-0.25f, 0.35f, lanes));
            cloud *= 0.55f + 0.75f * std::pow(ridge, 4.0f);
            Rgb colour = mix(Rgb{0.45f, 0.16f, 0.62f}, Rgb{0.12f, 0.42f, 0.65f}, smoothstep(-0.3f, 0.3f, hue));
            colour = mix(colour, Rgb{0.7f, 0.22f, 0.28f}, smoothstep(0.2f, 0.55f, -hue) * 0.8f);
            Rgb base = {0.006f, 0.007f, 0.016f};
            sky[static_cast<size_t>(y) * size + x] = base + colour * (cloud * 0.5f);
        }
    }
    auto addStar = [&](float cx, float cy, float radius, Rgb colour, float spikes) {
        int reach = static_cast<int>(std::ceil(radius * 4.0f + spikes * 14.0f));
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                int x = static_cast<int>(cx) + dx, y = static_cast<int>(cy) + dy;
                if (x < 0 || y < 0 || x >= size || y >= size)
                    continue;
                float ddx = static_cast<float>(x) + 0.5f - cx, ddy = static_cast<float>(y) + 0.5f - cy;
                float v = std::exp(-(ddx * ddx + ddy * ddy) / (radius * radius));
                if (spikes > 0.0f) {
                    v += spikes * std::exp(-std::fabs(ddx) / 5.0f) * std::exp(-ddy * ddy / 0.3f);
                    v += spikes * std::exp(-std::fabs(ddy) / 5.0f) * std::exp(-ddx * ddx / 0.3f);
                    v += spikes * 0.25f * std::exp(-(ddx * ddx + ddy * ddy) / (radius * radius * 9.0f));
                }
                Rgb& s = sky[static_cast<size_t>(y) * size + x];
                s = s + colour * v;
            }
        }
    };
    Rng rng(777);
    auto starColour = [&]() {
        float t = rng.unit();
        if (t < 0.25f)
            return Rgb{0.7f, 0.8f, 1.0f};
        if (t < 0.75f)
            return Rgb{1.0f, 1.0f, 1.0f};
        if (t < 0.92f)
            return Rgb{1.0f, 0.9f, 0.7f};
        return Rgb{1.0f, 0.7f, 0.5f};
    };
    for (int i = 0; i < 20000; ++i) {
        Rgb c = starColour();
        addStar(rng.range(0.0f, size), rng.range(0.0f, size), rng.range(0.45f, 0.7f), c * rng.range(0.08f, 0.5f), 0.0f);
    }
    for (int i = 0; i < 1600; ++i) {
        Rgb c = starColour();
        addStar(rng.range(0.0f, size), rng.range(0.0f, size), rng.range(0.7f, 1.1f), c * rng.range(0.5f, 0.9f), 0.0f);
    }
    for (int i = 0; i < 40; ++i) {
        Rgb c = starColour();
        addStar(rng.range(0.0f, size), rng.range(0.0f, size), rng.range(1.1f, 1.6f), c, rng.range(0.25f, 0.5f));
    }

    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb s = sky[static_cast<size_t>(y) * size + x];
            float r = clamp01(s.r), g = clamp01(s.g), b = clamp01(s.b);
            // Premultiplied colour whose opacity is its brightest channel.
            float a = std::max(r, std::max(g, b));
            img.at(x, y) = {r, g, b, a};
        }
    }
    return img;
}

// ---------------------------------------------------------------------------
// Head-up panels: a dark translucent square with a scope disc.

struct PanelStyle {
    float discRadius; // fraction of the panel's half-size
    Rgb tint;         // line colour
    Rgb discColour;
    bool grid;        // square grid (map) or sweep (radar)
};

Image makePanel(const PanelStyle& style)
{
    Image img(256, 256);
    float px = img.pixelSize();
    const float disc = style.discRadius;
    Sdf panel = [](Vec p) { return sdRoundBox(p, {0, 0}, {0.985f, 0.985f}, 0.08f); };
    img.forEach([&](Pixel& p, Vec q) {
        float d = panel(q);
        float cov = coverage(d, px);
        if (cov <= 0.0f)
            return;
        // Panel body with a bevelled frame.
        float inside = -d;
        Vec n = gradient(panel, q);
        float rim = 1.0f - clamp01(inside / 0.05f);
        Rgb body = Rgb{0.06f, 0.07f, 0.09f} * (1.0f + rim * 1.6f * dot(n, LIGHT) + rim * 0.4f);
        over(p, body, cov * (0.62f + 0.3f * rim));
        float frameLine = coverage(std::fabs(d + 0.05f) - px * 0.7f, px);
        over(p, style.tint * 0.6f, frameLine * 0.6f);

        // The scope disc.
        float r = length(q);
        float dd = r - disc;
        float dcov = coverage(dd, px);
        if (dcov > 0.0f) {
            float depth = clamp01(r / disc);
            over(p, style.discColour * (1.0f - 0.45f * depth * depth), dcov * 0.82f);
            float lines = 0.0f;
            for (int k = 1; k <= 3; ++k)
                lines = std::max(lines, coverage(std::fabs(r - disc * k / 4.0f) - px * 0.55f, px));
            lines = std::max(lines, coverage(std::fabs(q.x) - px * 0.5f, px) * 0.7f);
            lines = std::max(lines, coverage(std::fabs(q.y) - px * 0.5f, px) * 0.7f);
            if (style.grid) {
                float cell = disc / 4.0f;
                float gx = std::fabs(std::remainder(q.x, cell));
                float gy = std::fabs(std::remainder(q.y, cell));
                lines = std::max(lines, coverage(std::min(gx, gy) - px * 0.4f, px) * 0.35f);
            } else {
                // A fading sweep trailing the beam, which points to the upper right.
                float ang = std::atan2(q.y, q.x);
                float behind = std::fmod(PI / 4.0f - ang + 4.0f * PI, 2.0f * PI);
                float sweep = std::exp(-behind * 2.2f) * depth;
                glow(p, style.tint, sweep * 0.35f * dcov);
            }
            over(p, style.tint, lines * 0.55f * dcov);
        }
        // Bright bezel with ticks every 30 degrees.
        float bezel = coverage(std::fabs(dd) - px * 1.1f, px);
        float ang = std::atan2(q.y, q.x);
        float tickPhase = std::fabs(std::remainder(ang, PI / 6.0f)) * r;
        float tick = (dd < 0.0f && dd > -0.05f) ? coverage(tickPhase - px * 0.8f, px) : 0.0f;
        over(p, style.tint * 1.2f, std::max(bezel, tick) * 0.9f);
    });
    return img;
}

// A blip: a bright dot with a soft ring of its colour.
Image makeBlip(Rgb colour, bool ring)
{
    Image img(32, 32);
    paintGlow(img, {0.0f, 0.0f}, 0.55f, colour, 0.9f);
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        over(p, mix(colour, Rgb{1.0f, 1.0f, 1.0f}, 0.5f), coverage(r - 0.32f, img.pixelSize()));
        if (ring)
            over(p, colour, coverage(std::fabs(r - 0.72f) - 0.07f, img.pixelSize()));
        float fade = smoothstep(1.0f, 0.9f, r);
        p.r *= fade;
        p.g *= fade;
        p.b *= fade;
        p.a *= fade;
    });
    return img;
}

// A soft white disc; the map tints it.
Image makeWhiteDot()
{
    Image img(32, 32);
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        over(p, {1.0f, 1.0f, 1.0f}, smoothstep(0.9f, 0.55f, r));
    });
    return img;
}

// The aiming reticle: a broken ring, four ticks pointing in and a centre dot.
Image makeMouse()
{
    Image img(64, 64);
    float px = img.pixelSize();
    Rgb colour = {0.55f, 1.0f, 0.7f};
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        float ang = std::atan2(q.y, q.x);
        float gap = std::fabs(std::remainder(ang + PI / 4.0f, PI / 2.0f)); // gaps on the diagonals
        float ring = std::max(std::fabs(r - 0.62f) - 0.07f, 0.28f - gap);
        float ticks = std::min(sdRoundBox({q.x, std::fabs(q.y)}, {0.0f, 0.72f}, {0.05f, 0.2f}, 0.02f),
                         sdRoundBox({std::fabs(q.x), q.y}, {0.72f, 0.0f}, {0.2f, 0.05f}, 0.02f));
        float dotD = r - 0.08f;
        float shape = std::min(std::min(ring, ticks), dotD);
        // A dark edge under the bright lines keeps them readable on bright stars.
        over(p, {0.0f, 0.05f, 0.02f}, coverage(shape - px * 1.5f, px) * 0.6f);
        over(p, colour, coverage(shape, px));
    });
    return img;
}

// ---------------------------------------------------------------------------
// Buttons and the slider arrow

struct ButtonStyle {
    bool pressed;  // sunk in, lit from below
    bool hovered;  // glowing edge
    Rgb face;
    Rgb edgeGlow;
};

Image makeButton(const ButtonStyle& style)
{
    Image img(256, 64);
    // Shape coordinates stretched to the picture: x -1..1, y -1..1.
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Pixel& p = img.at(x, y);
            // Distances in pixels, so the bevel has the same width on every side.
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            float cx = img.width / 2.0f, cy = img.height / 2.0f;
            float d = sdRoundBox({fx, fy}, {cx, cy}, {cx - 1.0f, cy - 1.0f}, 9.0f);
            float cov = coverage(d, 1.0f);
            if (cov <= 0.0f)
                continue;
            float inside = -d;
            float vertical = fy / img.height; // 0 at the top row
            // A calm vertical gradient in the middle, lighter at the top when raised.
            float gradientShade = style.pressed ? 0.8f + 0.25f * vertical : 1.15f - 0.35f * vertical;
            Rgb c = style.face * gradientShade;
            // Bevel: 5 pixels wide, lit from the top-left when raised, from the
            // bottom-right when pressed.
            float bevel = 1.0f - clamp01(inside / 5.0f);
            Vec n = {0.0f, 0.0f};
            {
                float e = 0.5f;
                n = {sdRoundBox({fx + e, fy}, {cx, cy}, {cx - 1.0f, cy - 1.0f}, 9.0f) - sdRoundBox({fx - e, fy}, {cx, cy}, {cx - 1.0f, cy - 1.0f}, 9.0f),
                     sdRoundBox({fx, fy + e}, {cx, cy}, {cx - 1.0f, cy - 1.0f}, 9.0f) - sdRoundBox({fx, fy - e}, {cx, cy}, {cx - 1.0f, cy - 1.0f}, 9.0f)};
                float len = length(n);
                n = len > 0.0f ? n * (1.0f / len) : Vec{0.0f, 0.0f};
            }
            // Picture rows grow downwards, so the light from the top-left is (-x, -y) here.
            float lit = dot(n, Vec{-0.6f, -0.8f});
            if (style.pressed)
                lit = -lit;
            c = c * (1.0f + bevel * 0.9f * lit);
            // A dark outline and, when hovered, a glowing inner edge.
            float outline = coverage(inside - 1.2f, 1.0f);
            c = c * (0.35f + 0.65f * (1.0f - outline));
            over(p, c, cov * 0.92f);
            if (style.hovered) {
                float edge = std::exp(-std::pow((inside - 6.5f) / 2.0f, 2.0f));
                glow(p, style.edgeGlow, edge * 0.8f);
            }
        }
    }
    return img;
}

// An arrow pointing right, towards the end of a slider (s = 1).
Image makeArrow()
{
    Image img(64, 64);
    std::vector<Vec> arrow = {{0.78f, 0.0f}, {0.05f, 0.66f}, {0.05f, 0.28f}, {-0.72f, 0.28f}, {-0.72f, -0.28f}, {0.05f, -0.28f}, {0.05f, -0.66f}};
    Sdf sdf = [&](Vec p) { return sdPolygon(p, arrow) - 0.04f; };
    img.forEach([&](Pixel& p, Vec q) {
        over(p, {0.0f, 0.0f, 0.0f}, coverage(sdf(q + Vec{-0.05f, 0.05f}) - 0.03f, img.pixelSize() * 3.0f) * 0.5f);
    });
    paintSolid(img, sdf, {{0.78f, 0.85f, 0.92f}, 0.12f, 0.2f, 0.0f, 3});
    return img;
}

// ---------------------------------------------------------------------------
// The engine hum

// Two seconds of a low throbbing engine. Every component has a whole number
// of periods in the loop, so the end runs straight into the start.
bool writeEngineWav(const std::string& path)
{
    const int rate = 22050;
    const int count = rate * 2;
    const float loopSeconds = static_cast<float>(count) / rate;
    // A frequency of k cycles per loop.
    auto cycles = [&](float hz) { return std::round(hz * loopSeconds) / loopSeconds; };
    std::vector<float> samples(count, 0.0f);
    Rng rng(901);

    struct Partial {
        float hz, amplitude, phase;
    };
    std::vector<Partial> partials;
    // The hull's hum: a soft sawtooth on 55 Hz, and a slightly detuned second
    // voice that beats against it once per second.
    for (int k = 1; k <= 24; ++k) {
        float amp = 0.5f / k * std::exp(-k / 9.0f);
        partials.push_back({cycles(55.0f * k), amp, rng.range(0.0f, 2.0f * PI)});
        partials.push_back({cycles(55.0f * k + 0.5f), amp * 0.45f, rng.range(0.0f, 2.0f * PI)});
    }
    // Turbine whine.
    partials.push_back({cycles(660.0f), 0.025f, 0.0f});
    partials.push_back({cycles(990.5f), 0.012f, 1.0f});
    // Rumble: a band of many partials with random phases (a looping noise).
    for (float hz = 30.0f; hz < 420.0f; hz += 0.5f)
        partials.push_back({hz, 0.012f * std::sqrt(60.0f / hz) * rng.range(0.3f, 1.0f), rng.range(0.0f, 2.0f * PI)});

    for (int i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (const Partial& pt : partials)
            v += pt.amplitude * std::sin(2.0 * M_PI * pt.hz * t + pt.phase);
        // The engine throbs six times a second, with a slower swell.
        double throb = 1.0 + 0.18 * std::sin(2.0 * M_PI * 6.0 * t) + 0.08 * std::sin(2.0 * M_PI * 0.5 * t);
        samples[i] = static_cast<float>(v * throb);
    }
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    const float scale = 0.6f * 32767.0f / peak;

    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t n) {
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
    };
    auto put32 = [&](uint32_t n) {
        put16(n & 0xffff);
        put16(n >> 16);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(count) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    for (float s : samples)
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * scale))));

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeAssets <output directory>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";

    struct Output {
        const char* name;
        std::function<Image()> make;
    };
    const Rgb green = {0.3f, 1.0f, 0.45f};
    const std::vector<Output> outputs = {
        {"player.png", [] { return makeShip(playerDesign()); }},
        {"mouse.png", makeMouse},
        {"enemy.png", [] { return makeShip(enemyDesign()); }},
        {"explosion.png", makeExplosion},
        {"laser.png", makeLaser},
        {"bulletDot.png", [] { return makeDot(32, {1.0f, 0.7f, 0.2f}, {1.0f, 1.0f, 0.85f}, 0.4f); }},
        {"fragment.png", makeFragment},
        {"blast.png", makeBlast},
        {"shockwaveBullet.png", makeShockwaveBullet},
        {"dust.png", makeDust},
        {"mars.png", makeMars},
        {"radar.png", [&] { return makePanel({165.0f / 200.0f, green, {0.01f, 0.07f, 0.04f}, false}); }},
        {"enemyRadar.png", [] { return makeBlip({1.0f, 0.2f, 0.15f}, false); }},
        {"playerRadar.png", [] { return makeBlip({0.3f, 0.85f, 1.0f}, true); }},
        {"bluestar.png", makeBlueStar},
        {"dotTriad.png", makeDotTriad},
        {"diamondParticle.png", makeDiamond},
        {"flame.tga", makeFlame},
        {"wormhole1.tga", makeWormhole},
        {"map.png", [] { return makePanel({168.0f / 200.0f, {0.35f, 0.7f, 1.0f}, {0.02f, 0.04f, 0.09f}, true}); }},
        {"whiteDot.png", makeWhiteDot},
        {"cloud.png", makeCloud},
        {"smokeColors.png", makeSmokeColors},
        {"background2.png", makeBackground},
        {"buttonUp.png", [] { return makeButton({false, false, {0.2f, 0.27f, 0.38f}, {0.4f, 0.8f, 1.0f}}); }},
        {"buttonSel.png", [] { return makeButton({false, true, {0.26f, 0.36f, 0.5f}, {0.4f, 0.8f, 1.0f}}); }},
        {"buttonDown.png", [] { return makeButton({true, false, {0.16f, 0.32f, 0.2f}, {0.5f, 1.0f, 0.5f}}); }},
        {"buttonDownSel.png", [] { return makeButton({true, true, {0.2f, 0.4f, 0.25f}, {0.5f, 1.0f, 0.5f}}); }},
        {"arrow.png", makeArrow},
        {"shipRaider.png", [] { return makeShip(raiderDesign()); }},
        {"shipTrader.png", [] { return makeShip(traderDesign()); }},
        {"shipHunter.png", [] { return makeShip(hunterDesign()); }},
        {"shipPatrol.png", [] { return makeShip(patrolDesign()); }},
        {"shipDrone.png", [] { return makeShip(droneDesign()); }},
    };

    std::vector<NamedPicture> pictures;
    for (const Output& o : outputs)
        pictures.push_back({o.name, o.make});
    for (const NamedPicture& body : bodyPictures())
        pictures.push_back(body);

    int failures = 0;
    for (const NamedPicture& o : pictures) {
        std::string path = dir + o.file;
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
        Image img = o.make();
        bool tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
        if (!(tga ? writeTga(img, path) : writePng(img, path))) {
            std::fprintf(stderr, "makeAssets: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    std::string soundDir = dir + "sounds";
    std::error_code error;
    std::filesystem::create_directories(soundDir, error);
    if (error || !writeEngineWav(soundDir + "/engine.wav")) {
        std::fprintf(stderr, "makeAssets: cannot write %s/engine.wav\n", soundDir.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
