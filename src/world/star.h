// A star: the centre of a star system, owning the planets that orbit it; it
// pulls and swallows what comes near and runs its planets each frame.
#pragma once

#include "basics.h"
#include "planet.h"

#include <cstdint>
#include <string>
#include <vector>

class WorldState;
class Player;

// density already carries the gravity scale; mass is 4/3 x 3.14 x radius cubed.
class Star {
public:
    /// A star with no planets yet.
    Star(point position, float radius, float density, int texture, std::string name);

    /// Appends a copy of a planet to the star's system.
    void addPlanet(Planet planet);
    /// One frame of the system: planets, then the star's pull and swallowing, then the star's picture.
    void update(WorldState& world, Player* player, int dt);
    /// One frame of every system of a world, exactly as each star's update in turn, walking the
    /// world's projectiles and ships once for all of them.
    static void updateAll(std::vector<Star>& stars, WorldState& world, Player* player, int dt);
    /// Advances every planet's orbit and spin by t ms.
    void skipTime(long t);
    /// Draws the star's picture.
    void draw() const;
    /// The star's radius.
    float getRadius() const;
    /// Draws the star with a picture of its own (a texture name) instead of its texture slot; 0 for the slot.
    void setPicture(uint32_t picture);
    /// The star's own picture, 0 when it is drawn with its texture slot.
    uint32_t getPicture() const;

    /// The star's centre.
    point getPosition() const;
    /// The star's name.
    const std::string& getName() const;
    /// The planets, in file order.
    const std::vector<Planet>& getPlanets() const;
    /// The planets, in file order, for changes.
    std::vector<Planet>& getPlanets();

private:
    // One frame of count systems in order, their bodies met in one walk.
    static void updateSystems(Star* stars, size_t count, WorldState& world, Player* player, int dt);
    // The star's own part of a frame after its bodies' pull: the player and the picture.
    void finish(WorldState& world, Player* player, int dt);

    point position;
    std::vector<Planet> planets;
    float radius;
    float density;
    int32_t texture;
    std::string name;
    float mass;
    uint32_t picture = 0;
};
