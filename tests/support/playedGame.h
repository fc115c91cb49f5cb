// The shipped game started and played by a test, frame by frame on a clock
// the test gives.
#pragma once

#include "gameMain.h"

#include <cstdint>
#include <string>

namespace testsupport {

/// The shipped game as a test plays it: started from the run-time directory
/// with fresh texture lists, then frame by frame on a clock the test gives.
/// Like the game's own, it stays standing until the process ends (what the
/// game holds is never freed), so a test keeps it and only stops it.
class PlayedGame {
public:
    /// Starts the game, the random draw seeded with seed first; started and
    /// startOutput tell how it went.
    explicit PlayedGame(uint32_t seed);
    PlayedGame(const PlayedGame&) = delete;
    PlayedGame& operator=(const PlayedGame&) = delete;

    /// Shuts a started game down (the audio toolkit's mixer thread stops).
    void stop();

    /// Plays one frame dt milliseconds after the previous one with the given
    /// pointer; false when the game asked to quit.
    bool frame(uint32_t dt, const PointerInput& pointer = PointerInput());

    GameState game;
    bool started = false;
    std::string startOutput;
    uint32_t clock = 0;  // the tick counter of the last frame
};

} // namespace testsupport
