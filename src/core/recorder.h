// The flight recorder: "--record FILE" plays as usual and writes down every
// value the game reads from the windowing library, with the random seed and
// state digests; "--replay FILE" runs those frames again and checks that the
// game comes out the same.
#pragma once

struct GameOptions;
struct GameState;

/// Plays the game while recording it, or replays a recording, as the options
/// ask; the process's exit status (replay: 0 matched, 3 drifted, 1 unreadable).
int runRecorder(const GameOptions& options, GameState& game, int argc, char** argv);
