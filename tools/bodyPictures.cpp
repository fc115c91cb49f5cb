// The pictures of the shipped universe's stars and planets. A planet is a lit
// sphere whose ground comes from noise under a palette, with seas, latitude
// bands, craters, polar ice, glowing cracks and clouds as its look asks; a
// star is a bright disc in a corona of its own colours.
#include "bodyPictures.h"

#include <algorithm>
#include <cmath>

using namespace paint;

namespace {

struct PlanetLook {
    uint32_t seed;
    Rgb low, high, dark;  // lowland, highland and the darkest ground
    float scale;          // how many features cross the disc
    float sea;            // ground below this height (about -1..1) is sea; below -1 none
    Rgb ocean;
    float bands;          // latitude bands across the disc, 0 for none
    float bandWarp;       // how far the noise bends the bands
    int craters;
    float ice;            // the polar caps reach this far from the poles (0..1)
    float lava;           // strength of glowing cracks, 0 for none
    float clouds;         // cloud cover, 0..1
    Rgb cloud;
    Rgb air;              // colour of the thin bright rim of the atmosphere
    float tilt;           // tilt of the poles and bands, radians
};

Image makePlanet(const PlanetLook& look)
{
    Image img(256, 256);
    const float radius = 0.9f;
    std::vector<Crater> craters;
    Rng rng(look.seed);
    for (int i = 0; i < look.craters; ++i) {
        float u = rng.range(-0.95f, 0.95f);
        float v = rng.range(-0.95f, 0.95f);
        float s = i < 3 ? rng.range(0.12f, 0.2f) : rng.range(0.03f, 0.09f);
        if (u * u + v * v > 0.9f)
            continue;
        craters.push_back({u, v, std::sqrt(1.0f - u * u - v * v), s});
    }
    const float lx = -0.45f, ly = 0.5f, lz = 0.74f;
    const float ct = std::cos(look.tilt), st = std::sin(look.tilt);
    const uint32_t seed = look.seed;
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q) / radius;
        float rim = std::exp(-std::pow((r - 1.0f) / 0.035f, 2.0f));
        if (r >= 1.0f) {
            if (r < 1.1f)
                over(p, look.air, rim * 0.55f);
            return;
        }
        float x = q.x / radius, y = q.y / radius;
        float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
        float latitude = -st * x + ct * y;
        // Surface noise sampled on the sphere, stretched towards the limb.
        float sx = x / (0.6f + 0.4f * z), sy = y / (0.6f + 0.4f * z);
        float ground = fbm(sx * look.scale + 3.0f, sy * look.scale + 1.0f, 6, 0, seed);
        float detail = fbm(sx * 9.0f, sy * 9.0f, 3, 0, seed + 1);

        Rgb c = mix(look.low, look.high, smoothstep(-0.2f, 0.45f, ground));
        c = mix(c, look.dark, smoothstep(0.1f, 0.5f, -ground) * 0.7f);
        if (look.bands > 0.0f) {
            float warp = look.bandWarp * fbm(sx * 2.5f, sy * 6.0f, 4, 0, seed + 2);
            float band = std::sin((latitude + warp) * look.bands * PI);
            c = mix(mix(look.low, look.high, 0.5f + 0.5f * band), look.dark,
                    smoothstep(0.55f, 0.95f, -band) * 0.5f);
            c = c * (1.0f + 0.08f * ground);
        }
        if (ground < look.sea) {
            float depth = smoothstep(0.0f, 0.35f, look.sea - ground);
            c = mix(look.ocean * 1.25f, look.ocean * 0.7f, depth);
        }
        c = c * (1.0f + 0.12f * detail);

        float relief = craterRelief(craters, x, y, z, lx, ly);
        c = c * (1.0f + relief);

        if (look.ice > 0.0f) {
            float edge = 1.0f - look.ice + 0.08f * fbm(sx * 5.0f, sy * 5.0f, 3, 0, seed + 3);
            c = mix(c, Rgb{0.88f, 0.94f, 1.0f}, smoothstep(edge - 0.03f, edge + 0.03f, std::fabs(latitude)));
        }
        if (look.clouds > 0.0f) {
            float swirl = fbm(sx * 3.0f + 7.0f + 0.6f * latitude, sy * 5.0f - 2.0f, 5, 0, seed + 4);
            float threshold = 0.5f - 0.8f * look.clouds;
            float cover = smoothstep(threshold - 0.1f, threshold + 0.15f, swirl);
            c = mix(c, look.cloud, cover * 0.9f);
        }

