// Trails: the sample ring and its timing, the glow ribbon and the smoke
// clouds as they are drawn, and what drawing leaves behind.
#include "glowTrail.h"
#include "smokeTrail.h"
#include "trail.h"

#include "emitterList.h"
#include "testSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using testsupport::captureStdout;
using testsupport::lines;

namespace {

const char* smokeKeys[] = {"velocity", "size", "particleSize", "spinSpeed", "time",
                           "position", "rand", "lifetime", "smoke", "color"};

// A stand-in "smokeTrail" emitter that makes each quad a small solid square
// at its sample's position, coloured to show what the drawing handed it:
// red for a lifted (z >= 50) quad, green the sample's lifetime, blue always.
emitterList probeSmokeEmitter()
{
    std::string dir = testsupport::makeTempDir("smokeProbe");
    testsupport::writeFile(dir + "/smokeTrail.vs",
                           "#version 120\n"
                           "uniform vec2 position;\n"
                           "varying float depth;\n"
                           "void main() {\n"
                           "  depth = gl_Vertex.z;\n"
                           "  gl_Position = gl_ModelViewProjectionMatrix * vec4(position + gl_Vertex.xy * 4.0, 0.0, 1.0);\n"
                           "}\n");
    testsupport::writeFile(dir + "/smokeTrail.fs",
                           "#version 120\n"
                           "uniform float lifetime;\n"
                           "varying float depth;\n"
                           "void main() { gl_FragColor = vec4(depth >= 50.0 ? 1.0 : 0.0, lifetime, 1.0, 1.0); }\n");
    testsupport::ScopedWorkDir here(dir);
    emitterList emitters;
    captureStdout([&] {
        emitters.insertEmitter("smokeTrail");
        for (const char* key : smokeKeys)
            emitters.insertUniform("smokeTrail", key, key);
    });
    return emitters;
}

// The game's camera, with the state these effects draw in.
void lookAt(point c, float viewHeight)
{
    testsupport::gameCamera(c.x, c.y, viewHeight);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

testsupport::Rgb pixelAt(float x, float y)
{
    testsupport::Rgb p = testsupport::readPixel(640 + static_cast<int>(std::lround(x)),
                                                512 + static_cast<int>(std::lround(y)));
    return p;
}

bool lit(testsupport::Rgb p) { return p.r + p.g + p.b > 30; }

// Placeholder pictures for the smoke: a soft round puff and a colour ramp
// from hot yellow (left, young smoke) to grey (right, old smoke).
GLuint makeTexture(int width, int height, const std::vector<unsigned char>& rgba)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

GLuint puffTexture()
{
    const int n = 64;
    std::vector<unsigned char> rgba(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            unsigned char* p = &rgba[(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(255 * a);
        }
    return makeTexture(n, n, rgba);
}

GLuint rampTexture()
{
    const int n = 64;
    std::vector<unsigned char> rgba(n * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < n; ++x) {
            float t = x / float(n - 1);
            unsigned char* p = &rgba[(y * n + x) * 4];
            p[0] = static_cast<unsigned char>(255 * (1.0f - 0.6f * t));
            p[1] = static_cast<unsigned char>(255 * (0.85f - 0.45f * t));
            p[2] = static_cast<unsigned char>(255 * (0.3f + 0.1f * t));
            p[3] = 255;
        }
    return makeTexture(n, 4, rgba);
}

emitterList noEmitters;

} // namespace

TEST(TrailRing, OneSamplePerCallAndTheSurplusCarriesOver)
{
    Trail trail(3, point{0, 0}, 20, 10, 1, 1, 1);
    ASSERT_EQ(trail.getPoints().size(), 4u);
    trail.update(point{1, 1}, 45);
    EXPECT_EQ(trail.getHead(), 1u);
    EXPECT_EQ(trail.getElapsed(), 25);
    trail.update(point{2, 2}, 0);
    EXPECT_EQ(trail.getHead(), 2u);
    EXPECT_EQ(trail.getElapsed(), 5);
    trail.update(point{3, 3}, 14);
    EXPECT_EQ(trail.getHead(), 2u);
    EXPECT_EQ(trail.getElapsed(), 19);

    // Round the ring: the fourth sample after the start overwrites slot 0.
    trail.update(point{4, 4}, 1);
    trail.update(point{5, 5}, 20);
    EXPECT_EQ(trail.getHead(), 0u);
    EXPECT_FLOAT_EQ(trail.getPoints()[0].x, 5);
    EXPECT_FLOAT_EQ(trail.getPoints()[3].x, 4);

    // Hidden samples keep their flag; clear moves every sample but keeps head and flags.
    trail.setVisibility(false);
    trail.update(point{6, 6}, 20);
    EXPECT_FALSE(trail.getPointVisible()[1]);
    EXPECT_TRUE(trail.getPointVisible()[0]);
    trail.clear(point{-7, 8});
    EXPECT_EQ(trail.getHead(), 1u);
    EXPECT_FALSE(trail.getPointVisible()[1]);
    for (point p : trail.getPoints()) {
        EXPECT_FLOAT_EQ(p.x, -7);
        EXPECT_FLOAT_EQ(p.y, 8);
    }
}

TEST(TrailRing, NoTrailRecordsAndDrawsNothing)
{
    for (int length : {0, -5}) {
        Trail trail(length, point{1, 2}, 20, 10, 1, 1, 1);
        trail.update(point{3, 4}, 100);
        EXPECT_TRUE(trail.getPoints().empty()) << length;
        EXPECT_EQ(trail.getElapsed(), 0);
    }
    emitterList emitters = testsupport::shippedEmitters();
    GlowTrail glow(0, point{0, 0}, 20, 10, 1, 1, 1, emitters);
    SmokeTrail smoke(0, point{0, 0}, 15, 10, 1, 1, 1, 50, 23, 0.0006f, 0, 0, emitters);
    smoke.update(point{1, 1}, 100, point{1, 0}, 20);
    lookAt(point{0, 0}, 1024);
    glow.draw(point{0, 0});
    smoke.draw(point{0, 0});
    EXPECT_EQ(testsupport::litPixels("/tmp/effects-no-trail"), 0);

    // The empty trails of ships without one and of a default-built player.
    GlowTrail none;
    SmokeTrail noSmoke;
    none.draw(point{0, 0});
    noSmoke.update(point{0, 0}, 50, point{0, 0}, 10);
    noSmoke.draw(point{0, 0});
    EXPECT_TRUE(noSmoke.getCounts().empty());
}

TEST(SmokeRing, SeveralSamplesPerCallAllAtOnePoint)
{
    emitterList emitters = testsupport::shippedEmitters();
    SmokeTrail smoke(5, point{0, 0}, 15, 10, 0, 1, 1, 50, 23, 0.0006f, 0, 0, emitters);
    smoke.update(point{10, 20}, 45, point{0.5f, -0.25f}, 20);
    EXPECT_EQ(smoke.getHead(), 3u);
    EXPECT_EQ(smoke.getElapsed(), 0);
    for (uint32_t i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(smoke.getPoints()[i].x, 10);
        EXPECT_FLOAT_EQ(smoke.getPoints()[i].y, 20);
        EXPECT_FLOAT_EQ(smoke.getVelocities()[i].x, 0.5f);
        EXPECT_EQ(smoke.getCounts()[i], 20u);
        EXPECT_GE(smoke.getSeeds()[i], 0.0f);
        EXPECT_LE(smoke.getSeeds()[i], 999.0f);
        EXPECT_EQ(smoke.getSeeds()[i], std::floor(smoke.getSeeds()[i]));
    }
    // The untouched samples keep their start values.
    EXPECT_EQ(smoke.getCounts()[4], 0u);
    EXPECT_FLOAT_EQ(smoke.getPoints()[4].x, 0);
    // Round the ring: 4 more samples wrap head to 1.
    smoke.update(point{1, 1}, 64, point{0, 0}, 10);
    EXPECT_EQ(smoke.getHead(), 1u);
    EXPECT_EQ(smoke.getElapsed(), 4);
    EXPECT_EQ(smoke.getCounts()[0], 10u);
}

TEST(SmokeRing, MissingEmitterReportsEveryUniform)
{
    std::string out = captureStdout([] {
        SmokeTrail smoke(5, point{0, 0}, 15, 10, 0, 1, 1, 50, 23, 0.0006f, 0, 0, noEmitters);
    });
    EXPECT_EQ(lines(out), std::vector<std::string>(10, "Bad emitter # 0"));
    out = captureStdout([] { GlowTrail glow(5, point{0, 0}, 20, 10, 1, 1, 1, noEmitters); });
    EXPECT_EQ(out, "Error, can't access glow trail shader\n");
}

TEST(GlowTrailDrawing, RibbonFollowsThePathAcrossTheWrapAround)
{
    emitterList emitters = testsupport::shippedEmitters();
    int program = 0;
    ASSERT_TRUE(emitters.getEmitter("glowTrail", program));
    // A ring of 5 samples taken every 10 ms along a line; seven samples wrap it.
    GlowTrail glow(4, point{-400, 0}, 10, 10, 0.2f, 1.0f, 0.4f, emitters);
    for (int k = 1; k <= 7; ++k)
        glow.update(point{-400.0f + 100 * k, 0}, 10);
    ASSERT_EQ(glow.getHead(), 2u);

    lookAt(point{0, 0}, 1024);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glow.draw(point{400, 0});
    int count = testsupport::litPixels("/tmp/effects-glow-trail");
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    // The samples now hold -100 (the oldest, slot 3), 0, 100, 200 and 300
    // (newest, slot 2). The oldest only gives the first piece its direction;
    // the ribbon runs from 0 through the wrap (slot 4 -> 0 -> 1) to the owner at 400.
    for (float x : {50.0f, 150.0f, 250.0f, 350.0f})
        EXPECT_TRUE(lit(pixelAt(x, 0))) << x;
    EXPECT_FALSE(lit(pixelAt(-50, 0)));
    EXPECT_FALSE(lit(pixelAt(150, 40)));
    // It tapers: wider at the owner than near the oldest sample.
    auto halfWidth = [](float x) {
        int wide = 0;
        while (wide < 30 && lit(pixelAt(x, static_cast<float>(wide + 1))))
            ++wide;
        return wide;
    };
    EXPECT_GT(halfWidth(350), halfWidth(-50));
    EXPECT_GT(count, 1500);
}

TEST(GlowTrailDrawing, HiddenSamplesAndTheirJoinsAreNotDrawn)
{
    emitterList emitters = testsupport::shippedEmitters();
    GlowTrail glow(6, point{-300, 0}, 10, 10, 1.0f, 0.5f, 0.2f, emitters);
    for (int k = 1; k <= 3; ++k)
        glow.update(point{-300.0f + 100 * k, 0}, 10);
    glow.setVisibility(false);
    for (int k = 4; k <= 6; ++k)
        glow.update(point{-300.0f + 100 * k, 0}, 10);

    lookAt(point{0, 0}, 1024);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glow.draw(point{400, 0});
    testsupport::litPixels("/tmp/effects-glow-hidden");
    // Visible from the first sample after the start (-200) to the last visible one (0);
    // nothing joins it to the hidden samples or the owner.
    EXPECT_TRUE(lit(pixelAt(-150, 0)));
    EXPECT_TRUE(lit(pixelAt(-50, 0)));
    for (float x : {50.0f, 150.0f, 250.0f, 350.0f})
        EXPECT_FALSE(lit(pixelAt(x, 0))) << x;
}

TEST(SmokeTrailDrawing, SamplesDrawOldestFirstWithTheirLifetime)
{
    emitterList emitters = probeSmokeEmitter();
    // Ring of 4 samples, one every 10 ms, at x = 100, 200, ... after wrapping.
    SmokeTrail smoke(3, point{0, 0}, 10, 10, 1, 1, 1, 50, 23, 0.0006f, 0, 0, emitters);
    for (int k = 1; k <= 6; ++k)
        smoke.update(point{-300.0f + 100 * k, 0}, 10, point{0, 0}, k == 6 ? 1u : 2u);
    ASSERT_EQ(smoke.getHead(), 2u);

    lookAt(point{0, 0}, 1024);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    smoke.draw(point{0, 0});
    testsupport::litPixels("/tmp/effects-smoke-probe");
    // Samples at 0 (oldest, slot 3), then across the wrap 100 (slot 0), 200 and
    // 300 (newest, slot 2, one quad); -100 and -200 were overwritten.
    struct Expect {
        float x;
        int green;
    } expects[] = {{0, 0}, {100, 85}, {200, 170}, {300, 255}};
    for (const Expect& e : expects) {
        testsupport::Rgb p = pixelAt(e.x, 0);
        EXPECT_EQ(p.b, 255) << e.x;
        EXPECT_NEAR(p.g, e.green, 1) << e.x;
    }
    // With two quads the second (j = 1, z = 1) is drawn last and is not lifted;
    // the lone quad of the newest sample sits at depth 0, not lifted either.
    EXPECT_EQ(pixelAt(0, 0).r, 0);
    EXPECT_EQ(pixelAt(300, 0).r, 0);
    // Nothing where no sample is any more.
    EXPECT_FALSE(lit(pixelAt(-100, 0)));
}

TEST(SmokeTrailDrawing, ExhaustPuffsAndTheStateLeftBehind)
{
    emitterList emitters = testsupport::shippedEmitters();
    GLuint puff = puffTexture();
    GLuint ramp = rampTexture();
    // As the player's exhaust: 70 samples every 15 ms, flying right at 0.3 units/ms
    // with the smoke blown backwards, 20 particles per sample.
    SmokeTrail smoke(70, point{-300, 0}, 15, 10, 0, 1, 1, 50, 23, 0.0006f, puff, ramp, emitters);
    point ship{-300, 0};
    for (int frame = 0; frame < 70; ++frame) {
        ship.x += 0.3f * 16;
        smoke.update(point{ship.x - 60, ship.y}, 16, point{0.3f - 0.4f, 0}, 20);
    }

    lookAt(point{0, 0}, 1024);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glActiveTexture(GL_TEXTURE0);
    smoke.draw(point{0, 0});
    int count = testsupport::litPixels("/tmp/effects-smoke-trail");
    EXPECT_GT(count, 20000);
    EXPECT_TRUE(lit(pixelAt(ship.x - 100, 0)));

    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), puff);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), ramp);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &puff);
    glDeleteTextures(1, &ramp);
}
