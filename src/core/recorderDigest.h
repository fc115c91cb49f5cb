// The state digest a recording keeps every 60 frames and a replay compares:
// the player, counts and hashes of the world's contents (the stars and
// planets too), game time and the random generator.
#pragma once

#include <cstdint>
#include <string>

struct GameState;
class ByteWriter;
class ByteReader;

// What two runs must agree on after the same frame.
struct StateDigest {
    float x = 0.0f;
    float y = 0.0f;
    float xSpd = 0.0f;
    float ySpd = 0.0f;
    float hitpoints = 0.0f;
    int32_t world = 0;
    uint32_t ships = 0;
    uint64_t shipHash = 0;
    uint32_t projectiles = 0;
    uint64_t projectileHash = 0;
    uint32_t walls = 0;
    uint64_t wallHash = 0;
    uint32_t timers = 0;
    uint64_t timerHash = 0;
    uint32_t bodies = 0;
    uint64_t bodyHash = 0;
    uint32_t gameTime = 0;
    uint32_t random = 0;
};

/// The digest of the game as it stands.
StateDigest digestGame(const GameState& game);

/// The digest as bytes, and back; false when the bytes are no digest.
std::string encodeDigest(const StateDigest& digest);
bool decodeDigest(const std::string& bytes, StateDigest& digest);

/// What differs between the replayed digest and the recorded one, in words,
/// joined by "; "; empty when they agree.
std::string digestDifferences(const StateDigest& replayed, const StateDigest& recorded);