        float diffuse = std::max(0.0f, x * lx + y * ly + z * lz);
        float shade = (0.35f + 0.65f * std::pow(z, 0.6f)) * (0.7f + 0.45f * diffuse);
        c = c * shade;
        if (look.lava > 0.0f) {
            // Cracks glow by their own light, on the night side too.
            float crack = 1.0f - smoothstep(0.0f, 0.07f, std::fabs(fbm(sx * 4.0f, sy * 4.0f, 5, 0, seed + 5)));
            c = c + Rgb{1.0f, 0.45f, 0.08f} * (crack * look.lava);
        }
        c = mix(c, look.air, rim * 0.35f);
        c = {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f)};
        over(p, c, coverage((r - 1.0f) * radius, img.pixelSize()));
    });
    return img;
}

struct StarLook {
    uint32_t seed;
    Rgb centre, limb;       // the disc, white-hot at the centre
    Rgb corona, coronaHot;  // the corona far out and near the disc
    float disc;             // radius of the disc in the picture (the picture spans the star's radius)
};

// A bright granular disc inside a streaky corona that fades to nothing at the picture's edge.
Image makeStar(const StarLook& look)
{
    Image img(256, 256);
    img.forEach([&](Pixel& p, Vec q) {
        float r = length(q);
        float a = std::atan2(q.y, q.x);
        float t = r / look.disc;
        float limb = std::sqrt(std::max(0.0f, 1.0f - t * t));
        float granules = fbm(q.x * 14.0f, q.y * 14.0f, 3, 0, look.seed);
        Rgb c = mix(look.limb, look.centre, std::pow(limb, 0.5f));
        over(p, c * (0.92f + 0.08f * granules), coverage(r - look.disc, img.pixelSize()));
        float rays = 0.6f + 0.4f * fbm(std::cos(a) * 4.0f + 9.0f, std::sin(a) * 4.0f + 9.0f, 4, 0, look.seed + 1);
        float corona = std::exp(-std::fabs(r - look.disc) / (0.2f * rays)) * (1.0f - smoothstep(0.75f, 1.0f, r));
        if (r < look.disc)
            corona *= 0.5f;
        glow(p, look.corona, corona * 0.85f);
        glow(p, look.coronaHot, corona * corona * 0.5f);
    });
    return img;
}

} // namespace

