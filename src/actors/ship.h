// Computer-controlled ships: their behaviours (chase, flee, hover, patrol),
// gunnery, damage and grudges, and their sprite.
#pragma once

#include "basics.h"
#include "glowTrail.h"

#include <cstdint>
#include <string>
#include <vector>

class Universe;
class Player;
class ShipGrid;
class WorldState;
namespace rapidxml { template <class Ch> class xml_node; template <class Ch> class xml_document; }

// One body (star or planet) near a ship this frame, for steering clear of it.
struct collidableData {
    float distance;   // from the ship's centre to the body's surface
    point direction;  // unit vector from the ship towards the body's centre
};

// What a ship's frame comes to once it has flown: it flies on, or it leaves
// the list, falling (its hit points gone) or ramming the player.
enum class ShipFate : uint8_t { FLIES, FALLS, RAMS };

// Where a patrol ship stood and how fast it went as it aimed, so that its
// guns fire as they would have then; fires is false for a ship that holds fire.
struct ShipAim {
    bool fires;
    point from;
    point velocity;
};

// A ship's position and velocity at one moment of the ship pass.
struct ShipState {
    point position;
    point velocity;
};

// A ship of one of the ship types, flying for one faction. Bodies and wells
// push on it between updates; its update consumes that, steers by its
// behaviour number, fires, moves and draws its trail.
class Ship {
public:
    /// A new ship of the named type for a faction at position, with a fresh ID.
    Ship(point position, std::string shipTypeName, unsigned faction, Universe& universe);
    /// A ship rebuilt from a saved "shipData" element, with a fresh ID; save writes one.
    Ship(rapidxml::xml_node<char>* node, Universe& universe);
    void save(rapidxml::xml_document<char>& doc, rapidxml::xml_node<char>* node) const;

    /// One frame of behaviour and motion; false when the ship is to be removed. With a grid
    /// over the player's world's ships, the target search goes through it.
    bool update(int dt, int now, Universe& universe, Player* player, const ShipGrid* grid = nullptr);
    /// The patrol gunnery's target among the ships of world: a ship hostile to this one's faction
    /// within 2000 units and nearer than the player, or null for the player; best gets the
    /// squared distance to the target as the gunnery truncates it.
    const Ship* gunneryTarget(const Universe& universe, const WorldState& world, const Player& player,
                              const ShipGrid* grid, uint32_t& best) const;
    /// The part of update that touches this ship alone (so any thread may run it for
    /// its own ship): cools the guns, steers, moves and samples the trail; what the
    /// ship then does to others (its shots, its fall, its ram) is left to the caller.
    ShipFate fly(int dt, const Player* player, bool canFire, ShipAim& aim);
    /// Fires every ready gun as fireAt does at a target of that state, best being its
    /// truncated squared distance from where the ship aimed.
    void fireGuns(const ShipAim& aim, ShipState target, uint32_t best, WorldState& world);
    /// What update does for a ship that leaves the list: the explosion of a fall in world, the damage of a ram.
    void leave(ShipFate fate, int now, WorldState* world, Player* player) const;
    /// Draws the ship's sprite.
    void draw();
    /// Where the open pass gathers the sprite, makes it ready as draw would gather it, changing
    /// nothing (so on any thread); false when draw would draw it itself.
    bool readySprite(drawbatch::ReadySquare& square) const;
    /// Damage from a shot of attackerFaction, which the ship then resents; true while still alive.
    bool takeDamage(float amount, short attackerFaction, Universe& universe);
    /// Damage with no one to blame (laser, shockwave); true while still alive.
    bool takeDamage(float amount);
    /// Collects this frame's pull of a star or planet.
    void addGrav(point g);
    /// Applies a pull at once (gravity wells), outside the gravity the patrol steering avoids.
    void addGravNonCollidable(point g);
    /// Notes a body within reach this frame: distance to its surface and direction to it.
    void registerCollidable(float distance, point direction);
    /// The ship's unique number.
    int getID() const;
    /// The ship's faction number.
    int getFaction() const;
    /// The ship's velocity.
    point getVelocity() const;
    /// The sprite's half-size.
    float getSize() const;
    /// Turns the nose along the velocity.
    void calcTheta();
    /// Turns the nose along v.
    void calcTheta(point v);
    /// Prints position, hit points, thrust, size, texture and ID on one line.
    void print() const;

    point position;
    std::vector<int16_t> personalRelations;
    std::vector<collidableData> collidables;
    int32_t ID;
    float theta;
    int32_t aiType;
    float xSpd;
    float ySpd;
    float thrust;
    float hitpoints;
    GlowTrail trail;
    point gravity;
    int32_t faction;
    std::vector<uint32_t> weapons;
    std::vector<uint32_t> gunCooling;
    uint32_t texture;
    float size;
    std::string shiptype;

private:
    /// gunneryTarget as seen from where the ship stood when it aimed.
    const Ship* gunneryTargetFrom(point from, const Universe& universe, const WorldState& world,
                                  const Player& player, const ShipGrid* grid, uint32_t& best) const;
    friend void flyShips(Universe& universe, WorldState& world, Player& player, int dt, int now, ShipGrid& grid);
};

/// One ship pass over the ships of world (the player's) with a grid filed over
/// them at its start, giving exactly what updating each ship in list order
/// gives, every ship seeing the moves of those before it: the ships fly and
/// then find their targets on the pass workers, each through the grid and a
/// second one filed where every ship went; their shots, falls, rams, trails and
/// sprites then follow alone, in list order. The fallen and rammed leave the list.
void flyShips(Universe& universe, WorldState& world, Player& player, int dt, int now, ShipGrid& grid);
