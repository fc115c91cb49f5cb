// The emitter registry (building programs from source files, lookups and
// their messages) and the shipped shaders: they compile cleanly, the emitter
// file registers the keys the effects look up, and the flame and wormhole
// draw a picture.
#include "emitterList.h"

#include "basics.h"
#include "testSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using testsupport::captureStderr;
using testsupport::captureStdout;
using testsupport::lines;

namespace {

// The vertex shader really uses scale, because a linker drops a uniform that nothing reads and its
// location would then be -1. Both sources end in a line break, the one character readEmitter cuts
// off, so no code is lost.
const char* plainVertex = "#version 120\nuniform float scale;\nvoid main() { gl_Position = vec4(gl_Vertex.xy * scale, 0.0, 1.0); }\n";
const char* plainFragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// A directory holding one emitter's two source files.
std::string sourcesDir(const std::string& name, const std::string& vertex, const std::string& fragment)
{
    // The files carry the emitter's name because insertEmitter("plain") opens plain.vs and
    // plain.fs relative to the working directory. A caller therefore has to enter the returned
    // directory before it builds.
    std::string dir = testsupport::makeTempDir("emitters");
    testsupport::writeFile(dir + "/" + name + ".vs", vertex);
    testsupport::writeFile(dir + "/" + name + ".fs", fragment);
    return dir;
}

// The game's camera, with the state these effects draw in.
void lookAt(point c, float viewHeight)
{
    testsupport::gameCamera(c.x, c.y, viewHeight);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

} // namespace

TEST(EmitterSources, ReadDropsTheLastCharacterAndReportsTheLength)
{
    std::string dir = testsupport::makeTempDir("readEmitter");
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {{"abc", "ab"}, {"void main() {}\n", "void main() {}"}, {"", ""}, {"x", ""}};
    for (const Case& c : cases) {
        std::string path = dir + "/source.vs";
        testsupport::writeFile(path, c.text);
        char* buffer = nullptr;
        // The length printed is the file's, not the string's: "abc" is reported as 3 long and
        // comes back as "ab". An empty file still gives a buffer, holding an empty string, so it
        // can be told from a file that could not be opened.
        std::string out = captureStdout([&] { buffer = readEmitter(path.c_str()); });
        ASSERT_NE(buffer, nullptr) << c.text;
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(out, "File '" + path + "' is " + std::to_string(std::string(c.text).size()) + " long\n");
        // The caller owns the buffer and releases it with free, so readEmitter has to allocate it
        // with malloc or a relative, not with new[].
        std::free(buffer);
    }
}

TEST(EmitterSources, MissingFileIsReportedOnStandardError)
{
    // Starts non-null, so the null check below passes only if readEmitter really returned null.
    char* buffer = reinterpret_cast<char*>(1);
    std::string out;
    std::string err = captureStderr([&] { out = captureStdout([&] { buffer = readEmitter("/nonexistent/a.vs"); }); });
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(err, "Can't open file '/nonexistent/a.vs' for reading\n");
    EXPECT_EQ(out, "");
}

TEST(EmitterRegistry, InsertAndLookUp)
{
    std::string dir = sourcesDir("plain", plainVertex, plainFragment);
    testsupport::ScopedWorkDir here(dir);
    emitterList emitters;
    std::string out = captureStdout([&] {
        emitters.insertEmitter("plain");
        emitters.insertEmitter("plain");
    });
    // Two clean builds: the file lengths and the heading, no logs.
    EXPECT_EQ(lines(out), (std::vector<std::string>{
                              "File 'plain.vs' is " + std::to_string(std::string(plainVertex).size()) + " long",
                              "File 'plain.fs' is " + std::to_string(std::string(plainFragment).size()) + " long",
                              "Reading shader plain",
                              "File 'plain.vs' is " + std::to_string(std::string(plainVertex).size()) + " long",
                              "File 'plain.fs' is " + std::to_string(std::string(plainFragment).size()) + " long",
                              "Reading shader plain"}));

    // Neither a program nor a uniform location can be -5, so a lookup that returned true without
    // writing its result would show up.
    int first = -5;
    ASSERT_TRUE(emitters.getEmitter("plain", first));
    GLint linked = 0;
    glGetProgramiv(static_cast<GLuint>(first), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    // The second registration under the same name is shadowed by the first.
    EXPECT_TRUE(emitters.insertUniform("plain", "scale", "scale"));
    // The key is stored even though the shader has no such variable, and the lookup below then
    // succeeds with location -1. A true result tells that the key is known, not that the uniform
    // exists.
    EXPECT_TRUE(emitters.insertUniform("plain", "ghost", "noSuchVariable"));
    int location = -5;
    EXPECT_TRUE(emitters.getUniform("plain", "scale", location));
    EXPECT_EQ(location, glGetUniformLocation(static_cast<GLuint>(first), "scale"));
    EXPECT_GE(location, 0);
    // The same entry is reached here by program number instead of name, which also shows that the
    // uniforms went to the first of the two programs.
    EXPECT_TRUE(emitters.getUniform(first, "ghost", location));
    EXPECT_EQ(location, -1);

    // Names are exact; missing names and keys are silent in the name lookups.
    int untouched = 77;
    out = captureStdout([&] {
        EXPECT_FALSE(emitters.getEmitter("Plain", untouched));
        EXPECT_FALSE(emitters.insertUniform("never", "scale", "scale"));
        EXPECT_FALSE(emitters.getUniform("never", "scale", untouched));
        EXPECT_FALSE(emitters.getUniform("plain", "size", untouched));
    });
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(out, "");
}

TEST(EmitterRegistry, ProgramLookupReportsWhatIsMissing)
{
    std::string dir = sourcesDir("plain", plainVertex, plainFragment);
    testsupport::ScopedWorkDir here(dir);
    emitterList emitters;
    captureStdout([&] { emitters.insertEmitter("plain"); });
    int program = 0;
    ASSERT_TRUE(emitters.getEmitter("plain", program));
    int location = 0;
    std::string out = captureStdout([&] {
        EXPECT_FALSE(emitters.getUniform(program + 1000, "scale", location));
        // The shader does declare scale, but no key was registered for it in this test, so the
        // lookup fails rather than falling back on asking GL.
        EXPECT_FALSE(emitters.getUniform(program, "scale", location));
        // GL never hands out 0 as a program name. The program is checked before the key, so the
        // unknown key "size" adds no message of its own.
        EXPECT_FALSE(emitters.getUniform(0, "size", location));
    });
    EXPECT_EQ(lines(out), (std::vector<std::string>{"Bad emitter # " + std::to_string(program + 1000),
                                                    "Uniform scale is not present in emitter plain",
                                                    "Bad emitter # 0"}));
}

TEST(EmitterRegistry, FailedBuildIsStillRegisteredAndLogged)
{
    // An undeclared name stops the vertex shader from compiling while the fragment shader is the
    // usual one, so the output shows both the compile failure and the link failure it causes.
    std::string dir = sourcesDir("broken", "#version 120\nvoid main() { gl_Position = nonsense; }\n", plainFragment);
    testsupport::ScopedWorkDir here(dir);
    emitterList emitters;
    std::string out, err;
    err = captureStderr([&] {
        out = captureStdout([&] {
            emitters.insertEmitter("broken");
            emitters.insertEmitter("absent");
        });
    });
    EXPECT_NE(out.find("Vertex result:"), std::string::npos);
    EXPECT_NE(out.find("Program result:"), std::string::npos);
    EXPECT_NE(out.find("Reading shader absent"), std::string::npos);
    EXPECT_EQ(lines(err), (std::vector<std::string>{"Can't open file 'absent.vs' for reading",
                                                    "Can't open file 'absent.fs' for reading"}));
    int program = 0;
    // insertEmitter registers a program whatever came of the build, so finding one by name is no
    // proof that it can draw; that takes GL_LINK_STATUS.
    EXPECT_TRUE(emitters.getEmitter("broken", program));
    EXPECT_TRUE(emitters.getEmitter("absent", program));
}

TEST(ShippedShaders, CompileCleanlyAndRegisterTheEffectsKeys)
{
    emitterList emitters;
    std::string out;
    emitters = testsupport::shippedEmitters(&out);
    // No compiler or linker output at all: no errors and no warnings.
    EXPECT_EQ(out.find("result:"), std::string::npos) << out;

    struct Needed {
        const char* emitter;
        std::vector<const char*> keys;
    } needed[] = {
        {"flameExhaust", {"thrust", "time"}},
        {"glowTrail", {}},
        {"smokeTrail",
         {"velocity", "size", "particleSize", "spinSpeed", "time", "position", "rand", "lifetime", "smoke", "color"}},
        {"wormhole", {"time", "radius"}},
    };
    for (const Needed& n : needed) {
        int program = 0;
        ASSERT_TRUE(emitters.getEmitter(n.emitter, program)) << n.emitter;
        GLint linked = 0;
        glGetProgramiv(static_cast<GLuint>(program), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << n.emitter;
        for (const char* key : n.keys) {
            int location = -1;
            EXPECT_TRUE(emitters.getUniform(program, key, location)) << n.emitter << " " << key;
            // A location of -1 would go unnoticed when drawing, since glUniform calls ignore it
            // without raising an error. This check is what reveals a misspelt or optimised-away
            // variable.
            EXPECT_GE(location, 0) << n.emitter << " " << key << " is not used by the shader";
        }
    }
    // Every shader source ends with a line break, which the reader drops.
    for (const char* name : {"flameExhaust", "glowTrail", "smokeTrail", "wormhole"}) {
        for (const char* ext : {".vs", ".fs"}) {
            std::string text = testsupport::readFile(testsupport::runDir() + "/" + name + ext);
            ASSERT_FALSE(text.empty()) << name << ext;
            EXPECT_EQ(text.back(), '\n') << name << ext;
        }
    }
}

TEST(ShippedShaders, FlameGrowsWithThrust)
{
    emitterList emitters;
    emitters = testsupport::shippedEmitters();
    int program = 0, thrust = -1, time = -1;
    ASSERT_TRUE(emitters.getEmitter("flameExhaust", program));
    ASSERT_TRUE(emitters.getUniform(program, "thrust", thrust));
    ASSERT_TRUE(emitters.getUniform(program, "time", time));

    // Idle and burning at one moment, then burning a little later: it flickers.
    struct Frame {
        float thrust;
        float time;
        const char* shot;
    } frames[] = {{0, 12.345f, "/tmp/effects-flame-idle"},
                  {1, 12.345f, "/tmp/effects-flame-thrust"},
                  {1, 12.38f, "/tmp/effects-flame-flicker"}};
    int lit[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        lookAt(point{0, 0}, 400);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glUseProgram(static_cast<GLuint>(program));
        glUniform1f(time, frames[k].time);
        glUniform1f(thrust, frames[k].thrust);
        // As the player draws it: nose up the screen, the flame behind it.
        glPushMatrix();
        // The matrix calls apply to the vertices in reverse order: the squares first move up by 20
        // and then turn half round, so their centre goes from (0, 20) to (0, -20), below the point
        // the camera looks at.
        glRotatef(180.0f, 0, 0, -1);
        glTranslatef(0, 20, 0);
        drawStackedSquares();
        glPopMatrix();
        glUseProgram(0);
        lit[k] = testsupport::litPixels(frames[k].shot);
        // Bright at the nozzle, just behind the ship.
        testsupport::Rgb nozzle = testsupport::readPixel(640, 512 - 80);
        EXPECT_GT(nozzle.r, 150) << k;
    }
    // This minimum keeps the ratio below from passing on an idle flame that drew next to nothing.
    EXPECT_GT(lit[0], 500);
    EXPECT_GT(lit[1], 2 * lit[0]);
    // A change of over two per cent counts in either direction: with 5000 pixels lit in the
    // burning frame, the later one has to differ by more than 100.
    EXPECT_GT(std::abs(lit[2] - lit[1]), lit[1] / 50);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ShippedShaders, WormholeIsSizedByItsRadius)
{
    emitterList emitters;
    emitters = testsupport::shippedEmitters();
    int program = 0, time = -1, radius = -1;
    ASSERT_TRUE(emitters.getEmitter("wormhole", program));
    ASSERT_TRUE(emitters.getUniform(program, "time", time));
    ASSERT_TRUE(emitters.getUniform(program, "radius", radius));

    int lit[2] = {0, 0};
    const float radii[2] = {100.0f, 300.0f};
    for (int k = 0; k < 2; ++k) {
        // Camera, time and geometry are the same in both passes, so the radius uniform alone
        // decides the size of the picture.
        lookAt(point{0, 0}, 1000);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glUseProgram(static_cast<GLuint>(program));
        glUniform1f(radius, radii[k]);
        glUniform1f(time, 3.5f);
        drawStackedSquares();
        glUseProgram(0);
        lit[k] = testsupport::litPixels(k ? "/tmp/effects-wormhole-large" : "/tmp/effects-wormhole-small");
    }
    // The lit area follows the square of the radius, roughly.
    EXPECT_GT(lit[0], 2000);
    // Three times the radius is nine times the area, and the limits of 5 and 13 leave room on both
    // sides of that. If the small one lights 3000 pixels, the large one must light between 15000
    // and 39000.
    EXPECT_GT(lit[1], 5 * lit[0]);
    EXPECT_LT(lit[1], 13 * lit[0]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
