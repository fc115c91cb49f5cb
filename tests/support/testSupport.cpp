// Test support: a GoogleTest environment that opens one SDL OpenGL window of
// the game's size, so code that draws can run in tests, and small helpers.
#include "testSupport.h"

#include "emitterList.h"
#include "loadGalaxy.h"
#include "player.h"
#include "worldState.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include <boost/filesystem.hpp>

namespace {

// GoogleTest calls SetUp once before the first test, so all tests share one window and one
// context, along with any GL state an earlier test left.
class GLEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A context that cannot be made fails the tests; it never skips them.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "test context: SDL_Init failed: %s\n", SDL_GetError());
            std::exit(2);
        }
        // SDL applies GL attributes when the window is made, so this has to precede
        // SDL_SetVideoMode.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (!SDL_SetVideoMode(1280, 1024, 32, SDL_OPENGL)) {
            std::fprintf(stderr, "test context: no OpenGL window: %s\n", SDL_GetError());
            std::exit(2);
        }
        // GLEW looks its functions up through the current context, which exists only once the
        // video mode is set.
        GLenum err = glewInit();
        if (err != GLEW_OK) {
            std::fprintf(stderr, "test context: glewInit failed: %s\n", glewGetErrorString(err));
            std::exit(2);
        }
        glViewport(0, 0, 1280, 1024);
    }

    // The window stays open until the process ends: closing it unloads the
    // graphics driver, whose own allocations the leak checker could then no
    // longer attribute (and suppress).
};

// Redirects the file descriptor itself rather than a C++ stream buffer, so printf and std::cout
// output are both caught. The text passes through a temporary file, which is removed at the end.
std::string captureStream(FILE* stream, int fd, const std::function<void()>& f)
{
    // Text buffered before the call must go to the real stream, or it would show up in the
    // capture.
    std::fflush(stream);
    std::cout.flush();
    char name[] = "/tmp/quonzel-capture-XXXXXX";
    int tmp = mkstemp(name);
    int saved = dup(fd);
    dup2(tmp, fd);
    // The stream is given back even when f throws.
    struct Restore {
        FILE* stream;
        int fd, saved;
        ~Restore()
        {
            // Flushed while the descriptor still points at the temporary file; later, the buffered
            // text would go to the real stream and be missing from the capture.
            std::fflush(stream);
            std::cout.flush();
            std::cerr.flush();
            dup2(saved, fd);
            close(saved);
        }
    };
    {
        // The inner scope ends before the file is read, so the flush in the destructor has already
        // completed the text.
        Restore restore{stream, fd, saved};
        f();
    }
    std::string text = testsupport::readFile(name);
    close(tmp);
    unlink(name);
    return text;
}

} // namespace

