// Fuzz target support: quiet output, the OpenGL context, the workspace and
// the graphics clean-up between inputs.
#include "fuzzSupport.h"

#include <GL/glew.h>
#include <SDL.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <unistd.h>

namespace fuzzsupport {

namespace {

// Object names are handed out from 1 upward; a name far beyond the highest one
// in use when a sweep begins is never live, so scanning this far past a fresh
// name covers every object an input can have made.
const uint32_t SCANMARGIN = 4096;

std::string workspace;

// A stream buffer that takes every character and keeps none.
class Swallow : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void removeWorkspace()
{
    if (workspace.empty())
        return;
    boost::system::error_code ignored;
    boost::filesystem::remove_all(workspace, ignored);
}

// One past the highest shader or program name there can be now.
uint32_t shaderScanEnd()
{
    GLuint probe = glCreateShader(GL_VERTEX_SHADER);
    glDeleteShader(probe);
    return probe + SCANMARGIN;
}

uint32_t textureScanEnd()
{
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glDeleteTextures(1, &probe);
    return probe + SCANMARGIN;
}

} // namespace

void quietStdout()
{
    if (std::getenv("QUONZEL_FUZZ_VERBOSE"))
        return;
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
    // The lines are still formatted, but not flushed into a system call each:
    // the loaders end every line with std::endl.
    static Swallow swallow;
    std::cout.rdbuf(&swallow);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void openGLContext()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "fuzz: SDL_Init failed: %s\n", SDL_GetError());
        std::exit(2);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A small window: what is drawn is never looked at, and filling a
    // game-sized frame on a software renderer would take most of the time.
    if (!SDL_SetVideoMode(64, 64, 32, SDL_OPENGL)) {
        std::fprintf(stderr, "fuzz: no OpenGL window (is DISPLAY set?): %s\n", SDL_GetError());
        std::exit(2);
    }
    GLenum err = glewInit();
    if (err != GLEW_OK) {
        std::fprintf(stderr, "fuzz: glewInit failed: %s\n", glewGetErrorString(err));
        std::exit(2);
    }
    glViewport(0, 0, 64, 64);
    // Every call is made as in the game, but no pixel is filled.
    glEnable(GL_RASTERIZER_DISCARD);
}

std::string makeWorkspace()
{
    namespace fs = boost::filesystem;
    if (!workspace.empty())
        return workspace;
    // In memory where there is such a place: saved games are synced to disk,
    // which would cost more than the rest of an input.
    boost::system::error_code error;
    fs::path base = !std::getenv("TMPDIR") && fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm")
                                                                                 : fs::temp_directory_path();
    fs::path dir = base / fs::unique_path("quonzel-fuzz-%%%%-%%%%");
    fs::create_directories(dir);
    for (fs::recursive_directory_iterator it(QUONZEL_RUNDIR), end; it != end; ++it) {
        fs::path target = dir / fs::relative(it->path(), QUONZEL_RUNDIR);
        if (fs::is_directory(it->path()))
            fs::create_directories(target);
        else
            writeFile(target.string(), readFile(it->path().string())); // copy_file fails across file systems
    }
    workspace = dir.string();
    std::atexit(removeWorkspace);
    // One core a fuzzer: the world passes would otherwise start a pool of
    // spinning workers, one a core. The linked shader programs the game keeps
    // go into the workspace, not into the cache of whoever runs the fuzzer.
    setenv("QUONZEL_WORKERS", "1", 0);
    setenv("XDG_CACHE_HOME", (dir / "cache").string().c_str(), 1);
    return workspace;
}

InWorkspace::InWorkspace() : previous(boost::filesystem::current_path().string())
{
    boost::filesystem::current_path(makeWorkspace());
}

InWorkspace::~InWorkspace()
{
    boost::system::error_code ignored;
    boost::filesystem::current_path(previous, ignored);
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeFile(const std::string& path, const std::string& text)
{
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

GLObjects::GLObjects()
{
    shaders.assign(shaderScanEnd(), false);
    for (uint32_t id = 1; id < shaders.size(); ++id)
        shaders[id] = glIsShader(id) || glIsProgram(id);
    textures.assign(textureScanEnd(), false);
    for (uint32_t id = 1; id < textures.size(); ++id)
        textures[id] = glIsTexture(id);
}

void GLObjects::sweep() const
{
    for (uint32_t id = 1, end = shaderScanEnd(); id < end; ++id) {
        if (id < shaders.size() && shaders[id])
            continue;
        if (glIsProgram(id))
            glDeleteProgram(id);
        else if (glIsShader(id))
            glDeleteShader(id);
    }
    for (uint32_t id = 1, end = textureScanEnd(); id < end; ++id) {
        if (!(id < textures.size() && textures[id]) && glIsTexture(id)) {
            GLuint name = id;
            glDeleteTextures(1, &name);
        }
    }
    glUseProgram(0);
}

} // namespace fuzzsupport
