// Start-up to the first frame on screen and resident memory: the game
// against a bare SDL OpenGL window, launched in turn in the same run.
#pragma once

#include <ostream>

namespace startupbench {

/// Launches the bare window and the game's start-up probe rounds times each, alternately.
void measure(int rounds);
/// Prints the medians of both and their ratio and difference.
void printSummary(std::ostream& out);

} // namespace startupbench
