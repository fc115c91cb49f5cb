// A planet: it circles its star on a fixed orbit, turns about its centre,
// pulls and swallows what comes near, and is where the player lands.
#pragma once

#include "basics.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class WorldState;
class Player;

/// The reach of a body's gravity: 10 x radius x its density before the gravity scale.
float gravityReach(float radius, float density);
/// A body's pull over dt ms on an object at distance d, towards the body: (mass / d^2) x dt x density
/// outside its radius, and inside it a uniform ball's, falling linearly to none at the centre.
point gravityPull(point body, point object, float d, float radius, float density, float mass, int dt);
/// A body's work on the world's projectiles and computer ships: it swallows (with an explosion)
/// those within its radius and pulls those within its reach; stars and planets share it.
void pullAndSwallow(WorldState& world, point centre, float radius, float density, float mass, int dt);

// A star or planet as it pulls and swallows.
struct Body {
    point centre;
    float radius;
    float density;
    float mass;
};

/// The work of pullAndSwallow for each body in turn, walking the objects once:
/// every object meets the bodies in their order, and the explosions of the
/// swallowed are started body by body, in list order, projectiles before ships,
/// exactly as pullAndSwallow body after body starts them; afterBody(k), when
/// given, runs once body k's explosions are started.
void pullAndSwallowAll(WorldState& world, const std::vector<Body>& bodies, int dt,
                       const std::function<void(size_t)>& afterBody = nullptr);

// Angles of the orbit are in radians, the spin in degrees. position is (0, 0)
// until the first update with a non-zero dt or a skipTime.
class Planet {
public:
    /// A planet from its universe-file values (speeds and angles in degrees); prints its name.
    Planet(int id, float radius, float density, float orbitRadius, float orbitSpeed, float initLoc,
           float rotationalSpeed, float initRot, int texture, std::string name);

    /// Moves the planet for dt ms, pulls and swallows projectiles and ships, lands or carries the player, draws it.
    void update(WorldState& world, Player* player, int dt, point starPosition);
    /// The first part of update: spin and orbit for dt ms; false for a dt of 0, which moves and pulls nothing.
    bool advance(int dt, point starPosition);
    /// The part of update after the pull: lands, carries, hurts or pulls the player.
    void meetPlayer(WorldState& world, Player* player, int dt);
    /// The planet as a body that pulls and swallows.
    Body body() const;
    /// Advances spin and orbit by t ms at once, leaving the planet standing still (velocity 0).
    void skipTime(long t, point starPosition);
    /// Draws the planet's picture turned by its spin.
    void draw() const;
    /// The planet's radius.
    float getRadius() const;
    /// Draws the planet with a picture of its own (a texture name) instead of its texture slot; 0 for the slot.
    void setPicture(uint32_t picture);
    /// The planet's own picture, 0 when it is drawn with its texture slot.
    uint32_t getPicture() const;

    /// The planet's centre.
    point getPosition() const;
    /// The planet's velocity over the last frame, units per ms.
    point getVelocity() const;
    /// The planet's ID, its number among all planets of the universe.
    int getID() const;
    /// The planet's name.
    const std::string& getName() const;

private:
    point position;
    int32_t id;
    float landAngle;
    float radius;
    float density;
    float orbitRadius;
    float orbitSpeed;
    float orbitAngle;
    float rotationalSpeed;
    float rotation;
    int32_t texture;
    point velocity;
    std::string name;
    float mass;
    uint32_t picture = 0;
};
