// Linked programs kept on disk: one taken back draws as the one linked from
// its sources, a kept file that is not exactly right is never used, and the
// emitters keep only what was built without a message.
#include "programCache.h"

#include "emitterList.h"
#include "testSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keeps linked GL programs on disk, takes them back and checks that they draw the same pixels,
// while files that are damaged or belong to other sources give program 0. linkFromSources() makes
// the reference program, drawnBy() turns a program into pixels to compare, and KeptDir gives a
// test a directory that goes when the test ends. Tests that cannot do without a kept binary ask
// driverKeepsBinaries() first and skip if there is none. The last two tests steer the cache
// directory through XDG_CACHE_HOME and put the variable back at their end.
const std::string VERTEX = "#version 120\n"
                           "varying vec2 place;\n"
                           "void main() { place = gl_Vertex.xy; gl_Position = gl_Vertex; }\n";
// Red and green depend on both place and phase, blue on place alone, so a lost uniform or a wrong
// program shows in the pixels. The first line is 13 characters long with its break, which the
// noisy source further down relies on.
const std::string FRAGMENT = "#version 120\n"
                             "uniform float phase;\n"
                             "varying vec2 place;\n"
                             "void main() {\n"
                             "    gl_FragColor = vec4(0.5 + 0.5 * sin(place.x * 17.0 + phase),\n"
                             "                        fract(place.y * 3.3 + phase * phase),\n"
                             "                        pow(abs(place.x * place.y), 0.7), 1.0);\n"
                             "}\n";

// The caller owns the program and deletes it. A shader that does not compile shows up here as a
// failed link, and the program is returned even then, with the test marked as failed.
GLuint linkFromSources(const std::string& vertex, const std::string& fragment)
{
    GLuint program = glCreateProgram();
    for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, &vertex}, std::pair{GL_FRAGMENT_SHADER, &fragment}}) {
        GLuint shader = glCreateShader(kind);
        const char* source = text->c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here; GL frees it once the program is
        // deleted.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    return program;
}

