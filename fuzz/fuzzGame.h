// The game as the loader targets run it: one universe started from the
// shipped data and kept for the whole process, its worlds rebuilt for each
// input from the documents it then holds, with the shipped shaders and ship
// pictures made once, and a few frames of play on what was loaded.
#pragma once

#include <memory>

class Universe;
struct lua_State;

namespace fuzzsupport {

/// Loads the fixed textures and builds the shipped emitters and ship pictures
/// once; call from the fuzzer's initialisation, inside the workspace.
void prepareGame();

/// A universe from the data files of the working directory, its emitters
/// copied from the shipped ones (or built from its own emitter file when
/// freshEmitters is set) and the shipped ship pictures already known.
/// Throws std::runtime_error like the constructor when a file is bad.
std::unique_ptr<Universe> buildUniverse(bool freshEmitters);

/// Puts the clocks, the random numbers and the ship IDs back where a started
/// game has them, so that every input runs as it would run first.
void startInput(Universe& universe);

/// Empties what the galaxy loader and the player build (worlds, catalogues,
/// planets, displays, projectile types) and deletes the player.
void clearWorld(Universe& universe);

/// Clears the world, then runs the galaxy loader and builds the player on the
/// documents the universe holds now, as start-up does (the emitters built
/// afresh from the emitter document when freshEmitters is set); false when
/// the game would end there.
bool rebuildWorld(Universe& universe, lua_State* L, bool freshEmitters);

/// The start-up ship and one ship of every other type, then frames of the
/// player's world as the frame runs them: flight, the gravity tool's two
/// buttons in turn, every weapon slot fired, wormholes, walls, projectiles,
/// timed events, stars and ships; their drawing goes no further than the
/// driver's entry points (quietDrawing).
void playFrames(Universe& universe, int frames);

/// Deletes the ship pictures an input loaded beyond the shipped ones and,
/// when shadersMade, puts the shipped emitters back (the shaders and programs
/// made since start-up are deleted every few such inputs); the next input
/// then starts as the first did.
void endInput(Universe& universe, bool shadersMade);

/// Clears what outlives a universe the caller has thrown away (the projectile
/// types, every graphics object made since start-up).
void endInput();

} // namespace fuzzsupport