namespace testsupport {

namespace {

// Brighter than the faint haze a cleared frame may keep.
bool isLit(Rgb p) { return p.r + p.g + p.b > 30; }

} // namespace


std::string runDir() { return QUONZEL_RUNDIR; }

std::string captureStdout(const std::function<void()>& f) { return captureStream(stdout, 1, f); }

std::string captureStderr(const std::function<void()>& f) { return captureStream(stderr, 2, f); }

// A final newline adds no empty line: "a\nb\n" gives two entries, "a\n\nb" three, and empty text
// none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// A line shorter than the prefix does not match, and an empty prefix matches every line.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

// Gives an empty string when the directory can't be made. The caller owns the directory; nothing
// here removes it.
std::string makeTempDir(const std::string& prefix)
{
    std::string pattern = (boost::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return "";
    return buffer.data();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes one complete set of data files into a fresh directory and returns its path, ready for a
// ScopedWorkDir. Members the caller did not change keep their defaults.
std::string DataFiles::write(const std::string& prefix) const
{
    std::string dir = makeTempDir(prefix);
    writeFile(dir + "/test.xml", universe);
    writeFile(dir + "/projectiles.xml", projectiles);
    writeFile(dir + "/emitters.xml", emitters);
    writeFile(dir + "/relations.xml", relations);
    writeFile(dir + "/shipData.xml", ships);
    writeFile(dir + "/PlayerData.xml", player);
    writeFile(dir + "/EquipmentData.xml", equipment);
    return dir;
}

// Replaces just the universe file with an empty root, then adds a single world by hand, so tests
// have a world at index 0. The working directory is back to the previous one on return.
std::unique_ptr<Universe> emptyUniverse()
{
    DataFiles files;
    files.universe = "<universe/>";
    ScopedWorkDir here(files.write("quonzel-universe"));
    std::unique_ptr<Universe> universe;
    captureStdout([&] { universe = std::make_unique<Universe>(); });
    universe->worlds.emplace_back("Sol", 200000);
    return universe;
}

// The player is made last, after the emitters and the stars. If the stars fail, the running test
// is marked failed with the captured output, but the universe is still returned.
std::unique_ptr<Universe> shippedUniverse()
{
    ScopedWorkDir work(runDir());
    std::unique_ptr<Universe> universe;
    bool built = false;
    std::string out = captureStdout([&] {
        universe = std::make_unique<Universe>();
        initializeEmitters(*universe);
        built = initializeStars(*universe, nullptr);
        universe->player = initializePlayer(*universe);
    });
    EXPECT_TRUE(built) << out;
    return universe;
}

// Sets the keys in SDL's own array until the object goes out of scope. The destructor writes 0
// rather than the earlier state, so a nested object holding the same key releases it for the outer
// one too.
HeldKeys::HeldKeys(std::initializer_list<SDLKey> held) : keys(held)
{
    for (SDLKey k : keys)
        SDL_GetKeyState(nullptr)[k] = 1;
}

HeldKeys::~HeldKeys()
{
    for (SDLKey k : keys)
        SDL_GetKeyState(nullptr)[k] = 0;
}

emitterList shippedEmitters(std::string* printed)
{
    ScopedWorkDir here(runDir());
    std::string text = readFile("emitters.xml");
    // rapidxml parses in place and its names and values point into this buffer, so it must be
    // writable, end in a null and outlive doc.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    doc.parse<0>(buffer.data());
    emitterList emitters;
    std::string out = captureStdout([&] {
        for (auto* e = doc.first_node("emitters")->first_node(); e; e = e->next_sibling()) {
            std::string name = e->first_attribute("name")->value();
            // The emitter goes in before its uniforms, which are added to it by name.
            emitters.insertEmitter(name);
            for (auto* u = e->first_node("uniform"); u; u = u->next_sibling("uniform"))
                emitters.insertUniform(name, u->first_attribute("name")->value(), u->first_attribute("value")->value());
        }
    });
    if (printed)
        *printed = out;
    return emitters;
}

// The previous directory is recorded before the change. The working directory belongs to the whole
// process, so nested objects must end in reverse order, as scopes do.
ScopedWorkDir::ScopedWorkDir(const std::string& dir)
    : previous(boost::filesystem::current_path().string())
{
    boost::filesystem::current_path(dir);
}

ScopedWorkDir::~ScopedWorkDir() { boost::filesystem::current_path(previous); }

// The near plane is viewHeight units high and the last translation puts z 0 on it, so there a unit
// covers 1024 / viewHeight pixels. A height of 600 shows 750 by 600 units around (cx, cy). The
// camera sits in the projection matrix, leaving the modelview free for the caller.
void gameCamera(float cx, float cy, float viewHeight)
{
    float aspect = 1280.0f / 1024.0f;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-viewHeight / 2 * aspect, viewHeight / 2 * aspect, -viewHeight / 2, viewHeight / 2, 10000, 200000);
    glTranslatef(-cx, -cy, 0);
    glTranslatef(0, 0, -10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void lookAtOrigin()
{
    // At this height one unit at z 0 is one pixel, and the origin falls on pixel (640, 512), the
    // offset litAt adds.
    gameCamera(0, 0, 1024);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

// Counts pixels whose channels add up to more than 30, so (10, 10, 10) is still dark. A screenshot
// is kept only when shot is named and the environment variable is set.
int litPixels(const std::string& shot)
{
    std::vector<unsigned char> rgb(1280 * 1024 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1280, 1024, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int lit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (isLit({rgb[i], rgb[i + 1], rgb[i + 2]}))
            ++lit;
    if (!shot.empty() && std::getenv("QUONZEL_TEST_SHOTS")) {
        std::ofstream out(shot + ".ppm", std::ios::binary);
        out << "P6\n1280 1024\n255\n";
        // OpenGL gives the bottom row first and PPM wants the top row first, so the rows are
        // written in reverse.
        for (int y = 1023; y >= 0; --y)
            out.write(reinterpret_cast<const char*>(rgb.data() + y * 1280 * 3), 1280 * 3);
        // Closed here so that the whole picture is on disk before the converter reads it.
        out.close();
        std::string convert = "/usr/bin/convert '" + shot + ".ppm' '" + shot + ".png' && rm -f '" + shot + ".ppm'";
        if (std::system(convert.c_str()) != 0)
            std::fprintf(stderr, "could not keep the screenshot %s\n", shot.c_str());
    }
    return lit;
}

// Coordinates count from the bottom-left corner of the window, unlike those of litAt, which start
// at its centre.
Rgb readPixel(int x, int y)
{
    unsigned char rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

bool litAt(int x, int y) { return isLit(readPixel(640 + x, 512 + y)); }

} // namespace testsupport

// GoogleTest takes its own flags out of argv first, and it owns and deletes the environment handed
// to it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GLEnvironment);
    return RUN_ALL_TESTS();
}