// The pixels of a 64 x 64 square filled by the program.
std::vector<uint8_t> drawnBy(GLuint program, float phase)
{
    glViewport(0, 0, 64, 64);
    // With blending off, the bytes read back are the shader's own output, not a mix with the
    // cleared colour.
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    // glUniform1f acts on the program in use, so it has to follow glUseProgram.
    glUniform1f(glGetUniformLocation(program, "phase"), phase);
    // The vertex shader passes positions through unchanged, so corners at -1 and 1 fill the
    // viewport whatever matrices an earlier test left behind.
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glUseProgram(0);
    // A row is 64 * 4 = 256 bytes, a multiple of GL's default pack alignment of 4, so the rows
    // follow each other without padding.
    std::vector<uint8_t> pixels(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A driver may offer the program binary calls and still name no format; then there is nothing a
// program could be kept in.
bool driverKeepsBinaries()
{
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// A directory of its own for the kept files of one test.
struct KeptDir {
    fs::path path;
    KeptDir()
    {
        // mkdtemp writes the final name over the six X characters, so it needs a string it may
        // change.
        std::string name = (fs::temp_directory_path() / "programCacheXXXXXX").string();
        path = mkdtemp(name.data());
    }
    ~KeptDir()
    {
        // The overload with an error code does not throw for a failed removal, which in a
        // destructor would end the whole test run.
        std::error_code error;
        fs::remove_all(path, error);
    }
    // The order is whatever the directory gives, so callers rely on a position only where a single
    // file is expected.
    std::vector<fs::path> files() const
    {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            found.push_back(entry.path());
        return found;
    }
};

std::vector<char> bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::vector<char>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(ProgramCache, KeptProgramDrawsAsTheOneLinkedFromItsSources)
{
    if (!driverKeepsBinaries())
        GTEST_SKIP() << "the driver keeps no program binaries (its shader cache is off)";
    KeptDir dir;
    GLuint linked = linkFromSources(VERTEX, FRAGMENT);
    ASSERT_TRUE(storeCachedProgram(dir.path.string(), VERTEX, FRAGMENT, linked));
    ASSERT_EQ(dir.files().size(), 1u);
    GLuint kept = loadCachedProgram(dir.path.string(), VERTEX, FRAGMENT);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(glGetUniformLocation(kept, "phase"), glGetUniformLocation(linked, "phase"));
    // A uniform is 0 after linking, so phase 0 would pass even if setting it had no effect; 1.7
    // shows that the value reaches the kept program.
    for (float phase : {0.0f, 1.7f}) {
        const std::vector<uint8_t> fromSources = drawnBy(linked, phase);
        EXPECT_EQ(drawnBy(kept, phase), fromSources) << "phase " << phase;
        // Two blank pictures would be equal as well, so the reference must differ from a buffer
        // filled with its own first byte.
        EXPECT_NE(fromSources, std::vector<uint8_t>(fromSources.size(), fromSources[0])) << "a picture, not one colour";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(linked);
    glDeleteProgram(kept);
}

TEST(ProgramCache, OnlyTheSameSourcesAndAnIntactFileAreTaken)
{
    if (!driverKeepsBinaries())
        GTEST_SKIP() << "the driver keeps no program binaries (its shader cache is off)";
    KeptDir dir, other;
    GLuint linked = linkFromSources(VERTEX, FRAGMENT);
    ASSERT_TRUE(storeCachedProgram(dir.path.string(), VERTEX, FRAGMENT, linked));
    // Another program of sources as long: its file lines up with this one's.
    std::string otherFragment = FRAGMENT;
    // 3.3 becomes 4.3: other sources of the same length, so a check of lengths alone could not
    // tell the two files apart.
    otherFragment[otherFragment.find("3.3")] = '4';
    GLuint otherLinked = linkFromSources(VERTEX, otherFragment);
    ASSERT_TRUE(storeCachedProgram(other.path.string(), VERTEX, otherFragment, otherLinked));
    const fs::path file = dir.files().at(0);
    const std::vector<char> intact = bytesOf(file), foreign = bytesOf(other.files().at(0));
    // The format word sits after the mark and the three counted texts.
    const std::string driver = std::string(reinterpret_cast<const char*>(glGetString(GL_VENDOR))) + "\n" +
                               reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + "\n" +
                               reinterpret_cast<const char*>(glGetString(GL_VERSION)) + "\n" +
                               reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    // 8 bytes of mark, three counts of 4 bytes each (12), then the vertex, fragment and driver
    // texts. The sum is the offset of the format word's first byte.
    const size_t formatAt = 8 + 12 + VERTEX.size() + FRAGMENT.size() + driver.size();
    // Makes sure that the offsets changed below lie inside the file.
    ASSERT_GT(intact.size(), formatAt + 4);

    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    // The 30 bytes of the third case end inside the vertex text, which alone is longer than that.
    // The last two cases start as intact copies and are changed after the list.
    std::vector<Case> cases = {
        {"empty", {}},
        {"cut short in the binary", std::vector<char>(intact.begin(), intact.end() - 40)},
        {"cut short in the sources", std::vector<char>(intact.begin(), intact.begin() + 30)},
        {"another program's file under its name", foreign},
        {"a format the driver does not name", intact},
        {"a byte of the binary changed", intact},
    };
    // XOR with a mask that is not zero changes the byte whatever it held, so this works for any
    // format number.
    cases[4].bytes[formatAt] ^= 0x5a;
    // A single bit is flipped: length, sources and format still match, so only a check of the
    // binary's content can notice.
    cases[5].bytes[intact.size() - 20] ^= 0x01;
    for (const Case& c : cases) {
        writeBytes(file, c.bytes);
        EXPECT_EQ(loadCachedProgram(dir.path.string(), VERTEX, FRAGMENT), 0u) << c.what;
        // A refused file must leave no GL error behind, or a later and unrelated check would
        // report it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
    // With the right bytes back under the same name the program loads again, so the refusals came
    // from the contents and not from the place.
    writeBytes(file, intact);
    EXPECT_EQ(loadCachedProgram(dir.path.string(), VERTEX, otherFragment), 0u) << "other sources, other file";
    GLuint again = loadCachedProgram(dir.path.string(), VERTEX, FRAGMENT);
    EXPECT_NE(again, 0u) << "the intact file is taken";
    for (GLuint program : {linked, otherLinked, again})
        glDeleteProgram(program);
}

TEST(ProgramCache, NothingIsKeptWhereItCannotBe)
{
    GLuint linked = linkFromSources(VERTEX, FRAGMENT);
    // An empty directory name means that nothing is kept: storing answers false and loading
    // answers 0.
    EXPECT_FALSE(storeCachedProgram("", VERTEX, FRAGMENT, linked));
    EXPECT_EQ(loadCachedProgram("", VERTEX, FRAGMENT), 0u);
    // Directories cannot be created under /proc, even by root, so this fails for whoever runs the
    // test.
    EXPECT_FALSE(storeCachedProgram("/proc/self/no/such/place", VERTEX, FRAGMENT, linked));
    KeptDir dir;
    if (!driverKeepsBinaries()) {
        EXPECT_FALSE(storeCachedProgram(dir.path.string(), VERTEX, FRAGMENT, linked));
        EXPECT_TRUE(dir.files().empty());
    } else {
        // The directories above are made as it is kept.
        const fs::path deeper = dir.path / "a" / "b";
        EXPECT_TRUE(storeCachedProgram(deeper.string(), VERTEX, FRAGMENT, linked));
        EXPECT_NE(loadCachedProgram(deeper.string(), VERTEX, FRAGMENT), 0u);
    }
    // In both branches no kept file lies directly in dir; at most the subdirectory a does, and
    // loading does not search below.
    EXPECT_EQ(loadCachedProgram(dir.path.string(), VERTEX, FRAGMENT), 0u);
    glDeleteProgram(linked);
}

TEST(ProgramCache, KeptInTheUsersCacheDirectory)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A relative XDG_CACHE_HOME counts as unset. Without an absolute HOME to fall back on the
    // result is empty, the name that turns keeping off.
    const Case cases[] = {
        {"/var/cache/me", "/home/me", "/var/cache/me/quonzel"},
        {nullptr, "/home/me", "/home/me/.cache/quonzel"},
        {"relative/cache", "/home/me", "/home/me/.cache/quonzel"},
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    const char* savedXdg = getenv("XDG_CACHE_HOME");
    const char* savedHome = getenv("HOME");
    // The texts are copied before setenv can invalidate them. Afterwards the two pointers serve
    // only to tell an unset variable from an empty one.
    const std::string xdgBefore = savedXdg ? savedXdg : "", homeBefore = savedHome ? savedHome : "";
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_CACHE_HOME", c.xdg, 1) : unsetenv("XDG_CACHE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(programCacheDir(), c.expected) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
    savedXdg ? setenv("XDG_CACHE_HOME", xdgBefore.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    savedHome ? setenv("HOME", homeBefore.c_str(), 1) : unsetenv("HOME");
}

TEST(ProgramCache, EmittersKeepOnlyQuietProgramsAndStartAlikeFromThem)
{
    if (!driverKeepsBinaries())
        GTEST_SKIP() << "the driver keeps no program binaries (its shader cache is off)";
    KeptDir work, cache;
    // Sources of this run only: the driver's own cache, which keeps no
    // messages, has never seen them. The reader drops each file's last
    // character, a line break here.
    const std::string tag = "// run " + std::to_string(getpid()) + " " +
                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "\n";
    const std::string vertex = VERTEX + tag, fragment = FRAGMENT + tag;
    // An unknown extension with warn compiles but leaves a message. The directive must follow
    // #version and precede other code, so substr(13) cuts FRAGMENT's own version line and a new
    // one goes in front.
    const std::string noisy = "#version 120\n#extension GL_QUONZEL_nothing : warn\n" + FRAGMENT.substr(13) + tag;
    for (auto [file, text] : {std::pair{"clean.vs", vertex}, std::pair{"clean.fs", fragment},
                              std::pair{"noisy.vs", vertex}, std::pair{"noisy.fs", noisy}})
        writeBytes(work.path / file, std::vector<char>(text.begin(), text.end()));
    const char* saved = getenv("XDG_CACHE_HOME");
    const std::string before = saved ? saved : "";
    // Set before the first insertEmitter, so the programs are kept in this test's directory and
    // not in the user's cache.
    setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
    testsupport::ScopedWorkDir here(work.path.string());

    // Two lists, so that the second has no program in memory and has to turn to the disk.
    emitterList compiled, fromKept;
    const std::string cleanOutput = testsupport::captureStdout([&] { compiled.insertEmitter("clean"); });
    const std::string noisyOutput = testsupport::captureStdout([&] { compiled.insertEmitter("noisy"); });
    EXPECT_NE(noisyOutput.find("warning"), std::string::npos) << noisyOutput;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(cache.path / "quonzel"))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << "only the quiet program is kept";
    struct stat first, after;
    ASSERT_EQ(stat(files[0].c_str(), &first), 0);

    // Taken from the kept file (not compiled and kept again), printing the same.
    EXPECT_EQ(testsupport::captureStdout([&] { fromKept.insertEmitter("clean"); }), cleanOutput);
    ASSERT_EQ(stat(files[0].c_str(), &after), 0);
    // A file put in place of another under the same name would show a different inode number.
    EXPECT_EQ(after.st_ino, first.st_ino);
    int a = 0, b = 0;
    ASSERT_TRUE(compiled.getEmitter("clean", a));
    ASSERT_TRUE(fromKept.getEmitter("clean", b));
    EXPECT_EQ(drawnBy(static_cast<GLuint>(b), 0.9f), drawnBy(static_cast<GLuint>(a), 0.9f));
    saved ? setenv("XDG_CACHE_HOME", before.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
}
