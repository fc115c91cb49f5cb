// The galaxy loader: turns the universe's parsed documents into live game
// state (shader emitters, factions, projectile and ship types, planet records,
// worlds) and builds the player's ship for a new game.
#pragma once

#include <cstdint>
#include <string>

class Universe;
class Player;
struct lua_State;

/// Registers every emitter of the emitter document and its uniforms.
void initializeEmitters(Universe& universe);
/// Builds factions, relations, projectile types, ship types, planet records and
/// worlds into the (empty) catalogues; false, after one "Error, " line, when the
/// universe document holds no world to play in.
bool initializeStars(Universe& universe, lua_State* L);
/// A new player ship from the player start document and the equipment lookups;
/// the caller stores it as the universe's player.
Player* initializePlayer(Universe& universe);
/// 100 for "friendly", -100 for "hostile", 0 for "neutral"; anything else is
/// reported and gives 0.
int16_t decodeRelationship(const std::string& attitude);
/// Prints an outline of "test.xml", read afresh, for diagnosis.
void testXML();