std::vector<NamedPicture> bodyPictures()
{
    const float none = -2.0f;
    struct Planet {
        const char* file;
        PlanetLook look;
    };
    // The planets in universe order, each its own world.
    const Planet planets[] = {
        // Tessaly: scorched mining world, half its crust strip-cut.
        {"tessaly", {1101, {0.55f, 0.42f, 0.3f}, {0.78f, 0.66f, 0.5f}, {0.25f, 0.2f, 0.17f}, 2.4f, none, {0, 0, 0},
                     9.0f, 0.05f, 6, 0.0f, 0.0f, 0.0f, {1, 1, 1}, {1.0f, 0.8f, 0.55f}, 0.3f}},
        // Pell: an ice moonlet, cratered.
        {"pell", {1102, {0.66f, 0.76f, 0.86f}, {0.92f, 0.96f, 1.0f}, {0.4f, 0.5f, 0.62f}, 3.0f, none, {0, 0, 0},
                  0.0f, 0.0f, 24, 0.0f, 0.0f, 0.0f, {1, 1, 1}, {0.7f, 0.85f, 1.0f}, 0.0f}},
        // Meridian: the guild capital, blue seas and green land under white cloud.
        {"meridian", {1103, {0.25f, 0.5f, 0.22f}, {0.6f, 0.58f, 0.4f}, {0.18f, 0.3f, 0.14f}, 2.0f, 0.05f,
                      {0.1f, 0.28f, 0.62f}, 0.0f, 0.0f, 0, 0.18f, 0.0f, 0.45f, {0.96f, 0.97f, 1.0f},
                      {0.45f, 0.7f, 1.0f}, 0.35f}},
        // Korrinhold: a cold grey-blue garrison world with wide ice caps.
        {"korrinhold", {1104, {0.38f, 0.44f, 0.5f}, {0.6f, 0.64f, 0.68f}, {0.2f, 0.24f, 0.3f}, 2.6f, -0.3f,
                        {0.12f, 0.2f, 0.32f}, 0.0f, 0.0f, 5, 0.38f, 0.0f, 0.2f, {0.85f, 0.9f, 0.95f},
                        {0.7f, 0.82f, 1.0f}, -0.2f}},
        // Cinder: lava seas under a white dwarf.
        {"cinder", {1105, {0.16f, 0.12f, 0.1f}, {0.3f, 0.24f, 0.2f}, {0.06f, 0.04f, 0.04f}, 2.2f, none, {0, 0, 0},
                    0.0f, 0.0f, 4, 0.0f, 0.9f, 0.0f, {1, 1, 1}, {1.0f, 0.5f, 0.2f}, 0.0f}},
        // Vesk: a temperate guild farm world, ochre fields and green valleys.
        {"vesk", {1106, {0.42f, 0.5f, 0.2f}, {0.72f, 0.6f, 0.32f}, {0.25f, 0.3f, 0.12f}, 2.8f, -0.25f,
                  {0.15f, 0.35f, 0.45f}, 0.0f, 0.0f, 0, 0.1f, 0.0f, 0.3f, {0.95f, 0.95f, 0.92f},
                  {0.7f, 0.85f, 1.0f}, 0.5f}},
        // Gallowmere: the Reaver haven, a dark red desert under brown smoke.
        {"gallowmere", {1107, {0.45f, 0.12f, 0.08f}, {0.7f, 0.3f, 0.16f}, {0.18f, 0.05f, 0.04f}, 2.4f, none,
                        {0, 0, 0}, 0.0f, 0.0f, 8, 0.0f, 0.25f, 0.25f, {0.42f, 0.32f, 0.26f}, {1.0f, 0.45f, 0.3f},
                        0.1f}},
        // Rust Moon: iron-red and pocked.
        {"rustMoon", {1108, {0.58f, 0.26f, 0.12f}, {0.8f, 0.46f, 0.26f}, {0.32f, 0.13f, 0.07f}, 2.2f, none,
                      {0, 0, 0}, 0.0f, 0.0f, 26, 0.0f, 0.0f, 0.0f, {1, 1, 1}, {1.0f, 0.6f, 0.45f}, 0.0f}},
        // Ossuary: a grey graveyard world, heavily cratered.
        {"ossuary", {1109, {0.4f, 0.39f, 0.37f}, {0.62f, 0.6f, 0.56f}, {0.18f, 0.17f, 0.17f}, 3.2f, none,
                     {0, 0, 0}, 0.0f, 0.0f, 40, 0.0f, 0.0f, 0.0f, {1, 1, 1}, {0.8f, 0.8f, 0.75f}, 0.0f}},
        // Nightjar: deep violet seas and dusky highlands.
        {"nightjar", {1110, {0.3f, 0.18f, 0.38f}, {0.55f, 0.4f, 0.6f}, {0.12f, 0.06f, 0.18f}, 2.4f, -0.05f,
                      {0.12f, 0.06f, 0.3f}, 0.0f, 0.0f, 0, 0.12f, 0.0f, 0.35f, {0.75f, 0.7f, 0.85f},
                      {0.75f, 0.5f, 1.0f}, 0.4f}},
        // Bounty: a golden banded giant under the Syndicate exchange.
        {"bounty", {1111, {0.78f, 0.58f, 0.3f}, {0.98f, 0.86f, 0.58f}, {0.5f, 0.3f, 0.14f}, 1.6f, none, {0, 0, 0},
                    7.0f, 0.18f, 0, 0.0f, 0.0f, 0.0f, {1, 1, 1}, {1.0f, 0.9f, 0.6f}, 0.25f}},
        // Bastion: the militia's steel-blue fortress world, banded with cloud.
        {"bastion", {1112, {0.3f, 0.4f, 0.55f}, {0.62f, 0.7f, 0.8f}, {0.15f, 0.2f, 0.3f}, 2.0f, none, {0, 0, 0},
                     5.0f, 0.08f, 0, 0.2f, 0.0f, 0.3f, {0.92f, 0.95f, 1.0f}, {0.55f, 0.75f, 1.0f}, -0.3f}},
        // Greenhold: terraced farmland and shallow seas.
        {"greenhold", {1113, {0.22f, 0.55f, 0.16f}, {0.55f, 0.75f, 0.3f}, {0.12f, 0.32f, 0.1f}, 3.0f, -0.15f,
                       {0.1f, 0.4f, 0.5f}, 0.0f, 0.0f, 0, 0.08f, 0.0f, 0.35f, {1.0f, 1.0f, 1.0f},
                       {0.6f, 0.9f, 1.0f}, 0.2f}},
        // Spindle: a fast spinner striped in pale cyan.
        {"spindle", {1114, {0.45f, 0.72f, 0.75f}, {0.85f, 0.97f, 0.95f}, {0.2f, 0.4f, 0.45f}, 2.0f, none,
                     {0, 0, 0}, 11.0f, 0.04f, 0, 0.0f, 0.0f, 0.0f, {1, 1, 1}, {0.6f, 1.0f, 1.0f}, 0.6f}},
        // Hive Nest: sickly yellow-green, mottled, veined with light.
        {"hiveNest", {1115, {0.45f, 0.5f, 0.12f}, {0.75f, 0.78f, 0.3f}, {0.2f, 0.25f, 0.05f}, 4.0f, none,
                      {0, 0, 0}, 0.0f, 0.0f, 0, 0.0f, 0.35f, 0.15f, {0.7f, 0.75f, 0.45f}, {0.8f, 1.0f, 0.4f},
                      0.0f}},
        // Shard: pale violet crystal, bright and pocked.
        {"shard", {1116, {0.6f, 0.52f, 0.8f}, {0.92f, 0.88f, 1.0f}, {0.3f, 0.22f, 0.45f}, 5.0f, none, {0, 0, 0},
                   0.0f, 0.0f, 14, 0.0f, 0.0f, 0.0f, {1, 1, 1}, {0.85f, 0.75f, 1.0f}, 0.0f}},
        // Wick: the free port, teal seas, small islands, icy poles.
        {"wick", {1117, {0.35f, 0.5f, 0.3f}, {0.6f, 0.62f, 0.45f}, {0.2f, 0.3f, 0.2f}, 3.4f, 0.25f,
                  {0.05f, 0.45f, 0.48f}, 0.0f, 0.0f, 0, 0.2f, 0.0f, 0.3f, {0.95f, 1.0f, 1.0f},
                  {0.5f, 1.0f, 0.95f}, 0.3f}},
    };
    struct Star {
        const char* file;
        StarLook look;
    };
    const Star stars[] = {
        {"halvard", {1201, {1.0f, 1.0f, 1.0f}, {0.7f, 0.85f, 1.0f}, {0.3f, 0.55f, 1.0f}, {0.8f, 0.9f, 1.0f}, 0.55f}},
        {"ashfall", {1202, {1.0f, 1.0f, 1.0f}, {0.92f, 0.92f, 0.96f}, {0.75f, 0.78f, 0.9f}, {1.0f, 1.0f, 1.0f}, 0.4f}},
        {"sableMajor", {1203, {1.0f, 0.75f, 0.5f}, {0.85f, 0.2f, 0.08f}, {0.8f, 0.12f, 0.05f}, {1.0f, 0.5f, 0.25f}, 0.62f}},
        {"sableMinor", {1204, {1.0f, 0.92f, 0.7f}, {1.0f, 0.55f, 0.15f}, {1.0f, 0.45f, 0.1f}, {1.0f, 0.75f, 0.4f}, 0.55f}},
        {"concord", {1205, {1.0f, 1.0f, 0.85f}, {1.0f, 0.85f, 0.3f}, {1.0f, 0.75f, 0.2f}, {1.0f, 0.95f, 0.6f}, 0.55f}},
        {"maelstrom", {1206, {1.0f, 0.85f, 1.0f}, {0.75f, 0.3f, 0.9f}, {0.6f, 0.2f, 1.0f}, {1.0f, 0.5f, 0.9f}, 0.5f}},
        {"lantern", {1207, {1.0f, 1.0f, 1.0f}, {0.7f, 1.0f, 0.95f}, {0.3f, 0.9f, 0.85f}, {0.8f, 1.0f, 1.0f}, 0.42f}},
    };
    std::vector<NamedPicture> out;
    for (const Planet& p : planets) {
        PlanetLook look = p.look;
        out.push_back({std::string("planets/") + p.file + ".png", [look] { return makePlanet(look); }});
    }
    for (const Star& s : stars) {
        StarLook look = s.look;
        out.push_back({std::string("stars/") + s.file + ".png", [look] { return makeStar(look); }});
    }
    return out;
}
