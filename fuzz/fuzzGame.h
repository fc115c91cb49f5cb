// The game as the loader targets run it: universes built per input from the
// files of the workspace, with the shipped shaders and ship pictures made
// once per process, and a few frames of play on what was loaded.
#pragma once

#include <memory>

class Universe;

namespace fuzzsupport {

/// Loads the fixed textures and builds the shipped emitters and ship pictures
/// once; call from the fuzzer's initialisation, inside the workspace.
void prepareGame();

/// A universe from the data files of the working directory, its emitters
/// copied from the shipped ones (or built from its own emitter file when
/// freshEmitters is set) and the shipped ship pictures already known.
/// Throws std::runtime_error like the constructor when a file is bad.
std::unique_ptr<Universe> buildUniverse(bool freshEmitters);

/// The start-up ship and one ship of every other type, then frames of the
/// player's world as the frame runs them: flight, the gravity tool's two
/// buttons in turn, every weapon slot fired, wormholes, walls, projectiles,
/// timed events, stars and ships.
void playFrames(Universe& universe, int frames);

/// Clears what outlives a universe (the projectile types, the graphics
/// objects the input made) so that the next input starts as the first did.
void endInput();

} // namespace fuzzsupport
