// The shipped game's frame as a player flies it, the floor of its drawing,
// and both with the rasteriser's fill switched off.
#pragma once

#include <ostream>

struct GameState;

namespace framebench {

/// Starts the game in the working directory, opens the ship computer panel,
/// warms the world up, measures its output and heap use and records the
/// drawing of a run of frames; false when the game cannot start.
bool setUp(int argc, char** argv);
/// The running game, for the pass benchmarks.
GameState& game();
/// Registers the frame, the floor and the two with GL_RASTERIZER_DISCARD.
void registerBenchmarks();
/// Prints the frame figures, the ratio to the floor and what a frame submits.
void printSummary(std::ostream& out);

} // namespace framebench
