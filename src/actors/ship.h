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
    /// Draws the ship's sprite.
    void draw();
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
    /// Patrol gunnery: picks the player or a nearer hostile ship and fires every ready gun with lead.
    void fireAt(Universe& universe, WorldState& world, Player& player, const ShipGrid* grid);
};
