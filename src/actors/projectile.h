// Everything that is fired: one shot in flight (movement, homing, hits,
// expiry), the volleys that put shots into a world, and the hit and death
// events that shots raise.
#pragma once

#include "basics.h"
#include "drawBatch.h"

#include <cstdint>
#include <vector>

class Ship;
class ShipGrid;
class WorldState;
class Universe;
namespace rapidxml { template <class Ch> class xml_node; template <class Ch> class xml_document; }

// One shot of a projectile type from WEAPONDATA. Its heading runs clockwise
// from +y, so it moves along (sin theta, cos theta). Shots live in their
// world's projectile list until update says to drop them.
class Projectile {
public:
    /// A shot of type shotType leaving position at angle, carrying the shooter's velocity.
    Projectile(point position, float angle, WorldState& world, int shotType, float baseXSpd, float baseYSpd,
               short faction, std::vector<short> personalRelations);
    /// A shot rebuilt from a saved "projectileData" element, target ID kept; save writes one.
    Projectile(rapidxml::xml_node<char>* node, Universe& universe);
    void save(rapidxml::xml_document<char>& doc, rapidxml::xml_node<char>* node) const;

    /// Points theta along the current velocity.
    void calcTheta();
    /// Adds a velocity change (gravity of bodies and wells).
    void addVelocity(point v);
    /// Whether the shot's type is marked as feeling gravity.
    bool affectedByGrav() const;
    /// One frame of flight, expiry, hits, homing and drawing; false means remove the shot now.
    /// With a grid over the world's ships, the ship searches go through it.
    bool update(int dt, WorldState& world, Universe& universe, int now, const ShipGrid* grid = nullptr);
    /// Tests the path flown this frame against the ships and the player and applies a hit; true on a hit.
    bool handleCollision(point previousPosition, WorldState& world, Universe& universe, int now,
                         const ShipGrid* grid = nullptr);
    /// The ship the path from previousPosition to here meets, nearest to here (first in the list of
    /// equals), or null; through the grid when one over the world's ships is given.
    Ship* shipOnPath(point previousPosition, WorldState& world, const ShipGrid* grid) const;
    /// The nearest ship within homing range (first in the list of equals), or null: the lock a
    /// homing shot without one takes.
    Ship* nearestInHomingRange(WorldState& world, const ShipGrid* grid) const;
    /// Draws the shot's sprite at its position and heading.
    void draw() const;

    // What a frame of the shot comes to before anything but the shot itself
    // changes: its flight, the ship on its path, its homing and its sprite.
    struct Look {
        point position;         // after the frame's flight
        bool expires;           // its life ends this frame
        bool testsHits;         // armed: the path is tested against the ships
        bool quiet;             // it neither ends nor hits anything: only the shot itself changes
        Ship* onPath;           // the ship the path meets, when it tests hits
        Ship* target;           // the ship it steers for, or null
        uint32_t targetedShipID;
        float theta, xSpd, ySpd;  // after the homing
        int32_t lifetimeRemaining;
        bool squareReady;       // the sprite is gathered: square, of texture
        uint32_t texture;
        drawbatch::ReadySquare square;
    };
    /// The frame's look, changing nothing (so, with the grid's IDs made, on any thread).
    Look look(int dt, WorldState& world, const Universe& universe, const ShipGrid* grid) const;
    /// The frame from its look: hits, fragments, events and drawing in order; false means remove the shot now.
    bool apply(const Look& look, WorldState& world, Universe& universe, int now);
    /// The shot's own part of a frame that does not end it: where it flies, its homing, its life.
    void settle(const Look& look);
    /// The drawing of such a frame: the homing guide line and the sprite.
    void show(const Look& look) const;

    point position;
    int32_t shotType;
    float theta;
    int32_t lifetimeRemaining;
    float xSpd;
    float ySpd;
    uint32_t targetedShipID;
    std::vector<int16_t> personalRelations;
    int16_t faction;
};

/// The most projectiles one world holds; volleys fired beyond it add nothing.
const size_t MOSTPROJECTILESINAWORLD = 50000;

/// Fires one volley of a type at an angle (clockwise from +y) from the shooter, at the front of the world's list.
void projectileSpawn(int type, point shooterVelocity, point shooterPosition, float angle, WorldState& world,
                     short faction);
/// Fires one volley of a type from the shooter towards a target point.
void projectileSpawn(int type, point shooterVelocity, point shooterPosition, point target, WorldState& world,
                     short faction);
/// One frame of every shot of the world in list order, removing those that are done; the looks
/// are taken on the workers first. With a grid over the world's ships, the searches go through it.
void flyProjectiles(WorldState& world, Universe& universe, int dt, int now, const ShipGrid* grid);
/// Raises a shot's event at a place (0 nothing, 1 a shockwave); always false.
bool projectileEvent(WorldState& world, point where, int eventNum, int now);
