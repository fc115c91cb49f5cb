// What the fuzz targets share: a quiet standard output, one OpenGL context
// for the loaders that make textures and shaders, a private copy of the
// run-time directory to work in, and the clean-up of graphics objects that
// each input creates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>

namespace fuzzsupport {

/// Sends standard output to /dev/null (the loaders print a line per element),
/// unless QUONZEL_FUZZ_VERBOSE is set, which is handy when replaying one input.
void quietStdout();

/// Opens a small SDL OpenGL window once and initialises GLEW; ends the
/// process with a message when there is no display to open it on.
void openGLContext();

/// While on, the primitives and vertices of the drawing are dropped before
/// they reach the driver; every other OpenGL call still goes through.
void quietDrawing(bool on);

/// Makes a fresh temporary copy of the run-time directory (data files,
/// pictures, shaders, script, font) once per process, in /dev/shm unless
/// TMPDIR names another place; removed when the process exits normally. The
/// game then runs its world passes on one thread and keeps its linked shader
/// programs inside the workspace.
std::string makeWorkspace();

/// Makes the workspace the working directory while it lives, since the game
/// reads everything from there; the previous directory comes back afterwards,
/// so the fuzzer's own relative paths (corpus, artifacts) keep their meaning.
class InWorkspace {
public:
    InWorkspace();
    ~InWorkspace();
    InWorkspace(const InWorkspace&) = delete;
    InWorkspace& operator=(const InWorkspace&) = delete;

private:
    std::string previous;
};

/// Replaces a file with the bytes given.
void writeFile(const std::string& path, const uint8_t* data, size_t size);
/// Replaces a file with the text given.
void writeFile(const std::string& path, const std::string& text);
/// A whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

/// The shader, program and texture objects that exist when it is made; sweep()
/// deletes every one made since. The game keeps these for the whole run, but a
/// fuzz process builds a universe per input and would otherwise grow without end.
class GLObjects {
public:
    GLObjects();
    /// Deletes the shader, program and texture objects created after construction.
    void sweep() const;

private:
    std::vector<bool> shaders;
    std::vector<bool> textures;
};

} // namespace fuzzsupport
