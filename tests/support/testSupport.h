// Test support shared by every test program: one real OpenGL context per
// process, the run-time directory, and capture of printed lines.
#pragma once

#include <SDL.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class Universe;
class emitterList;

namespace testsupport {

/// The prepared run-time directory (data files, pictures, shaders, font).
std::string runDir();

/// Runs f with standard output captured; returns what it printed.
std::string captureStdout(const std::function<void()>& f);

/// Runs f with standard error captured; returns what it printed.
std::string captureStderr(const std::function<void()>& f);

/// Splits text into lines (without the line ends).
std::vector<std::string> lines(const std::string& text);

/// The lines of text that begin with prefix, in order.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

/// Makes a fresh empty directory under the system's temporary directory.
std::string makeTempDir(const std::string& prefix);

/// Writes text to a file, replacing it.
void writeFile(const std::string& path, const std::string& text);

/// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

/// The seven data files of a universe, each with a minimal valid default;
/// a test replaces the ones it is about.
struct DataFiles {
    std::string universe = "<universe><world name=\"w\"/></universe>";
    std::string projectiles = "<projectiles/>";
    std::string emitters = "<emitters/>";
    std::string relations = "<relations/>";
    std::string ships = "<ships/>";
    std::string player = "<player/>";
    std::string equipment = "<equipment/>";

    /// Writes the files under their game names into a fresh directory and returns it.
    std::string write(const std::string& prefix) const;
};

/// A universe built from empty data files with one empty world, "Sol", added
/// by hand: the catalogues a test needs are filled in by the test.
std::unique_ptr<Universe> emptyUniverse();

/// The emitters of the shipped emitter file, registered from the run-time
/// directory as the galaxy loader registers them; what the shaders' compiling
/// printed goes into printed when it is given.
emitterList shippedEmitters(std::string* printed = nullptr);

/// The shipped data files built as the game builds them: catalogues, worlds
/// and the player, from the run-time directory.
std::unique_ptr<Universe> shippedUniverse();

/// Holds keys in the windowing library's own key-state array for its lifetime.
class HeldKeys {
public:
    HeldKeys(std::initializer_list<SDLKey> held);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    std::vector<SDLKey> keys;
};

/// Changes the working directory for the lifetime of the object.
class ScopedWorkDir {
public:
    explicit ScopedWorkDir(const std::string& dir);
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

private:
    std::string previous;
};

/// The game's world camera over the plane z = 0, centred on c and viewHeight
/// units tall, with the frame cleared to opaque black.
void gameCamera(float cx, float cy, float viewHeight);

/// The game's camera over the plane z = 0 centred on the origin, one unit
/// about one pixel, drawing textures in white without blending.
void lookAtOrigin();

/// How many pixels of the window are not black. With QUONZEL_TEST_SHOTS set
/// in the environment, the frame is also kept as shot + ".png" to look at.
int litPixels(const std::string& shot = "");

/// Reads one pixel of the frame buffer being drawn, as RGB bytes, counted from the bottom-left.
struct Rgb { int r, g, b; };
Rgb readPixel(int x, int y);

/// Whether the pixel x, y from the window's centre is lit (not black, as litPixels counts it).
bool litAt(int x, int y);

} // namespace testsupport
