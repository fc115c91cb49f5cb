// Records the OpenGL calls of a frame and replays them: the floor of the
// frame, the same drawing with no game work around it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace glrec {

// One recorded call. Doubles (projections) live in the frame's side table,
// indexed by a.
struct Command {
    uint8_t op;
    uint32_t a;
    uint32_t b;
    float f[4];
};

// The arrays one glDrawArrays read, copied when it was recorded (the game's
// own arrays are gone by the replay): per array (vertex, colour, texture
// coordinate) its components a vertex, 0 for an array not enabled, and where
// its tightly packed floats begin in the frame's array data.
struct ArrayDraw {
    uint32_t mode;
    uint32_t count;
    uint32_t components[3];
    uint32_t offset[3];
};

// The calls of one frame, in order.
struct Frame {
    std::vector<Command> commands;
    std::vector<double> doubles;
    std::vector<ArrayDraw> draws;   // by the index a of a glDrawArrays command
    std::vector<float> arrayData;
};

// What a frame submits, by kind.
struct Counts {
    std::map<unsigned, uint64_t> primitivesByMode;  // draws (glBegin and glDrawArrays calls) per primitive mode
    std::map<unsigned, uint64_t> verticesByMode;    // vertices per primitive mode, one by one or from arrays
    uint64_t arrayDraws = 0;                        // glDrawArrays calls among the draws
    uint64_t vertices = 0;
    uint64_t textureBinds = 0;
    uint64_t programSwitches = 0;
    uint64_t uniforms = 0;
    uint64_t blendChanges = 0;
    uint64_t matrixOps = 0;
    uint64_t errorQueries = 0;
    uint64_t stateReads = 0;                        // glGet and glIsEnabled calls
    uint64_t swaps = 0;
    uint64_t calls = 0;
};

/// Starts appending every wrapped call to frame (cleared first).
void startRecording(Frame& frame);
/// Stops recording; the calls go straight to the driver again.
void stopRecording();
/// While on, every wrapped drawing call (the vertices, the array draws, the
/// clear and the swap) is dropped before it reaches the driver; the state
/// calls, the state reads and the set-up calls still go through, so that the
/// drawing reads the state and the view it would: the game's work without its
/// drawing. Not while recording.
void mute(bool on);
/// While on, the buffer swap is dropped and every other call goes to the driver:
/// the simulation and the submission of a frame without the window's copy.
void skipSwap(bool on);
/// Calls that the recorder does not replay (start-up calls seen inside a recorded frame).
uint64_t unexpectedCalls();
// Parts of a frame to leave out of a replay, to see what each part costs.
struct Omit {
    std::vector<uint32_t> textures;  // primitives drawn with one of these bound on unit 0
    std::vector<unsigned> modes;     // primitives of these modes (glBegin to glEnd, or one glDrawArrays)
    bool allButClearAndSwap = false; // keep only the buffer clear and swap
};

/// Issues the recorded calls again, in order, with no game work in between.
void replay(const Frame& frame);
/// The same, leaving out the primitives (glBegin to glEnd) that omit names.
void replay(const Frame& frame, const Omit& omit);
/// Tallies what a recorded frame submits.
Counts count(const Frame& frame);
/// A short name of a primitive mode ("quads", "line strip", ...).
const char* modeName(unsigned mode);

} // namespace glrec
